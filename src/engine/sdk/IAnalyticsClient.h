#pragma once

#include <functional>

namespace tw {

// The analytics service's client SDK, as far as the game uses it: it is started once and then
// told each time the application is activated.
class IAnalyticsClient {
public:
    virtual ~IAnalyticsClient() = default;

    virtual bool IsInitialised() = 0;
    // Starts the client; `onInitialised` runs once the client is ready (later, not during the
    // call).
    virtual void Initialise(std::function<void()> onInitialised) = 0;
    // Sends the app-activation event.
    virtual void ActivateApp() = 0;
};

} // namespace tw
