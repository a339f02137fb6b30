#include "engine/templates/TemplateRef.h"

#include "engine/system/Log.h"
#include "engine/templates/Template.h"

namespace tw {

SceneObject* TemplateRef::Instantiate(SceneObject* parent) const {
    if (name.empty()) {
        Log::Error("[Template] an empty template reference cannot be instanced");
        return nullptr;
    }
    return Template::Instantiate(name, parent);
}

} // namespace tw
