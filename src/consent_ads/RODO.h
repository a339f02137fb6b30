#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// The consent to the processing of personal data (RODO, the Polish name of the EU's data
// protection regulation): which regions must be asked, and the start-up decision.
class RODO {
public:
    // The 27 member states of the European Union (ISO 3166-1 alpha-2, upper case). No other
    // European Economic Area state and no United Kingdom code.
    static constexpr std::array<std::string_view, 27> europeanUnionRegionCodes = {
        "AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "GR", "ES", "NL", "IE",
        "LT", "LU", "LV", "MT", "DE", "PL", "PT", "RO", "SK", "SI", "SE", "HU", "IT"};

    // The device's region is one of europeanUnionRegionCodes, compared whole and
    // case-sensitively; a missing region matches nothing. The region is written to the log.
    static bool IsInEuropeanUnion();
    // The region test on a given region, without asking the device or logging.
    static bool IsEuropeanUnionRegion(const std::optional<std::string>& region);

    // The start-up decision, made on the main menu's first frame: consent given earlier, or a
    // region outside the EU, starts the advertising service at once; otherwise the consent
    // panel is created and the service waits for the player's answer.
    static void TryOpenRODOPanel();

    // Resource names of the three consent panels.
    static constexpr std::string_view INFO_PANEL = "RODO_Info";
    static constexpr std::string_view PRIVACY_MENU = "RODO_Privacy_Menu";
    static constexpr std::string_view CANCEL_CONSENT_NOTICE = "RODO_CancelConsent_Sucessfully";
};

} // namespace tw
