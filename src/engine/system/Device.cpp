#include "engine/system/Device.h"

#include <algorithm>

namespace tw {

namespace {
Device* currentDevice = nullptr;
}

Device* Device::Current() {
    return currentDevice;
}
void Device::SetCurrent(Device* device) {
    currentDevice = device;
}

int Device::AddPauseListener(PauseListener listener) {
    const int id = nextListenerId++;
    pauseListeners.emplace_back(id, std::move(listener));
    return id;
}

void Device::RemovePauseListener(int id) {
    std::erase_if(pauseListeners, [id](const auto& p) { return p.first == id; });
}

void Device::NotifyPause(bool paused) {
    // A listener may remove itself; work on a copy.
    auto listeners = pauseListeners;
    for (auto& [id, fn] : listeners)
        fn(paused);
}

} // namespace tw
