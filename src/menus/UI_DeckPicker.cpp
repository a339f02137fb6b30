#include "menus/UI_DeckPicker.h"

#include <algorithm>
#include <vector>

#include "core/GameSettings.h"
#include "engine/scene/SceneObject.h"
#include "engine/system/Log.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/ui/Text.h"
#include "localisation/LanguageController.h"
#include "menus/UI_DeckChip.h"
#include "round/QuestionDecks.h"
#include "widgets/UI_Button.h"
#include "widgets/UI_ChoiceChip.h"

namespace tw {

void UI_DeckPicker::BindMethods() {
    Registry::Class<UI_DeckPicker>("UI_DeckPicker")
        .Field("deckChipPrefab", &UI_DeckPicker::deckChipPrefab)
        .Field("columns", &UI_DeckPicker::columns)
        .Field("chipSize", &UI_DeckPicker::chipSize)
        .Field("spacing", &UI_DeckPicker::spacing)
        .Field("chosenDeck", &UI_DeckPicker::chosenDeck)
        .Handler("ChooseDeck", &UI_DeckPicker::ChooseDeck);
}

void UI_DeckPicker::Awake() {
    std::string error;
    const std::vector<QuestionDeck>& decks = QuestionDecks::All(&error);
    if (decks.empty()) {
        Log::Error("[Lobby] No decks to choose from: " + error);
        return;
    }
    if (const QuestionDeck* chosen = QuestionDecks::Chosen()) chosenDeck = chosen->id;
    const LanguageController* strings = LanguageController::instance();
    const int perRow = std::max(columns, 1);
    const int count = static_cast<int>(decks.size());
    const int rows = (count + perRow - 1) / perRow;
    const float pitchX = chipSize.x + spacing.x;
    const float pitchY = chipSize.y + spacing.y;
    for (int i = 0; i < count; ++i) {
        SceneObject* chip = deckChipPrefab.Instantiate(Owner());
        if (!chip) return; // logged by the loader
        const QuestionDeck& deck = decks[static_cast<std::size_t>(i)];
        chip->SetName("Deck_" + deck.id);
        const int row = i / perRow;
        const int inRow = std::min(perRow, count - row * perRow);
        const int column = i % perRow;
        RectTransform& rect = chip->Rect();
        rect.anchorMin = rect.anchorMax = rect.pivot = {0.5f, 0.5f};
        rect.sizeDelta = chipSize;
        rect.anchoredPosition = {(static_cast<float>(column) - static_cast<float>(inRow - 1) / 2.f) * pitchX,
                                 (static_cast<float>(rows - 1) / 2.f - static_cast<float>(row)) * pitchY};
        if (auto* marker = chip->GetComponent<UI_DeckChip>()) marker->deckId = deck.id;
        if (Text* label = chip->GetComponentInChildren<Text>())
            label->text = strings ? strings->GetStringWithSpaces(deck.nameSection) : deck.id;
    }
    ShowChosen();
}

void UI_DeckPicker::ChooseDeck(const std::string& deckId) {
    const QuestionDeck* deck = QuestionDecks::Find(deckId);
    if (!deck || deck->id != deckId) {
        Log::Warning("[Lobby] No deck '" + deckId + "' to choose");
        return;
    }
    chosenDeck = deckId;
    ShowChosen();
    if (GameSettings* settings = GameSettings::instance()) {
        settings->deck = deckId;
        settings->Save();
    }
    Log::Info("[Lobby] Deck " + deckId + " chosen");
}

void UI_DeckPicker::SetInteractable(bool interactable) {
    std::vector<UI_Button*> buttons;
    Owner()->GetComponentsInChildren(buttons);
    for (UI_Button* button : buttons)
        button->isInteractable = interactable;
}

void UI_DeckPicker::ShowChosen() {
    std::vector<UI_DeckChip*> chips;
    Owner()->GetComponentsInChildren(chips);
    for (UI_DeckChip* chip : chips)
        if (auto* look = chip->Owner()->GetComponent<UI_ChoiceChip>())
            look->SetSelected(chip->deckId == chosenDeck);
}

} // namespace tw
