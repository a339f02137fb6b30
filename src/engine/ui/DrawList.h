#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/system/Math.h"

namespace tw {

// What the visible tree looks like, as a list of semantic primitives in drawing order
// (back to front). Positions are in screen pixels, y growing downwards, origin at the top-left;
// the UI layer converts from canvas units. Colours already include every alpha that applies
// (canvas groups, the graphic's own colour). Backends draw these; tests read them.
enum class ShapeKind : std::uint8_t {
    Rectangle,        // filled rectangle
    RoundedRectangle, // filled, corner radius `radius`
    Circle,           // filled ellipse inscribed in the rectangle
    Ring,             // ellipse outline of thickness `thickness`, inside the rectangle
};

struct DrawShape {
    ShapeKind kind = ShapeKind::Rectangle;
    Rect rect;              // screen pixels, x/y = top-left
    float rotation = 0.f;   // degrees, counter-clockwise, about the rectangle's centre
    float radius = 0.f;     // RoundedRectangle corner radius, pixels
    float thickness = 0.f;  // Ring thickness, pixels
    float fillAmount = 1.f; // radial fill 0..1, from the top, clockwise; 1 = whole shape
    Color color;
    // Optional per-corner colours (a vertical or angled gradient from a mesh modifier):
    // top-left, top-right, bottom-right, bottom-left. Used when hasVertexColors is true; the
    // shape's `color` alpha still multiplies them.
    bool hasVertexColors = false;
    Color vertexColors[4];
};

// One run of text laid out by the UI layer: a line (or part of a line) at one size.
struct DrawText {
    std::string text; // UTF-8, no line breaks
    std::string font; // font name as given by the Text component ("" = the default font)
    float size = 0.f; // pixel size
    Vec2 origin;      // top-left of the run's line box, screen pixels
    Color color;
    float rotation = 0.f;
    Vec2 pivot; // rotation/scale centre, screen pixels
};

struct DrawClip {
    bool enabled = false;
    Rect rect; // screen pixels; nothing outside it is drawn until the next clip command
};

struct DrawCommand {
    enum class Kind : std::uint8_t { Shape, Text, Clip } kind = Kind::Shape;
    DrawShape shape;
    DrawText text;
    DrawClip clip;
};

class DrawList {
public:
    void Clear() { commands.clear(); }
    void AddShape(const DrawShape& s) {
        DrawCommand& c = commands.emplace_back();
        c.kind = DrawCommand::Kind::Shape;
        c.shape = s;
    }
    void AddText(DrawText t) {
        DrawCommand& c = commands.emplace_back();
        c.kind = DrawCommand::Kind::Text;
        c.text = std::move(t);
    }
    void SetClip(const DrawClip& clip) {
        DrawCommand& c = commands.emplace_back();
        c.kind = DrawCommand::Kind::Clip;
        c.clip = clip;
    }
    const std::vector<DrawCommand>& Commands() const { return commands; }
    std::size_t Size() const { return commands.size(); }

private:
    std::vector<DrawCommand> commands;
};

// Something that turns a draw list into pixels: the SDL window, the headless surface.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Render(const DrawList& list, Color clearColor) = 0;
};

} // namespace tw
