#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/RoutineScheduler.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Tween.h"

namespace tw {
class TweenStore;
}

namespace tw {

// What the game asks of the display; the backend applies it.
struct DisplaySettings {
    bool vsync = false;
    bool multiTouch = false;
    int targetFrameRate = 60;
    bool screenNeverSleeps = true;
};

// The scene and its frame loop. One engine is current at a time (the game's, or a test's).
//
// Every frame runs these phases in this order:
//   1. time advances (the frame time is clamped to MAX_FRAME_TIME)
//   2. input is delivered (the input hook: the event system)
//   3. Start of components that have not started yet
//   4. Update of every active and enabled component
//   5. timed routines that are due
//   6. value tweens
//   7. deferred destruction, then a pending scene load
//   8. layout and drawing (the late hook)
// Anything added during a phase takes part from the next frame on; anything destroyed during a
// phase is only marked and disappears in phase 7 (a marked object gets no input, no Update, and
// its tweens and routines stop).
class Engine {
public:
    static constexpr double MAX_FRAME_TIME = 0.25;
    static constexpr double FRAME_60 = 1.0 / 60.0;
    // Two moments closer than this count as the same (frame times are sums of doubles).
    static constexpr double TIME_EPSILON = 1e-6;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    // ---- scene ----
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Marks the object and its children for destruction at the end of the frame.
    void Destroy(SceneObject* object);
    void SetParent(SceneObject* object, SceneObject* parent);
    void MarkKeepAcrossLoads(SceneObject* object);
    // Runs Awake and OnEnable, in tree order, for components attached without their lifecycle.
    void RunPendingLifecycle(SceneObject* root);

    std::size_t RootCount() const { return roots.size(); }
    SceneObject* Root(std::size_t i) const { return roots[i].get(); }
    SceneObject* FindObject(std::string_view path) const;

    // First active and enabled component of class or interface T in the loaded scene.
    template <class T> T* FindFirst() const {
        for (const auto& root : roots) {
            if (T* t = FindFirstIn<T>(root.get())) return t;
        }
        return nullptr;
    }
    template <class T> void FindAll(std::vector<T*>& out) const {
        for (const auto& root : roots)
            FindAllIn<T>(root.get(), out);
    }
    template <class T> std::size_t CountActive() const {
        std::vector<T*> all;
        FindAll(all);
        return all.size();
    }

    // Scenes are built by code registered under a name.
    void RegisterScene(std::string name, std::function<void(Engine&)> builder);
    // Builds a registered scene now (used at start-up).
    bool LoadSceneNow(const std::string& name);
    // Reloads at the end of this frame: every object not kept across loads is destroyed and the
    // scene is built again.
    void LoadScene(const std::string& name);
    const std::string& ActiveSceneName() const { return activeScene; }

    // ---- frame loop and time ----
    void Frame(double deltaSeconds);
    // Runs frames of `frameTime` until `seconds` have passed.
    void Advance(double seconds, double frameTime = FRAME_60);
    void AdvanceFrames(int frames, double frameTime = FRAME_60);
    double Time() const { return time; }
    float DeltaTime() const { return deltaTime; }
    std::uint64_t FrameCount() const { return frame; }
    // The time anything started now counts from: the frame's time, or, inside a tween's
    // completion or a routine's wake-up, that event's nominal time.
    double Now() const { return contextTime ? *contextTime : time; }

    // Runs `fn` with Now() set to `nominal` (used by tweens and routines).
    template <class F> void WithNominalTime(double nominal, F&& fn) {
        std::optional<double> saved = contextTime;
        contextTime = nominal;
        fn();
        contextTime = saved;
    }

    void SetInputPhase(std::function<void()> hook) { inputPhase = std::move(hook); }
    void SetLatePhase(std::function<void()> hook) { latePhase = std::move(hook); }

    // The tween store (TweenStore.h); the tween facility and tests reach it here.
    TweenStore& Tweens() { return *tweens; }
    RoutineScheduler& Routines() { return routines; }
    DisplaySettings& Display() { return display; }

private:
    friend class SceneObject;
    friend class Component;

    template <class T> static T* FindFirstIn(SceneObject* object) {
        if (!object->ActiveInHierarchy() || object->IsDestroying()) return nullptr;
        for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
            Component* c = object->ComponentAt(i);
            if (!c->Enabled()) continue;
            if (auto* t = dynamic_cast<T*>(c)) return t;
        }
        for (std::size_t i = 0; i < object->ChildCount(); ++i)
            if (T* t = FindFirstIn<T>(object->Child(i))) return t;
        return nullptr;
    }
    template <class T> static void FindAllIn(SceneObject* object, std::vector<T*>& out) {
        if (!object->ActiveInHierarchy() || object->IsDestroying()) return;
        for (std::size_t i = 0; i < object->ComponentCount(); ++i) {
            Component* c = object->ComponentAt(i);
            if (!c->Enabled()) continue;
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        }
        for (std::size_t i = 0; i < object->ChildCount(); ++i)
            FindAllIn<T>(object->Child(i), out);
    }

    // Lifecycle plumbing used by SceneObject and Component.
    void ActivateComponent(Component* c);
    void DeactivateComponent(Component* c);
    void OnHierarchyActivated(SceneObject* object);
    void OnHierarchyDeactivated(SceneObject* object);
    void QueueStart(Component* c);

    void RunStartPhase();
    void RunUpdatePhase();
    void FlushDestruction();
    void DestroyNow(SceneObject* object);
    void CollectSubtree(SceneObject* object, std::vector<SceneObject*>& out) const;

    std::vector<std::unique_ptr<SceneObject>> roots;
    std::vector<Ref<SceneObject>> destroyQueue;
    std::vector<Ref<Component>> startQueue;
    // Reused every frame so that the phases allocate nothing in steady state.
    std::vector<Ref<Component>> startScratch;
    std::vector<Component*> updateScratch;
    std::vector<SceneObject*> subtreeScratch;

    std::map<std::string, std::function<void(Engine&)>, std::less<>> scenes;
    std::string activeScene;
    std::optional<std::string> pendingScene;

    std::unique_ptr<TweenStore> tweens;
    RoutineScheduler routines;
    DisplaySettings display;

    std::function<void()> inputPhase;
    std::function<void()> latePhase;

    double time = 0.0;
    float deltaTime = 0.f;
    std::uint64_t frame = 0;
    std::optional<double> contextTime;
    Engine* previous = nullptr;
};

} // namespace tw
