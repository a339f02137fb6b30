#include "localisation/LocalisationRegistration.h"

#include "core/CoreRegistration.h"
#include "localisation/GetTranslatedText.h"
#include "localisation/LanguageController.h"

namespace tw {

void RegisterLocalisationComponents() {
    RegisterCoreComponents();
    LanguageController::BindMethods();
    GetTranslatedText::BindMethods();
}

} // namespace tw
