#include "core/RestartScene.h"

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Registry.h"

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
