#include "consent_ads/FacebookAnalyticsController.h"

#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/sdk/AnalyticsClient.h"
#include "engine/system/Device.h"
#include "engine/templates/ClassBuilder.h"

namespace tw {

void FacebookAnalyticsController::BindMethods() {
    Registry::Class<FacebookAnalyticsController>("FacebookAnalyticsController")
        .Field("client", &FacebookAnalyticsController::client);
}

IAnalyticsClient& FacebookAnalyticsController::Client() {
    if (IAnalyticsClient* c = client.Get()) return *c;
    IAnalyticsClient* found = Owner()->GetEngine().FindFirst<IAnalyticsClient>();
    if (!found) found = Owner()->AddComponent<AnalyticsClient>();
    client.Reset(found);
    return *found;
}

void FacebookAnalyticsController::Awake() {
    ActivateApp();
}

void FacebookAnalyticsController::OnEnable() {
    listenedDevice = Device::Current();
    if (!listenedDevice) return;
    Ref<FacebookAnalyticsController> self(this);
    pauseListener = listenedDevice->AddPauseListener([self](bool paused) {
        if (FacebookAnalyticsController* controller = self.Get()) controller->OnApplicationPause(paused);
    });
}

void FacebookAnalyticsController::OnDisable() {
    // The device may have been replaced (tests do); only the one listened to is told.
    if (listenedDevice && listenedDevice == Device::Current())
        listenedDevice->RemovePauseListener(pauseListener);
    listenedDevice = nullptr;
    pauseListener = 0;
}

void FacebookAnalyticsController::OnApplicationPause(bool paused) {
    // Going into the background does nothing; coming back counts as an activation.
    if (!paused) ActivateApp();
}

void FacebookAnalyticsController::ActivateApp() {
    IAnalyticsClient& c = Client();
    if (c.IsInitialised()) {
        c.ActivateApp();
        return;
    }
    // The client runs the callback itself, so it is alive when it does; the controller need
    // not be.
    Ref<IAnalyticsClient> initialising(&c);
    c.Initialise([initialising] {
        if (IAnalyticsClient* ready = initialising.Get()) ready->ActivateApp();
    });
}

} // namespace tw
