#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/sdk/IAnalyticsClient.h"

namespace tw {

class Device;

// Reports app activations to the analytics service, independently of the consent: once when
// created with the scene, and again each time the application returns from the background.
// While the client is not yet initialised, the event is sent from the completion of a new
// initialisation instead.
class FacebookAnalyticsController : public Component {
public:
    // The analytics client: found in the scene when created, else added to this object.
    Ref<IAnalyticsClient> client;

    static void BindMethods();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ActivateApp();
    void OnApplicationPause(bool paused);
    IAnalyticsClient& Client();

    Device* listenedDevice = nullptr;
    int pauseListener = 0;
};

} // namespace tw
