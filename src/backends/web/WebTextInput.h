#pragma once

#include "engine/input/TextInput.h"

struct SDL_Window;
union SDL_Event;

namespace tw {

// The browser's text input: while a field has the focus, the page (web/page/boot.js,
// window.twinsayTextInput) keeps a real HTML input over the field's rectangle, so that a
// phone's keyboard opens and its IME, autocorrect and paste work as in any page. The input's
// value, selection and composition come back every frame (Poll) as the field's whole state;
// the field's answer (its cleaned value, its caret) goes back to the input. SDL's keyboard
// and text events are not used for fields here: the input keeps its keys to itself.
class WebTextInput : public TextInput {
public:
    void Attach(SDL_Window*) {}
    // Takes SDL's text and key events while a field has the focus (the input has them).
    bool Handle(const SDL_Event& event);
    // Takes what the page's input reported since the last frame.
    void Poll();

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnStop() override;
};

} // namespace tw
