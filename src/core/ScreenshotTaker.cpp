#include "core/ScreenshotTaker.h"

#include "engine/input/Input.h"
#include "engine/system/Device.h"
#include "engine/system/Log.h"
#include "engine/system/Random.h"
#include "engine/templates/ClassBuilder.h"

namespace tw {

void ScreenshotTaker::BindMethods() {
    Registry::Class<ScreenshotTaker>("ScreenshotTaker")
        .Handler("TakeScreenshot", &ScreenshotTaker::TakeScreenshot);
}

void ScreenshotTaker::Update() {
    const Input* input = Input::Current();
    if (input && input->GetKeyDown(Key::X)) TakeScreenshot();
}

std::string ScreenshotTaker::ScreenshotPath(const std::string& dataFolder) {
    // The upper bound is excluded: 1 to 99998.
    return dataFolder + "/screen_" + std::to_string(Random::Range(1, 99999)) + ".JPEG";
}

void ScreenshotTaker::TakeScreenshot() {
    const Device* device = Device::Current();
    const std::string folder = device ? device->PersistentDataPath() : std::string();
    if (folder.empty()) {
        // Never fall back to the file system's root.
        Log::Warning("[Screenshot] No data folder; nothing saved");
        return;
    }
    if (!captureScreen) {
        Log::Warning("[Screenshot] This platform has no screen capture; nothing saved");
        return;
    }
    captureScreen(ScreenshotPath(folder));
}

} // namespace tw
