#pragma once

#include <nlohmann/json.hpp>

#include "engine/system/Math.h"

namespace tw {
class Engine;
}

namespace tw::app {

// The 1080 x 2340 reference layout fitted into the screen the way the game's canvases fit
// (whole layout visible: the smaller of the two scales) and centred on it. Script points and
// dumped rectangles are in its units, x right and y down from its top-left corner, so they
// mean the same place whatever the screen's size.
struct ReferenceFrame {
    static constexpr Vec2 SIZE{1080.f, 2340.f};
    float scale = 1.f; // pixels per reference unit
    Vec2 offset;       // screen pixels of the frame's top-left corner

    static ReferenceFrame For(Vec2 screenPixels);
    Vec2 ToScreen(Vec2 reference) const {
        return {offset.x + reference.x * scale, offset.y + reference.y * scale};
    }
    Vec2 ToReference(Vec2 screen) const {
        return {(screen.x - offset.x) / scale, (screen.y - offset.y) / scale};
    }
};

// The scene as JSON:
//   {"time", "frame", "screen": [w, h],
//    "objects": [{"path", "name", "active", "alpha", "rect": {"x","y","width","height"},
//                 "scale", "text", "components": {"ClassName": {field: value}}}]}
// Objects come in scene order, parents before children, inactive ones included ("active" is
// whether the object is active in the hierarchy). "alpha" is the product of the canvas
// groups above it, "rect" its screen rectangle in reference units (the bounding box when
// turned), "scale" its own uniform scale, "text" the text of its Text (null without one).
// Components list their registered settings by their names in the code (a button's
// "isInteractable", "OnButtonPressed" as "Class.Handler" names); a second component of the
// same class is listed as "ClassName#2".
nlohmann::json DumpScene(const Engine& engine, Vec2 screenPixels);

// The same, of what a player sees only, and cheaply enough for the browser page's mirror of the
// screen a few times a second: active objects shown whole ("alpha" at least 0.99; the others
// and everything under them are left out), each with its path, name, alpha, rect and text, and
// of its components only a button's, a text's and the player data's.
nlohmann::json DumpShown(const Engine& engine, Vec2 screenPixels);

} // namespace tw::app
