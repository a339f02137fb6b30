#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/UIRoles.h"

namespace tw {

// Clips everything below its object to its object's rectangle, for drawing and for touches
// alike (a row whose text scrolls sideways inside it, for instance). Nested masks intersect.
// The rectangle's screen bounding box is used when it is turned.
class RectMask : public Component {
public:
    ~RectMask() override;

protected:
    std::uint32_t DeclareRoles() const override { return ui_role::MASK; }
};

} // namespace tw
