#pragma once

#include <string>

namespace tw {

// The few calls into Android's application runtime the game makes (through JNI on a device).
// A failing call (a missing class or field) is the bridge's error and reaches the caller.
class IAndroidBridge {
public:
    // An activity on the Java side; null when there is none.
    using JavaObject = void*;

    virtual ~IAndroidBridge() = default;
    // A static int field of a class ("android/os/Build$VERSION", "SDK_INT", signature "I").
    virtual int GetStaticIntField(const std::string& className, const std::string& fieldName,
                                  const std::string& signature) = 0;
    // The activity hosting the game: the current activity of the engine's player class.
    virtual JavaObject CurrentActivity() = 0;
    // activity.checkSelfPermission(permission): 0 when granted, -1 when denied.
    virtual int CheckSelfPermission(JavaObject activity, const std::string& permission) = 0;

    // The bridge of the running Android build; null elsewhere.
    static IAndroidBridge* Current() { return current; }
    static void SetCurrent(IAndroidBridge* bridge) { current = bridge; }

private:
    static inline IAndroidBridge* current = nullptr;
};

} // namespace tw
