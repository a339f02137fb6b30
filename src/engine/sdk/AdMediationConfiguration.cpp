#include "engine/sdk/AdMediationConfiguration.h"

namespace tw {

std::string_view ToString(PlacementSize size) {
    switch (size) {
    case PlacementSize::Fullscreen:
        return "fullscreen";
    case PlacementSize::RewardedVideo:
        return "rewardedVideo";
    case PlacementSize::Banner320x53:
        return "banner320x53";
    }
    return "?";
}

std::string_view ToString(ScreenAlignment alignment) {
    switch (alignment) {
    case ScreenAlignment::TopCenter:
        return "topCenter";
    case ScreenAlignment::Center:
        return "center";
    case ScreenAlignment::BottomCenter:
        return "bottomCenter";
    }
    return "?";
}

std::string_view ToString(SimpleConsent consent) {
    switch (consent) {
    case SimpleConsent::Unknown:
        return "unknown";
    case SimpleConsent::Obtained:
        return "obtained";
    case SimpleConsent::Withheld:
        return "withheld";
    }
    return "?";
}

std::string_view ToString(DetailedConsentKind kind) {
    switch (kind) {
    case DetailedConsentKind::None:
        return "none";
    case DetailedConsentKind::ConsentString:
        return "consentString";
    case DetailedConsentKind::Managed:
        return "managed";
    }
    return "?";
}

nlohmann::json AdMediationConfiguration::ToJson() const {
    return {
        {"altBundleIdentifier", altBundleIdentifier},
        {"consentRequired", consentRequired},
        {"initialMediationRules", initialMediationRules},
        {"cacheRules", cacheRules},
        {"reportUnderAltBundleIdentifier", reportUnderAltBundleIdentifier},
        {"testModeAccountNumber", testModeAccountNumber},
        {"debugShake", debugShake},
        {"useGeolocation", useGeolocation},
        {"simpleConsent", std::string(tw::ToString(simpleConsent))},
        {"detailedConsentKind", std::string(tw::ToString(detailedConsentKind))},
        {"consentString", consentString},
        {"managedConsentLanguages", managedConsentLanguages},
    };
}

} // namespace tw
