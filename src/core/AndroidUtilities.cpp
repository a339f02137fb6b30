#include "core/AndroidUtilities.h"

#include "engine/system/Log.h"

namespace tw {

bool AndroidUtilities::IsLocationPermissionGranted() {
    return PermissionGranted(AndroidPermissions::LOCATION);
}

bool AndroidUtilities::PermissionGranted(std::string_view permission) {
    if (!bridge) bridge = IAndroidBridge::Current(); // the backend may set it after first use
    if (!bridge) {
        Log::Error("[Platform] No Android bridge; permission " + std::string(permission) +
                   " counts as not granted");
        return false;
    }
    // Below API level 23 a permission the application lists is granted at installation.
    if (GetSDKLevel() < RUNTIME_PERMISSIONS_MIN_SDK_LEVEL) return true;
    IAndroidBridge::JavaObject activity = CurrentActivity();
    if (!activity) {
        // Nothing to ask: treat the permission as not granted rather than guess.
        Log::Error("[Platform] No hosting activity; permission " + std::string(permission) +
                   " counts as not granted");
        return false;
    }
    return bridge->CheckSelfPermission(activity, std::string(permission)) == 0;
}

int AndroidUtilities::GetSDKLevel() {
    return bridge->GetStaticIntField("android/os/Build$VERSION", "SDK_INT", "I");
}

IAndroidBridge::JavaObject AndroidUtilities::CurrentActivity() {
    return bridge->CurrentActivity();
}

} // namespace tw
