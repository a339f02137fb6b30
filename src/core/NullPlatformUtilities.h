#pragma once

#include "core/IPlatformUtilities.h"

namespace tw {

// Any platform but Android and iOS (the desktop): no location permission.
class NullPlatformUtilities : public IPlatformUtilities {
public:
    bool IsLocationPermissionGranted() override { return false; }
};

} // namespace tw
