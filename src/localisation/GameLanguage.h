#pragma once

#include <array>

#include "localisation/SystemLanguage.h"

namespace tw {

// Decides the game language from the device's system language: Polish on a Polish device,
// English on any other; or, when the player chose one in the options, that one (unless the
// language was given for this run, which wins for the run). Readers (question banks, how-to-play, consent
// text) read currentDeviceLanguageSystem once the string tables have resolved it.
class GameLanguage {
public:
    GameLanguage() = delete;

    // The current game language; the enumeration's first value (neither English nor Polish)
    // until the first resolution.
    static inline SystemLanguage currentDeviceLanguageSystem = SystemLanguage::Afrikaans;

    // The game's languages, in order of preference.
    static constexpr std::array<SystemLanguage, 2> availableLanguages{SystemLanguage::English,
                                                                      SystemLanguage::Polish};

    // The language chosen in the options: English or Polish, or Unknown to follow the device.
    static inline SystemLanguage chosenLanguage = SystemLanguage::Unknown;

    // Reads the device language again, maps it to a game language, stores it in
    // currentDeviceLanguageSystem and returns it. A chosen language stands in for the
    // device's, except in a run that was given its language.
    static SystemLanguage GetSystemLanguageForDevice();

    // The player chose a language in the options (Unknown: the device's): it becomes
    // chosenLanguage and, at once, the current game language (a language given for the run
    // gives way to the player's choice). Returns the new current game language.
    static SystemLanguage ApplyChosenLanguage(SystemLanguage chosen);

    static bool IsAvailable(SystemLanguage language);

    // Back to the unresolved state, for tests.
    static void ResetForTests() {
        currentDeviceLanguageSystem = SystemLanguage::Afrikaans;
        chosenLanguage = SystemLanguage::Unknown;
    }

private:
    // Build-time test switch: plays in _systemLanguageToTests whatever the device says.
#ifdef TWINSAY_TEST_LANGUAGE
    static constexpr bool _isTestLanguage = true;
#else
    static constexpr bool _isTestLanguage = false;
#endif
    static constexpr SystemLanguage _systemLanguageToTests = SystemLanguage::Polish;

    static void GetPersonalizedSystemLanguageOrDefault();
    static SystemLanguage Resolve(bool chosenWinsOverRun);
};

} // namespace tw
