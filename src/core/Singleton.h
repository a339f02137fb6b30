#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/system/Log.h"
#include "engine/system/TypeName.h"

namespace tw {

// Base of the scene-wide services (Globals, UserPreferences, LanguageController,
// AdsController): `T::instance()` finds the one component of class T in the loaded scene or
// creates it, and hands out nothing once a component of T has been destroyed (normally at
// application end). T derives from Singleton<T>; the state below exists once per T.
//
// A class that overrides OnDestroy must call Singleton<T>::OnDestroy(), or the quit flag is
// never set.
template <class T> class Singleton : public Component {
public:
    // The one component of class T, found in the scene or created on first use; null once the
    // application has begun to shut down (or when no engine is running).
    static T* instance() {
        // Read without the lock: once set, the flag never changes back.
        if (applicationIsQuitting.load()) {
            Log::Warning("[Singleton] Instance '" + TypeName<T>() +
                         "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (T* existing = _instance.Get()) return existing;

        Engine* engine = Engine::Current();
        if (!engine) {
            Log::Error("[Singleton] No engine is running, so no instance of " + TypeName<T>() +
                       " can be found or created");
            return nullptr;
        }
        T* found = engine->template FindFirst<T>();
        if (engine->template CountActive<T>() >= 2) {
            Log::Error(
                "[Singleton] Something went really wrong  - there should never be more than 1 singleton! "
                "Reopening the scene might fix it.");
            _instance.Reset(found);
            return found;
        }
        if (!found) {
            // Named at creation rather than after the component is added, so that a service
            // that asks for its own instance while it is being created finds itself by a
            // meaningful name.
            SceneObject* object = engine->CreateObject("(singleton) " + TypeName<T>());
            T* created = object->AddComponent<T>(); // its Awake runs here
            _instance.Reset(created);
            engine->MarkKeepAcrossLoads(object);
            Log::Info("[Singleton] An instance of " + TypeName<T>() + " is needed in the scene, so '" +
                      object->Name() + "' was created and marked to survive scene loads.");
            return created;
        }
        _instance.Reset(found);
        Log::Info("[Singleton] Using instance already created: " + found->Owner()->Name());
        return found;
    }

    // Forgets the instance and clears the quit flag of class T, for tests that run several
    // engines one after another in one process.
    static void ResetForTests() {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        _instance.Reset();
        applicationIsQuitting.store(false);
    }

    static bool ApplicationIsQuitting() { return applicationIsQuitting.load(); }

protected:
    // Any component of T being destroyed means the application is going down (the created
    // instance survives scene loads); from now on instance() hands out nothing.
    void OnDestroy() override { applicationIsQuitting.store(true); }

private:
    static inline Ref<T> _instance;
    static inline std::recursive_mutex _lock;
    static inline std::atomic<bool> applicationIsQuitting{false};
};

} // namespace tw
