#pragma once

#include <string>

#include "engine/templates/Template.h"
#include "round/IGameLobby.h"
#include "round/QuickGameController.h"
#include "round/QuickGameUI.h"
#include "round/RoundRegistration.h"
#include "support/ServiceFixture.h"
#include "widgets/UI_Button.h"

namespace tw::test {

// Stands in for a lobby: counts what the round and the summary ask of it. (A real lobby
// destroys its panel, with the round and the summary, at the end of its shrinking.)
class FakeLobby : public Component, public IGameLobby {
public:
    int fadeIns = 0;
    int compacts = 0;
    void FadeIn() override { ++fadeIns; }
    void CompactPanel() override { ++compacts; }
};

// The game harness with a lobby double to play rounds in.
class RoundFixture : public GameHarness {
protected:
    SceneObject* lobby = nullptr;
    FakeLobby* lobbyController = nullptr;

    void SetUp() override {
        GameHarness::SetUp();
        lobby = engine->CreateObject("Lobby");
        lobbyController = lobby->AddComponent<FakeLobby>();
    }

    // Creates a round inside the lobby and hands it the lobby, as Play does.
    QuickGameUI* StartRound(const std::string& templateName = "QuickGame") {
        SceneObject* root = Template::Instantiate(templateName, lobby);
        if (!root) return nullptr;
        auto* screen = root->GetComponent<QuickGameUI>();
        if (screen) screen->PassGameLobby(lobby);
        return screen;
    }

    SceneObject* Round() const { return lobby && lobby->ChildCount() > 0 ? lobby->Child(0) : nullptr; }
    QuickGameController* Controller() const {
        return Round() ? Round()->GetComponent<QuickGameController>() : nullptr;
    }
    SceneObject* Summary() const { return lobby && lobby->ChildCount() > 1 ? lobby->Child(1) : nullptr; }
};

} // namespace tw::test
