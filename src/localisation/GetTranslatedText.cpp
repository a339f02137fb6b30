#include "localisation/GetTranslatedText.h"

#include "engine/scene/SceneObject.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/ui/Text.h"
#include "localisation/LanguageController.h"

namespace tw {

void GetTranslatedText::BindMethods() {
    Registry::Class<GetTranslatedText>("GetTranslatedText")
        .Field("sectionName", &GetTranslatedText::sectionName)
        .Field("withNewLines", &GetTranslatedText::withNewLines)
        .Handler("SetPanelText", &GetTranslatedText::SetPanelText);
}

void GetTranslatedText::SetPanelText() {
    // None while the application shuts down.
    const LanguageController* strings = LanguageController::instance();
    if (!strings) return;
    SetText(withNewLines ? strings->GetStringWithNewLinesAndSpaces(sectionName)
                         : strings->GetStringWithSpaces(sectionName));
}

void GetTranslatedText::SetText(const std::string& text) {
    if (Text* target = Owner()->GetComponent<Text>()) target->text = text;
}

} // namespace tw
