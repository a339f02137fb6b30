#pragma once

namespace tw {

// What the game asks of the operating system it runs on.
class IPlatformUtilities {
public:
    virtual ~IPlatformUtilities() = default;
    // Whether the game may use the device's precise location. The game never asks the user;
    // it only reads the state, anew on every call.
    virtual bool IsLocationPermissionGranted() = 0;
};

} // namespace tw
