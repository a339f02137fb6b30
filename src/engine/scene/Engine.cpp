#include "engine/scene/Engine.h"

#include "engine/scene/TweenStore.h"

#include <algorithm>
#include <cmath>

namespace tw {

namespace {
Engine* currentEngine = nullptr;
} // namespace

Engine::Engine() : tweens(std::make_unique<TweenStore>()), previous(currentEngine) {
    currentEngine = this;
    startQueue.reserve(64);
    startScratch.reserve(64);
    updateScratch.reserve(256);
    subtreeScratch.reserve(256);
}

Engine::~Engine() {
    // Quitting: every object goes, with OnDisable and OnDestroy, as at application end.
    for (auto& root : roots) {
        std::vector<SceneObject*> subtree;
        CollectSubtree(root.get(), subtree);
        for (SceneObject* o : subtree)
            o->destroying = true;
    }
    while (!roots.empty())
        DestroyNow(roots.back().get());
    currentEngine = previous;
}

Engine* Engine::Current() {
    return currentEngine;
}

// ---- scene ----

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
    std::unique_ptr<SceneObject> object(new SceneObject(*this, std::move(name)));
    SceneObject* raw = object.get();
    if (parent) {
        raw->parent = parent;
        raw->destroying = parent->destroying;
        parent->children.push_back(std::move(object));
    } else {
        roots.push_back(std::move(object));
    }
    return raw;
}

void Engine::Destroy(SceneObject* object) {
    if (!object || object->destroying) return;
    std::vector<SceneObject*> subtree;
    CollectSubtree(object, subtree);
    for (SceneObject* o : subtree) {
        o->destroying = true;
        tweens->CancelAll(o); // a marked object's tweens end now, silently
    }
    destroyQueue.emplace_back(object);
}

void Engine::SetParent(SceneObject* object, SceneObject* parent) {
    if (!object || object->parent == parent) return;
    for (SceneObject* p = parent; p; p = p->parent)
        if (p == object) return; // would make a cycle
    const bool wasActive = object->ActiveInHierarchy();
    auto& from = object->parent ? object->parent->children : roots;
    auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == object; });
    if (it == from.end()) return;
    std::unique_ptr<SceneObject> owned = std::move(*it);
    from.erase(it);
    object->parent = parent;
    (parent ? parent->children : roots).push_back(std::move(owned));
    const bool isActive = object->ActiveInHierarchy();
    if (wasActive && !isActive)
        OnHierarchyDeactivated(object);
    else if (!wasActive && isActive)
        OnHierarchyActivated(object);
}

void Engine::MarkKeepAcrossLoads(SceneObject* object) {
    if (!object) return;
    while (object->parent)
        object = object->parent; // only whole top-level trees survive a load
    object->keepAcrossLoads = true;
}

void Engine::CollectSubtree(SceneObject* object, std::vector<SceneObject*>& out) const {
    const std::size_t first = out.size();
    out.push_back(object);
    for (std::size_t i = first; i < out.size(); ++i) {
        SceneObject* o = out[i];
        for (auto& child : o->children)
            out.push_back(child.get());
    }
}

SceneObject* Engine::FindObject(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view top = path.substr(0, slash);
    for (const auto& root : roots) {
        if (root->name != top || root->destroying) continue;
        if (slash == std::string_view::npos) return root.get();
        if (SceneObject* found = root->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

void Engine::RunPendingLifecycle(SceneObject* root) {
    if (root) OnHierarchyActivated(root);
}

void Engine::ActivateComponent(Component* c) {
    if (!c->owner || c->owner->destroying || !c->owner->ActiveInHierarchy()) return;
    if (!c->awoken) {
        c->awoken = true;
        c->Awake();
    }
    if (c->enabled && !c->enableDelivered && c->IsActiveAndEnabled()) {
        c->enableDelivered = true;
        c->OnEnable();
        if (!c->started) QueueStart(c);
    }
}

void Engine::DeactivateComponent(Component* c) {
    if (!c->enableDelivered) return;
    c->enableDelivered = false;
    c->OnDisable();
}

void Engine::OnHierarchyActivated(SceneObject* object) {
    std::vector<SceneObject*> subtree;
    CollectSubtree(object, subtree);
    for (SceneObject* o : subtree) {
        if (o->destroying || !o->ActiveInHierarchy()) continue;
        // By index: a lifecycle call may add components to its own object.
        for (std::size_t i = 0; i < o->components.size(); ++i)
            ActivateComponent(o->components[i].get());
    }
}

void Engine::OnHierarchyDeactivated(SceneObject* object) {
    routines.StopAllUnder(object);
    std::vector<SceneObject*> subtree;
    CollectSubtree(object, subtree);
    for (SceneObject* o : subtree)
        for (std::size_t i = 0; i < o->components.size(); ++i)
            DeactivateComponent(o->components[i].get());
}

void Engine::QueueStart(Component* c) {
    if (c->startQueued) return;
    c->startQueued = true;
    startQueue.emplace_back(c);
}

void Engine::RegisterScene(std::string name, std::function<void(Engine&)> builder) {
    scenes[std::move(name)] = std::move(builder);
}

bool Engine::LoadSceneNow(const std::string& name) {
    auto it = scenes.find(name);
    if (it == scenes.end()) return false;
    activeScene = name;
    auto builder = it->second; // the builder may register scenes
    builder(*this);
    return true;
}

void Engine::LoadScene(const std::string& name) {
    pendingScene = name;
}

// ---- frame loop ----

void Engine::Frame(double deltaSeconds) {
    if (!std::isfinite(deltaSeconds) || deltaSeconds < 0.0) deltaSeconds = 0.0;
    deltaSeconds = std::min(deltaSeconds, MAX_FRAME_TIME);
    ++frame;
    time += deltaSeconds;
    deltaTime = static_cast<float>(deltaSeconds);
    contextTime.reset();

    if (inputPhase) inputPhase();
    RunStartPhase();
    RunUpdatePhase();
    routines.Step(*this, time, frame);
    tweens->Step(*this, time, frame);
    FlushDestruction();
    if (latePhase) latePhase();
}

void Engine::Advance(double seconds, double frameTime) {
    if (frameTime <= 0.0) return;
    const auto frames = static_cast<long long>(std::llround(seconds / frameTime));
    for (long long i = 0; i < frames; ++i)
        Frame(frameTime);
}

void Engine::AdvanceFrames(int frames, double frameTime) {
    for (int i = 0; i < frames; ++i)
        Frame(frameTime);
}

void Engine::RunStartPhase() {
    startScratch.clear();
    std::swap(startScratch, startQueue);
    for (auto& ref : startScratch) {
        Component* c = ref.Get();
        if (!c) continue;
        c->startQueued = false;
        // One that was disabled again before its Start is queued anew when next enabled.
        if (c->started || !c->IsActiveAndEnabled()) continue;
        c->started = true;
        c->Start();
    }
    startScratch.clear();
}

void Engine::RunUpdatePhase() {
    updateScratch.clear();
    subtreeScratch.clear();
    for (auto& root : roots) {
        if (!root->activeSelf || root->destroying) continue;
        CollectSubtree(root.get(), subtreeScratch);
    }
    for (SceneObject* o : subtreeScratch) {
        if (!o->ActiveInHierarchy() || o->destroying) continue;
        for (auto& c : o->components)
            if (c->started && c->enableDelivered) updateScratch.push_back(c.get());
    }
    // Destruction is deferred, so every pointer collected here stays valid for the loop.
    for (Component* c : updateScratch)
        if (c->IsActiveAndEnabled() && c->enableDelivered) c->Update();
    updateScratch.clear();
    subtreeScratch.clear();
}

void Engine::FlushDestruction() {
    while (!destroyQueue.empty()) {
        std::vector<Ref<SceneObject>> batch;
        std::swap(batch, destroyQueue);
        for (auto& ref : batch)
            if (SceneObject* o = ref.Get()) DestroyNow(o);
    }
    if (pendingScene) {
        const std::string name = *pendingScene;
        pendingScene.reset();
        for (auto& root : roots)
            if (!root->keepAcrossLoads) Destroy(root.get());
        FlushDestruction();
        LoadSceneNow(name);
    }
}

void Engine::DestroyNow(SceneObject* object) {
    std::vector<SceneObject*> subtree;
    CollectSubtree(object, subtree);
    for (SceneObject* o : subtree)
        o->destroying = true;
    routines.StopAllUnder(object);
    for (SceneObject* o : subtree)
        for (std::size_t i = 0; i < o->components.size(); ++i)
            DeactivateComponent(o->components[i].get());
    for (SceneObject* o : subtree)
        for (std::size_t i = 0; i < o->components.size(); ++i) {
            Component* c = o->components[i].get();
            if (c->awoken) c->OnDestroy();
        }
    for (SceneObject* o : subtree)
        tweens->CancelAll(o);
    auto& siblings = object->parent ? object->parent->children : roots;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == object; });
    if (it == siblings.end()) return;
    std::unique_ptr<SceneObject> doomed = std::move(*it);
    siblings.erase(it);
    doomed.reset();
}

} // namespace tw
