#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "round/OurQuestions.h"

namespace tw {

class UI_Button;

// Opened with a shared deck's link (the browser's #deck= fragment), the game asks before it
// stores anything: "Add N questions from a shared deck?". Add merges them into the players'
// own deck (duplicates skipped, the cap kept) and says what it did; Not now stores nothing. A
// link that holds no usable deck (damaged, too long, lines the rules refuse, more than a deck
// holds) only says so. Either way the fragment then leaves the address, so that a reload does
// not ask again. The dialog waits for the consent panel to be answered, over the main menu.
class UI_SharedDeckOffer : public Component {
public:
    static constexpr float FADE_SECONDS = 0.3f;

    Ref<CanvasGroup> canvasGroup;
    Ref<Text> questionText;
    Ref<UI_Button> addButton;
    Ref<UI_Button> cancelButton;
    Ref<UI_Button> okButton;

    // The link (or fragment) to offer; read at once, asked about when the menu is free.
    void Offer(const std::string& link);

    void OnAddButtonPressed();
    void OnCancelButtonPressed();
    void OnOkButtonPressed();
    void FadingTween(float value);

    bool Shown() const { return shown; }
    // What the dialog says now.
    const std::string& Says() const { return says; }

    static void BindMethods();

protected:
    void Awake() override;
    void Update() override;

private:
    void Show(const std::string& text, bool ask);
    void Close();
    Routine DestroyAfterFade();

    std::string text; // the deck's text, when the link held a usable one
    std::string says;
    std::string pending; // what to say once shown
    bool ask = false;
    bool shown = false;
    bool closing = false;
};

} // namespace tw
