#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends/raster/ShapeTessellator.h"
#include "backends/raster/SoftwareRasterizer.h"
#include "engine/ui/DrawList.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;

namespace tw {

class SdlFontLibrary;

// Draws a draw list with an SDL_Renderer: the window's (accelerated or software) or the
// headless surface's. Shapes are tessellated and sent in batches through SDL_RenderGeometry;
// texts are rasterised by SDL2_ttf once and kept as textures. On a surface (the headless
// screen) the same triangles are filled by SoftwareRasterizer instead, which is many times
// faster than SDL's software geometry; texts still go through the SDL_Renderer.
//
// Text cache: an entry is keyed by (text, face, whole pixel size). Glyphs are rasterised in
// white and tinted when drawn, so a text that fades or changes colour is not rasterised again;
// a size between two whole pixels reuses the nearest whole size, slightly scaled. Entries not
// drawn for EVICT_AFTER_RENDERS renders are dropped, and the oldest go first once the cache
// holds more than MAX_CACHE_BYTES of pixels.
//
// EVICT_AFTER_RENDERS is two seconds at 60 frames a second: longer than a count from 0 to 100
// that shows a number a frame takes to come round (101 renders), so a percentage beside a ring
// that counts again finds every number still cached, while a text that has gone is dropped
// soon after.
class SdlRenderer : public Renderer {
public:
    static constexpr std::uint64_t EVICT_AFTER_RENDERS = 120;
    static constexpr std::size_t MAX_CACHE_BYTES = 48u << 20;

    struct Stats {
        std::uint64_t rasterised = 0;  // texts rasterised since creation
        std::uint64_t cacheHits = 0;   // texts drawn from the cache since creation
        std::size_t cachedTexts = 0;   // entries in the cache now
        std::size_t cachedBytes = 0;   // their pixels
        std::size_t geometryCalls = 0; // SDL_RenderGeometry calls in the last render
        std::size_t triangles = 0;     // triangles in the last render
        // What the last render wrote on a software target.
        SoftwareRasterizer::Counts pixels;
    };

    // `surface`: the surface a software renderer draws on, when it is one; shapes are then
    // written into it directly.
    SdlRenderer(SDL_Renderer* renderer, SdlFontLibrary& fonts, SDL_Surface* surface = nullptr);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears to `clearColor` and draws the list. Does not present.
    void Render(const DrawList& list, Color clearColor) override;
    // Drops every cached text (their textures belong to this renderer).
    void ClearTextCache();
    const Stats& GetStats() const { return stats; }

private:
    struct CachedText {
        SDL_Texture* texture = nullptr;     // made on first use by the SDL_Renderer
        std::vector<std::uint8_t> coverage; // the glyphs' alpha, for the software target
        int width = 0;
        int height = 0;
        std::uint64_t lastUse = 0;
    };

    void FlushShapes();
    void DrawText(const DrawText& text);
    void SetClip(const DrawClip& clip);
    CachedText* Lookup(const tw::DrawText& text, int face, int pixelSize);
    bool EnsureTexture(CachedText& entry);
    void Evict();

    SDL_Renderer* renderer;
    SdlFontLibrary& fonts;
    SDL_Surface* surface;
    SoftwareRasterizer rasterizer;
    SoftwareRasterizer::ClipRect softwareClip{0, 0, 1 << 30, 1 << 30};
    ShapeTessellator tessellator;
    std::vector<SDL_Vertex> sdlVertices;
    std::unordered_map<std::string, CachedText> texts;
    std::string key;
    std::uint64_t renderCount = 0;
    Stats stats;
};

} // namespace tw
