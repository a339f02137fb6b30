#pragma once

#include <cstdint>

#include "engine/ui/Graphic.h"

namespace tw {

enum class ImageShape : std::uint8_t {
    Rectangle,
    RoundedRectangle, // corners rounded by cornerRadius
    Circle,           // the ellipse inscribed in the rectangle
    Ring,             // the ellipse's outline, ringThickness wide, inside the rectangle
};

// A flat shape filling its object's rectangle in its colour. Circles and rings can be drawn in
// part: fillAmount is the share of a full turn, starting at the top and going clockwise
// (a score ring filling up); rectangles always draw whole. A MeshModifier on the same object
// gives the four corners their own colours.
class Image : public Graphic {
public:
    ImageShape shape = ImageShape::Rectangle;
    float cornerRadius = 0.f;   // canvas units
    float ringThickness = 10.f; // canvas units
    float fillAmount = 1.f;     // 0..1, circles and rings only

    void Draw(const GraphicDrawContext& context, DrawList& out) const override;
};

} // namespace tw
