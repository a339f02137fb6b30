#pragma once

#include <string>
#include <string_view>

#include "core/IAndroidBridge.h"
#include "core/IPlatformUtilities.h"

namespace tw {

// The Android answers, read through the bridge to Android's application runtime.
class AndroidUtilities : public IPlatformUtilities {
public:
    // The first API level at which the user grants permissions at run time rather than at
    // installation.
    static constexpr int RUNTIME_PERMISSIONS_MIN_SDK_LEVEL = 23;

    struct AndroidPermissions {
        static constexpr std::string_view LOCATION = "android.permission.ACCESS_FINE_LOCATION";
    };

    // The bridge must outlive this object. Null means IAndroidBridge::Current(); while that is
    // null too, every permission counts as not granted.
    explicit AndroidUtilities(IAndroidBridge* bridge) : bridge(bridge) {}

    bool IsLocationPermissionGranted() override;

private:
    IAndroidBridge* bridge;

    bool PermissionGranted(std::string_view permission);
    int GetSDKLevel();
    IAndroidBridge::JavaObject CurrentActivity();
};

} // namespace tw
