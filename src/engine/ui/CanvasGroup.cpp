#include "engine/ui/CanvasGroup.h"

#include "engine/scene/SceneObject.h"
#include "engine/system/Math.h"

namespace tw {

namespace {
float GroupAlphaOn(const SceneObject* o) {
    float alpha = 1.f;
    for (std::size_t i = 0; i < o->ComponentCount(); ++i) {
        const auto* group = dynamic_cast<const CanvasGroup*>(o->ComponentAt(i));
        if (!group || !group->Enabled()) continue;
        // A value that is not a number counts as invisible rather than poisoning the tree.
        alpha *= group->alpha > 0.f ? std::min(group->alpha, 1.f) : 0.f;
    }
    return alpha;
}
} // namespace

float EffectiveAlpha(const SceneObject* object) {
    float alpha = 1.f;
    for (const SceneObject* o = object; o && alpha > 0.f; o = o->Parent())
        alpha *= GroupAlphaOn(o);
    return alpha;
}

} // namespace tw
