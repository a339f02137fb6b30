#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Graphic.h"

namespace tw {

class FontMetrics;

enum class HorizontalAlign : std::uint8_t { Left, Center, Right };
enum class VerticalAlign : std::uint8_t { Top, Middle, Bottom };

// One piece of a laid-out line at one size. Positions are canvas units from the top-left
// corner of the text's rectangle, x to the right, `top` downwards.
struct TextRun {
    std::uint32_t begin = 0; // bytes of TextLayout::chars
    std::uint32_t length = 0;
    float size = 0.f; // font size, canvas units
    float x = 0.f;    // left edge
    float top = 0.f;  // top of the run's line box
    float width = 0.f;
    float height = 0.f; // line height at the run's size
    int line = 0;
};

// A text broken into lines and runs, aligned inside a rectangle.
struct TextLayout {
    std::string chars; // the visible characters of every run, markup removed
    std::vector<TextRun> runs;
    int lineCount = 0;
    float width = 0.f;  // the widest line
    float height = 0.f; // from the first line's top to the last line's bottom

    std::string_view RunText(const TextRun& run) const {
        return std::string_view(chars).substr(run.begin, run.length);
    }
};

// UTF-8 text inside its object's rectangle, measured with ActiveFontMetrics().
//
// - "\n" breaks a line; with `wrap` on, lines also break between words to stay inside the
//   rectangle's width, and a word wider than the rectangle is broken between characters.
//   Spaces where a line wraps, and at the end of a line, take no room.
// - With `richText` on, <size=N>…</size> draws the enclosed text at size N (canvas units;
//   pairs may nest). A tag without its partner, or with a size that is not a positive
//   number, is shown as it is written.
// - Each line is as tall as the line height of its largest run; `lineSpacing` multiplies the
//   distance from one line's top to the next. Runs of different sizes share a baseline.
// - With `fitWidth` on, the UI system makes the rectangle exactly as wide as the text laid
//   out without wrapping (PreferredWidth), every layout.
// - Texts do not catch touches unless raycastTarget is switched on.
class Text : public Graphic {
public:
    // Share of a line box above the baseline, used to line smaller runs up with larger ones.
    static constexpr float BASELINE = 0.8f;
    // Sizes in markup above this are treated as bad markup.
    static constexpr float MAX_MARKUP_SIZE = 4096.f;

    Text();

    std::string text;
    std::string font; // "" = the default font
    float fontSize = 40.f;
    HorizontalAlign alignment = HorizontalAlign::Left;
    VerticalAlign verticalAlignment = VerticalAlign::Top;
    bool wrap = true;
    bool richText = true;
    float lineSpacing = 1.f;
    bool fitWidth = false;

    // Width of the widest line when only "\n" breaks lines.
    float PreferredWidth() const;
    // The text laid out in a rectangle of this size (cached until something changes).
    const TextLayout& LayoutFor(Vec2 rectSize) const;

    void Draw(const GraphicDrawContext& context, DrawList& out) const override;

protected:
    std::uint32_t DeclareRoles() const override { return Graphic::DeclareRoles() | ui_role::TEXT; }

private:
    enum class PieceKind : std::uint8_t { Word, Space, Break };
    // A word, a stretch of spaces or a line break of the source, at one size.
    struct Piece {
        std::uint32_t begin = 0; // bytes of `source`
        std::uint32_t length = 0;
        float size = 0.f;
        float width = 0.f;
        PieceKind kind = PieceKind::Word;
        bool glued = false; // a word continuing the previous word across a size change
    };
    // A piece, or part of one, placed on a line.
    struct Item {
        std::uint32_t begin = 0;
        std::uint32_t length = 0;
        float size = 0.f;
        float width = 0.f;
    };
    struct Line {
        std::uint32_t firstItem = 0;
        std::uint32_t endItem = 0;
        float width = 0.f;
        float size = 0.f;
    };
    struct Segment {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        float size = 0.f;
    };
    struct Tag {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        float size = 0.f; // 0 for a closing tag
        bool matched = false;
    };

    // Parses and measures the source when it or the font changed.
    void Prepare() const;
    void ParseSegments(float baseSize) const;
    void AddPieces(const Segment& segment) const;
    // Breaks the pieces into `lines` and `items`, lines no wider than maxWidth.
    void BreakLines(float maxWidth) const;
    void BreakWord(std::uint32_t first, std::uint32_t end, float maxWidth, float& lineWidth, float& lineSize,
                   std::uint32_t& lineStart) const;

    // Everything below is a cache of what the public fields produce.
    mutable bool prepared = false;
    mutable std::uint32_t version = 0;
    mutable std::string source;
    mutable std::string sourceFont;
    mutable float sourceSize = 0.f;
    mutable bool sourceRich = false;
    mutable const FontMetrics* sourceMetrics = nullptr;
    mutable std::vector<Tag> tags;
    mutable std::vector<Segment> segments;
    mutable std::vector<float> sizeStack;
    mutable std::vector<Piece> pieces;
    mutable std::vector<Item> items;
    mutable std::vector<Line> lines;
    mutable std::vector<std::uint32_t> pending;

    mutable std::uint32_t preferredVersion = 0;
    mutable float preferred = 0.f;

    mutable std::uint32_t layoutVersion = 0;
    mutable Vec2 layoutRect{};
    mutable float layoutMaxWidth = 0.f;
    mutable float layoutSpacing = 0.f;
    mutable HorizontalAlign layoutAlign = HorizontalAlign::Left;
    mutable VerticalAlign layoutVAlign = VerticalAlign::Top;
    mutable TextLayout layout;
};

} // namespace tw
