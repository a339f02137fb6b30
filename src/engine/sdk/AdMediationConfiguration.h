#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tw {

// How a placement is sized by the ad-mediation SDK.
enum class PlacementSize { Fullscreen, RewardedVideo, Banner320x53 };
// Where a banner sits on the screen while it is in view.
enum class ScreenAlignment { TopCenter, Center, BottomCenter };
// The player's consent as the SDK's simple consent value.
enum class SimpleConsent { Unknown, Obtained, Withheld };
// How a detailed consent, if any, is given to the SDK.
enum class DetailedConsentKind { None, ConsentString, Managed };

std::string_view ToString(PlacementSize size);
std::string_view ToString(ScreenAlignment alignment);
std::string_view ToString(SimpleConsent consent);
std::string_view ToString(DetailedConsentKind kind);

// The record the ad-mediation SDK starts and is reconfigured with. A new record holds the SDK's
// defaults; the game changes only the few fields it cares about.
struct AdMediationConfiguration {
    std::string altBundleIdentifier;             // report as another application; "" = none
    bool consentRequired = false;                // the SDK must not personalise without consent
    std::string initialMediationRules;           // rules to use before the first download
    bool cacheRules = true;                      // keep downloaded rules for the next start
    bool reportUnderAltBundleIdentifier = false; // report under altBundleIdentifier
    std::string testModeAccountNumber;           // "" = live ads
    bool debugShake = true;                      // shaking the phone opens the SDK's debug panel
    bool useGeolocation = true;                  // the SDK may read the precise location
    SimpleConsent simpleConsent = SimpleConsent::Unknown;
    DetailedConsentKind detailedConsentKind = DetailedConsentKind::None;
    std::string consentString;
    std::vector<std::string> managedConsentLanguages;

    // Every field by name, enums as their names.
    nlohmann::json ToJson() const;

    bool operator==(const AdMediationConfiguration&) const = default;
};

} // namespace tw
