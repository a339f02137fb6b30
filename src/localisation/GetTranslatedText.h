#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace tw {

// Placed beside a Text: when created, fills it with the text of one section of the string
// table. A language chosen in the options fills it again (LanguageController::ApplyChosenLanguage).
class GetTranslatedText : public Component {
public:
    // The section whose text is shown.
    std::string sectionName;
    // true: "#" becomes a line break and "^" a space; false: only "^" becomes a space.
    bool withNewLines = true;

    void SetPanelText();

    static void BindMethods();

protected:
    void Awake() override { SetPanelText(); }
    // Shows the text; the base version sets the Text on the same object.
    virtual void SetText(const std::string& text);
};

} // namespace tw
