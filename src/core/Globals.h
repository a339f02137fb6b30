#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/Singleton.h"

#ifndef TWINSAY_PRIVACY_POLICY_LINK
#error "TWINSAY_PRIVACY_POLICY_LINK (the privacy-policy page address) must be defined by the build"
#endif
#ifndef TWINSAY_STORE_PAGE_PATTERN
#error                                                                                                       \
    "TWINSAY_STORE_PAGE_PATTERN (the store page address with {0} for the application id) must be defined by the build"
#endif

namespace tw {

// The global settings: applies the display settings and seeds the shared random generator
// when created, carries the adult-set flag of the round being played, the game's two web
// addresses and the consent hooks.
class Globals : public Singleton<Globals> {
public:
    // The privacy-policy page, a build setting; opened by the privacy menu.
    static constexpr std::string_view PrivacyPolicyLink = TWINSAY_PRIVACY_POLICY_LINK;

    // True while the round being played uses the adult question set. Not saved.
    bool playingAdultsMode = false;

    // When set (the app's --seed), the shared generator is seeded with it instead of the tick
    // count, so that a scripted run draws the same questions every time.
    static inline std::optional<std::uint32_t> seedOverride;

    // What the consent hooks do; the consent and ads layer above sets them at start-up
    // (the core cannot reach that layer itself).
    static inline std::function<void()> onRodoAccepted;
    static inline std::function<void()> onRodoConsentWithhold;

    // The store page of the game: the store page pattern with the application identifier in
    // place of "{0}".
    static std::string RateAppLink();

    // The consent hooks: the player agreed to data processing (or agreed earlier, or is outside
    // the EU), or withdrew the consent.
    void OnRodoAccepted();
    void OnRodoConsentWithhold();

    static void BindMethods();

protected:
    void Awake() override { InitializeGlobalsVariables(); }

private:
    // The store page address pattern, a build setting; "{0}" stands for the application id.
    static constexpr std::string_view AndroidRatingURI = TWINSAY_STORE_PAGE_PATTERN;

    void InitializeGlobalsVariables();
    void InitializeDisplaySettings();
};

} // namespace tw
