#include "core/RestartScene.h"

#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/templates/ClassBuilder.h"

namespace tw {

void RestartScene::BindMethods() {
    Registry::Class<RestartScene>("RestartScene");
}

void RestartScene::Awake() {
    Owner()->GetEngine().Display().targetFrameRate = 60;
}

void RestartScene::Update() {
    const Input* input = Input::Current();
    if (!input || !input->GetKeyDown(Key::R)) return;
    Engine& engine = Owner()->GetEngine();
    if (!engine.ActiveSceneName().empty()) engine.LoadScene(engine.ActiveSceneName());
}

} // namespace tw
