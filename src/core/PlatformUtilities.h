#pragma once

#include <memory>

#include "core/IPlatformUtilities.h"

namespace tw {

// The facade through which the game asks the platform: it creates the implementation the
// build targets (AndroidUtilities on Android, iOSUtilities on iOS, NullPlatformUtilities
// elsewhere) on first use and keeps it for the process.
class PlatformUtilities {
public:
    PlatformUtilities() = delete;

    static bool IsLocationPermissionGranted();

    // Replaces the implementation (tests); null brings back the build's own on next use.
    static void SetForTests(std::unique_ptr<IPlatformUtilities> utilities);
    // The implementation in use, created on first use.
    static IPlatformUtilities& Current();

private:
    static inline std::unique_ptr<IPlatformUtilities> _platformUtilities;
};

} // namespace tw
