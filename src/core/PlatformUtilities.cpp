#include "core/PlatformUtilities.h"

#if defined(__ANDROID__)
#include "core/AndroidUtilities.h"
#elif defined(__APPLE__)
#include <TargetConditionals.h>
#if TARGET_OS_IPHONE
#include "core/iOSUtilities.h"
#define TWINSAY_IOS 1
#endif
#endif
#include "core/NullPlatformUtilities.h"

namespace tw {

namespace {
std::unique_ptr<IPlatformUtilities> CreateForThisPlatform() {
#if defined(__ANDROID__)
    return std::make_unique<AndroidUtilities>(IAndroidBridge::Current());
#elif defined(TWINSAY_IOS)
    return std::make_unique<iOSUtilities>();
#else
    return std::make_unique<NullPlatformUtilities>();
#endif
}
} // namespace

IPlatformUtilities& PlatformUtilities::Current() {
    if (!_platformUtilities) _platformUtilities = CreateForThisPlatform();
    return *_platformUtilities;
}

bool PlatformUtilities::IsLocationPermissionGranted() {
    return Current().IsLocationPermissionGranted();
}

void PlatformUtilities::SetForTests(std::unique_ptr<IPlatformUtilities> utilities) {
    _platformUtilities = std::move(utilities);
}

} // namespace tw
