#pragma once

#include <string>
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/system/Math.h"
#include "engine/templates/TemplateRef.h"
#include "engine/ui/Text.h"

namespace tw {

class UI_ChoiceChip;

// The quick-game lobby's deck picker: a grid of chips, one per deck of the deck index, the
// chosen one filled. Built when created, in the index's order, as children of its own object
// (a lone chip in the last row sits in the middle). A tap on a chip chooses its deck at once:
// the choice is saved in the settings, and the next round (and every Play again of it) asks
// that deck's questions. The lobby makes the chips live and dead with its other buttons.
class UI_DeckPicker : public Component {
public:
    // The chip of one deck: a UI_Button, a UI_ChoiceChip and a UI_DeckChip on its root.
    TemplateRef deckChipPrefab;
    // The editor of the players' own deck, opened by its chip.
    TemplateRef ownDeckPanelPrefab;
    // The caption above the chips; it says how many questions the own deck still needs.
    Ref<Text> caption;
    int columns = 2;
    Vec2 chipSize{440.f, 120.f};
    Vec2 spacing{24.f, 24.f};

    // Chooses the deck of that id (ignored when it names none) and saves the choice.
    void ChooseDeck(const std::string& deckId);
    // The chips take touches or not.
    void SetInteractable(bool interactable);
    // Whether Play can start a round of the chosen deck (the players' own needs six).
    bool ChosenDeckPlayable() const;
    // Shows the caption for the chosen deck and has the lobby look at Play again.
    void Refresh();
    // Opens the own deck's editor, grown out of its chip.
    void OpenOwnDeckEditor();

    // The id of the deck shown as chosen.
    const std::string& ChosenDeck() const { return chosenDeck; }

    static void BindMethods();

protected:
    void Awake() override;
    void Start() override;

private:
    std::string chosenDeck;
    std::string captionText; // the caption as the template gave it
    void ShowChosen();
};

} // namespace tw
