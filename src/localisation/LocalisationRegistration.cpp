#include "localisation/LocalisationRegistration.h"

#include "localisation/GetTranslatedText.h"
#include "localisation/LanguageController.h"

namespace tw {

void RegisterLocalisationComponents() {
    LanguageController::BindMethods();
    GetTranslatedText::BindMethods();
}

} // namespace tw
