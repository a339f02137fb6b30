/*
 * Instances the named template; an empty name is logged and gives null without a lookup.
 */
#include "platform/TemplateRef.h"

#include "platform/Log.h"
#include "platform/Template.h"

namespace tw {

SceneObject* TemplateRef::Instantiate(SceneObject* parent) const {
    if (name.empty()) {
        Log::Error("[Template] an empty template reference cannot be instanced");
        return nullptr;
    }
    return Template::Instantiate(name, parent);
}

} // namespace tw
