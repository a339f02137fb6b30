#pragma once

#include "round/AnswerData.h"

namespace tw {

class SceneObject;

// The root component of the summary template. The question screen calls, in this order and in
// the frame it creates the summary: InitializeSummary with the round's answers (the round
// controller's own list, shared, not a copy), then PassGameLobby with the lobby's object.
class IGameSummary {
public:
    virtual ~IGameSummary() = default;
    virtual void InitializeSummary(const SharedAnswerList& answerData) = 0;
    virtual void PassGameLobby(SceneObject* gameLobby) = 0;
};

} // namespace tw
