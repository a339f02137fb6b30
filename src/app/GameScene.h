#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/templates/TemplateCheck.h"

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
// The classes of the first screen only (the menu and the consent panels over it): a start that
// registers these, then the rest with RegisterGameComponents a frame later.
void RegisterFirstScreenComponents();
void BuildGameScene(Engine& engine, const SceneSettings& settings);
// Checks every template the game can create, in the current resource root (registering the
// game's classes first, whatever else is registered): "" when all are sound, else the
// message that stops the start, naming the first broken template's file and what is wrong
// with it. Every broken one is logged as an error. The app runs it at every start.
std::string CheckGameTemplates();
// The parts of it, for a check spread over frames: the templates the game creates by name
// (the others are every file of the templates folder), and the message for the broken ones
// found (each logged as an error; "" when there are none).
std::span<const std::string_view> GameTemplatesCreatedByName();
std::string BrokenTemplatesMessage(const std::vector<BrokenTemplate>& broken);
// Checks the game's string tables (both languages, with the sections the code names): ""
// when they are sound, else the message that stops the start, naming the file and what is
// wrong; logged as an error too. Every label would be blank otherwise.
std::string CheckGameStringTables();

} // namespace tw::app
