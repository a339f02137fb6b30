#pragma once

#include <string_view>

namespace tw {

// Text measurement, implemented by the backends (SDL2_ttf) and by a deterministic fake in tests.
// Sizes are in the same units as `size` (canvas units at layout time).
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // Advance width of a UTF-8 string on one line, without kerning across calls.
    virtual float MeasureWidth(std::string_view font, float size, std::string_view utf8) const = 0;
    // Distance between two baselines.
    virtual float LineHeight(std::string_view font, float size) const = 0;
    // Whether the font has a glyph for this code point.
    virtual bool HasGlyph(std::string_view font, char32_t codePoint) const = 0;
};

// Every code point is 0.5 × size wide, lines are 1.2 × size apart. Tests lay out text with it.
class FakeFontMetrics : public FontMetrics {
public:
    float MeasureWidth(std::string_view font, float size, std::string_view utf8) const override;
    float LineHeight(std::string_view, float size) const override { return size * 1.2f; }
    bool HasGlyph(std::string_view, char32_t) const override { return true; }
};

// The metrics every Text uses; the backend installs its own, tests the fake. Never null.
const FontMetrics& ActiveFontMetrics();
void SetActiveFontMetrics(const FontMetrics* metrics);

} // namespace tw
