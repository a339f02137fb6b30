#pragma once

#include <string>

#include "engine/input/TextInput.h"

struct SDL_Window;
union SDL_Event;

namespace tw {

// The desktop's text input: SDL's, started and stopped with the focus of a text field, its
// rectangle set so that an IME's candidate window sits by the field. While a field has the
// focus, what the player types (SDL_TEXTINPUT), composes (SDL_TEXTEDITING) and the keys go
// to the field and not to the game: typing an "x" takes no screenshot. The clipboard is SDL's.
class SdlTextInput : public TextInput {
public:
    // After the window is open: SDL starts with its text input on, which is off here until a
    // field takes the focus (else an IME would catch the game's keys).
    void Attach(SDL_Window* window);
    // Takes the event when it is the text input's; false leaves it to the window.
    bool Handle(const SDL_Event& event);
    // Before the window's events are read (SDL's events carry everything here).
    void Poll() {}

    std::string ClipboardText() override;
    void SetClipboardText(const std::string& text) override;

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnStop() override;

private:
    void PlaceCandidateWindow();

    SDL_Window* window = nullptr;
};

} // namespace tw
