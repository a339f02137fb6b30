#pragma once

namespace tw {
class Engine;
}

namespace tw::app {

// How the scene is to be set up for this run.
struct SceneSettings {
    bool developerTools = false; // --dev: reload and screenshot keys
    bool headless = false;
};

// The game's hooks into the executable. The game's modules fill these in; the app calls
// RegisterGameComponents once at start-up, before anything is loaded, and BuildGameScene to
// build the one scene at start-up and again whenever the scene is reloaded (objects kept
// across loads are still there then).
void RegisterGameComponents();
void BuildGameScene(Engine& engine, const SceneSettings& settings);

} // namespace tw::app
