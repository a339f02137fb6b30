#pragma once

#include "core/IPlatformUtilities.h"

namespace tw {

// The iOS answers: the location permission counts as granted (the system asks the user itself
// when an SDK first uses the location).
class iOSUtilities : public IPlatformUtilities {
public:
    bool IsLocationPermissionGranted() override { return true; }
};

} // namespace tw
