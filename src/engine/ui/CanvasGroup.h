#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/UIRoles.h"

namespace tw {

class SceneObject;

// Fades a whole subtree: the alpha of every graphic below is multiplied by the alpha of each
// enabled group on its object and its ancestors. A group whose blocksRaycasts is false lets
// touches pass through its subtree (alpha alone never does: an invisible panel still covers
// what lies beneath it).
class CanvasGroup : public Component {
public:
    float alpha = 1.f;
    bool blocksRaycasts = true;

protected:
    std::uint32_t DeclareRoles() const override { return ui_role::GROUP; }
};

// The product of the alphas (each clamped to 0..1) of every enabled CanvasGroup on the object
// and its ancestors; 1 when there is none.
float EffectiveAlpha(const SceneObject* object);

} // namespace tw
