#include "localisation/GameLanguage.h"

#include "engine/system/Device.h"

namespace tw {

SystemLanguage GameLanguage::GetSystemLanguageForDevice() {
    const Device* device = Device::Current();
    currentDeviceLanguageSystem =
        device ? SystemLanguageFromName(device->SystemLanguage()) : SystemLanguage::Unknown;
    GetPersonalizedSystemLanguageOrDefault();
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
