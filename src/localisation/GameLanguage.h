#pragma once

#include <array>

#include "localisation/SystemLanguage.h"

namespace tw {

// Decides the game language from the device's system language: Polish on a Polish device,
// English on any other. Readers (question banks, how-to-play, consent text) read
// currentDeviceLanguageSystem once the string tables have resolved it.
class GameLanguage {
public:
    GameLanguage() = delete;

    // The current game language; the enumeration's first value (neither English nor Polish)
    // until the first resolution.
    static inline SystemLanguage currentDeviceLanguageSystem = SystemLanguage::Afrikaans;

    // The game's languages, in order of preference.
    static constexpr std::array<SystemLanguage, 2> availableLanguages{SystemLanguage::English,
                                                                      SystemLanguage::Polish};

    // Reads the device language again, maps it to a game language, stores it in
    // currentDeviceLanguageSystem and returns it.
    static SystemLanguage GetSystemLanguageForDevice();

    // Back to the unresolved state, for tests.
    static void ResetForTests() { currentDeviceLanguageSystem = SystemLanguage::Afrikaans; }

private:
    // Build-time test switch: plays in _systemLanguageToTests whatever the device says.
#ifdef TWINSAY_TEST_LANGUAGE
    static constexpr bool _isTestLanguage = true;
#else
    static constexpr bool _isTestLanguage = false;
#endif
    static constexpr SystemLanguage _systemLanguageToTests = SystemLanguage::Polish;

    static void GetPersonalizedSystemLanguageOrDefault();
};

} // namespace tw
