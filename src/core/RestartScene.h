#pragma once

#include "engine/scene/Component.h"

namespace tw {

// Developer tool: key R reloads the active scene (objects kept across loads stay).
class RestartScene : public Component {
public:
    static void BindMethods();

protected:
    void Awake() override;
    void Update() override;
};

} // namespace tw
