#include "core/Globals.h"

#include <fmt/format.h>

#include "engine/scene/Engine.h"
#include "engine/system/Device.h"
#include "engine/system/Random.h"
#include "engine/templates/ClassBuilder.h"

#ifndef TWINSAY_APP_ID
#error "TWINSAY_APP_ID (the application identifier) must be defined by the build"
#endif

namespace tw {

void Globals::BindMethods() {
    Registry::Class<Globals>("Globals")
        .Field("playingAdultsMode", &Globals::playingAdultsMode)
        .Handler("OnRodoAccepted", &Globals::OnRodoAccepted)
        .Handler("OnRodoConsentWithhold", &Globals::OnRodoConsentWithhold);
}

std::string Globals::RateAppLink() {
    const Device* device = Device::Current();
    const std::string id = device ? device->ApplicationId() : std::string(TWINSAY_APP_ID);
    // A literal pattern: fmt checks it when the game is compiled, so a malformed build
    // setting fails the build instead of the options panel.
    return fmt::format(TWINSAY_STORE_PAGE_PATTERN, id);
}

void Globals::OnRodoAccepted() {
    if (onRodoAccepted) onRodoAccepted();
}

void Globals::OnRodoConsentWithhold() {
    if (onRodoConsentWithhold) onRodoConsentWithhold();
}

void Globals::InitializeGlobalsVariables() {
    InitializeDisplaySettings();
    Random::Seed(seedOverride ? *seedOverride : static_cast<std::uint32_t>(TickCountMs()));
}

void Globals::InitializeDisplaySettings() {
    DisplaySettings& display = Owner()->GetEngine().Display();
    display.vsync = false;
    display.multiTouch = false;
    display.targetFrameRate = 60;
    display.screenNeverSleeps = true;
}

} // namespace tw
