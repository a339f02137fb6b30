#include "backends/sdl/SdlFontMetrics.h"

#include <SDL_ttf.h>

#include "backends/sdl/SdlFontLibrary.h"

namespace tw {

float SdlFontMetrics::MeasureWidth(std::string_view font, float size, std::string_view utf8) const {
    if (utf8.empty() || !(size > 0.f)) return 0.f;
    const int face = fonts.Resolve(font);
    if (face < 0) return 0.f;
    key.assign(fonts.FaceName(face));
    key += '\n';
    key.append(utf8);
    auto it = widths.find(key);
    if (it == widths.end()) {
        TTF_Font* ttf = fonts.Get(face, REFERENCE_SIZE);
        int w = 0, h = 0;
        if (!ttf || TTF_SizeUTF8(ttf, key.c_str() + key.find('\n') + 1, &w, &h) != 0) w = 0;
        if (widths.size() >= MAX_CACHED_WIDTHS) widths.clear();
        it = widths.emplace(key, static_cast<float>(w)).first;
    }
    return it->second * size / static_cast<float>(REFERENCE_SIZE);
}

float SdlFontMetrics::LineHeight(std::string_view font, float size) const {
    TTF_Font* ttf = fonts.Get(fonts.Resolve(font), REFERENCE_SIZE);
    if (!ttf) return size * 1.2f;
    return static_cast<float>(TTF_FontLineSkip(ttf)) * size / static_cast<float>(REFERENCE_SIZE);
}

float SdlFontMetrics::Ascent(std::string_view font, float size) const {
    TTF_Font* ttf = fonts.Get(fonts.Resolve(font), REFERENCE_SIZE);
    if (!ttf) return size;
    return static_cast<float>(TTF_FontAscent(ttf)) * size / static_cast<float>(REFERENCE_SIZE);
}

bool SdlFontMetrics::HasGlyph(std::string_view font, char32_t codePoint) const {
    TTF_Font* ttf = fonts.Get(fonts.Resolve(font), REFERENCE_SIZE);
    return ttf && TTF_GlyphIsProvided32(ttf, static_cast<Uint32>(codePoint)) != 0;
}

} // namespace tw
