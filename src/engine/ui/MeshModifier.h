#pragma once

#include "engine/scene/Component.h"
#include "engine/system/Math.h"
#include "engine/ui/UIRoles.h"

namespace tw {

// Recolours the graphic on its own object, vertex by vertex (a gradient, for instance).
// While it is enabled, an Image gets a colour at each corner of its rectangle and a Text
// gets one colour per run, taken at the run's centre.
class MeshModifier : public Component {
public:
    ~MeshModifier() override;
    // `uv` is the position across the graphic's rectangle, 0,0 at the bottom-left and 1,1 at
    // the top-right; `base` is the graphic's colour, made opaque: the graphic's own alpha and
    // the canvas groups' alpha multiply the result afterwards.
    virtual Color VertexColor(Vec2 uv, Color base) const = 0;

protected:
    std::uint32_t DeclareRoles() const override { return ui_role::MESH_MODIFIER; }
};

} // namespace tw
