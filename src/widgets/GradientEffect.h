#pragma once

#include "engine/system/Math.h"
#include "engine/ui/MeshModifier.h"

namespace tw {

// A two-colour gradient over the graphic on its object: colour 2 at one side, colour 1 at the
// other, across the direction given by `angle` (0: colour 2 along the bottom edge, colour 1
// along the top; 90: colour 2 left, colour 1 right). Each vertex keeps its own colour
// multiplied by the gradient's.
//
// While counterDelta is not 0 the gradient rolls its colours in a four-phase cycle: from the
// base pair to plain colour 1, then to the reversed pair, then to plain colour 2, then back to
// the base pair; each phase takes 1 / counterDelta seconds.
class GradientEffect : public MeshModifier {
public:
    Color color1{1.f, 1.f, 1.f, 1.f};
    Color color2{1.f, 1.f, 1.f, 1.f};
    float angle = 0.f; // degrees
    // When off, the direction is corrected for the rectangle's aspect ratio.
    bool ignoreAspectRatio = true;
    // Cycle steps per second; 0 stops the cycle.
    float counterDelta = 0.5f;

    // The base pair and the shown pair both become these colours.
    void SetColors(Color first, Color second);
    Color ShownColor1() const { return shownColor1; }
    Color ShownColor2() const { return shownColor2; }
    float Counter() const { return counter; }
    int Phase() const { return phase; }

    // The gradient position of a point of the rectangle, clamped to 0..1 (0: colour 2).
    float GradientPosition(Vec2 uv) const;
    Color VertexColor(Vec2 uv, Color base) const override;

    static void BindMethods();

protected:
    void OnEnable() override;
    void Update() override;

private:
    Color shownColor1{1.f, 1.f, 1.f, 1.f};
    Color shownColor2{1.f, 1.f, 1.f, 1.f};
    float counter = 0.f;
    int phase = 0;
};

} // namespace tw
