#include "consent_ads/RODO.h"

#include <algorithm>

#include "core/Globals.h"
#include "core/UserPreferences.h"
#include "engine/system/Device.h"
#include "engine/system/Log.h"
#include "engine/templates/Template.h"

namespace tw {

bool RODO::IsEuropeanUnionRegion(const std::optional<std::string>& region) {
    if (!region) return false;
    return std::find(europeanUnionRegionCodes.begin(), europeanUnionRegionCodes.end(),
                     std::string_view(*region)) != europeanUnionRegionCodes.end();
}

bool RODO::IsInEuropeanUnion() {
    const Device* device = Device::Current();
    const std::optional<std::string> region = device ? device->Region() : std::nullopt;
    Log::Info("[RODO] Device region: " + (region ? "'" + *region + "'" : std::string("none")));
    return IsEuropeanUnionRegion(region);
}

void RODO::TryOpenRODOPanel() {
    UserPreferences* preferences = UserPreferences::instance();
    if ((preferences && preferences->playerData.RODOAccepted) || !IsInEuropeanUnion()) {
        if (Globals* globals = Globals::instance()) globals->OnRodoAccepted();
        return;
    }
    Template::Instantiate(INFO_PANEL);
}

} // namespace tw
