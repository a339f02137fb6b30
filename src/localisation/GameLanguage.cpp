#include "localisation/GameLanguage.h"

#include <algorithm>

#include "engine/system/Device.h"

namespace tw {

bool GameLanguage::IsAvailable(SystemLanguage language) {
    return std::find(availableLanguages.begin(), availableLanguages.end(), language) !=
           availableLanguages.end();
}

SystemLanguage GameLanguage::GetSystemLanguageForDevice() {
    return Resolve(false);
}

SystemLanguage GameLanguage::ApplyChosenLanguage(SystemLanguage chosen) {
    chosenLanguage = IsAvailable(chosen) ? chosen : SystemLanguage::Unknown;
    return Resolve(true);
}

SystemLanguage GameLanguage::Resolve(bool chosenWinsOverRun) {
    const Device* device = Device::Current();
    currentDeviceLanguageSystem =
        device ? SystemLanguageFromName(device->SystemLanguage()) : SystemLanguage::Unknown;
    GetPersonalizedSystemLanguageOrDefault();
    if constexpr (!_isTestLanguage) {
        const bool runWins = !chosenWinsOverRun && device && device->LanguageGivenForRun();
        if (IsAvailable(chosenLanguage) && !runWins) currentDeviceLanguageSystem = chosenLanguage;
    }
    return currentDeviceLanguageSystem;
}

void GameLanguage::GetPersonalizedSystemLanguageOrDefault() {
    if constexpr (_isTestLanguage) {
        currentDeviceLanguageSystem = _systemLanguageToTests;
        return;
    }
    for (SystemLanguage language : availableLanguages)
        if (language == currentDeviceLanguageSystem) return;
    currentDeviceLanguageSystem = SystemLanguage::English;
}

} // namespace tw
