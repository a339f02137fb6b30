#pragma once

#include <functional>
#include <string>

#include "engine/scene/Component.h"

namespace tw {

// Developer tool: key X saves a picture of the screen in the data folder as
// "screen_<number>.JPEG", the number drawn from 1 to 99998 (two shots may draw the same one).
class ScreenshotTaker : public Component {
public:
    // The platform's screen capture, set by the backend: saves the screen under the path and
    // reports its own failures.
    static inline std::function<void(const std::string& path)> captureScreen;

    void TakeScreenshot();
    // A screenshot path in the folder, its number drawn from the shared generator.
    static std::string ScreenshotPath(const std::string& dataFolder);

    static void BindMethods();

protected:
    void Update() override;
};

} // namespace tw
