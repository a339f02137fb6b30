#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/sdk/IAnalyticsClient.h"
#include "engine/sdk/RecordedCall.h"

namespace tw {

// The local stand-in of the analytics client SDK. Nothing leaves the machine: every call is
// recorded (the scene dump shows them as "calls") and written to the developer log on one line
// as "[Analytics] op {args}". Like the real client it finishes initialising later: in its next
// Update, when it becomes initialised and runs the completion callbacks it was given, in order.
class AnalyticsClient : public Component, public IAnalyticsClient {
public:
    std::vector<RecordedCall> calls;

    // Registers "AnalyticsClient" with its read-only setting "calls".
    static void BindMethods();

    bool IsInitialised() override;
    void Initialise(std::function<void()> onInitialised) override;
    void ActivateApp() override;

    // Completion callbacks waiting for the initialisation to finish.
    std::size_t PendingCallbacks() const { return pending.size(); }

protected:
    void Update() override;

private:
    void Record(RecordedCall call);

    bool initialised = false;
    bool initialising = false;
    std::vector<std::function<void()>> pending;
    std::vector<std::function<void()>> running; // reused by Update
};

} // namespace tw
