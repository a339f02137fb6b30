#include "engine/sdk/AnalyticsClient.h"

#include <utility>

#include "engine/system/Log.h"

namespace tw {

void AnalyticsClient::BindMethods() {
    auto c = Registry::Class<AnalyticsClient>("AnalyticsClient");
    c.Info().AddField(RecordedCallsField("calls", &AnalyticsClient::calls));
}

void AnalyticsClient::Record(RecordedCall call) {
    Log::Info("[Analytics] " + call.LogLine());
    calls.push_back(std::move(call));
}

bool AnalyticsClient::IsInitialised() {
    Record({"isInitialised", Json::object(), initialised});
    return initialised;
}

void AnalyticsClient::Initialise(std::function<void()> onInitialised) {
    Record({"initialise", Json::object(), nullptr});
    initialising = true;
    if (onInitialised) pending.push_back(std::move(onInitialised));
}

void AnalyticsClient::ActivateApp() {
    Record({"activateApp", Json::object(), nullptr});
}

void AnalyticsClient::Update() {
    if (!initialising) return;
    initialising = false;
    initialised = true;
    // A callback may ask for another initialisation; that one completes in the next frame.
    running.swap(pending);
    for (auto& callback : running)
        callback();
    running.clear();
}

} // namespace tw
