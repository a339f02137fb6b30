#include "menus/UI_DeckPicker.h"

#include <algorithm>

#include <fmt/args.h>
#include <vector>

#include "core/GameSettings.h"
#include "engine/scene/SceneObject.h"
#include "engine/system/Log.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/ui/Text.h"
#include "localisation/LanguageController.h"
#include "menus/UI_DeckChip.h"
#include "menus/UI_DynamicPanelCreation.h"
#include "menus/UI_OurQuestionsPanelController.h"
#include "menus/UI_QuickGamePanelController.h"
#include "round/OurQuestions.h"
#include "round/QuestionDecks.h"
#include "widgets/UI_Button.h"
#include "widgets/UI_ChoiceChip.h"

namespace tw {

void UI_DeckPicker::BindMethods() {
    Registry::Class<UI_DeckPicker>("UI_DeckPicker")
        .Field("deckChipPrefab", &UI_DeckPicker::deckChipPrefab)
        .Field("ownDeckPanelPrefab", &UI_DeckPicker::ownDeckPanelPrefab)
        .Field("caption", &UI_DeckPicker::caption)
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

void UI_DeckPicker::Start() {
    Refresh();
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
    Refresh();
    if (deck->own) OpenOwnDeckEditor();
}

bool UI_DeckPicker::ChosenDeckPlayable() const {
    const QuestionDeck* deck = QuestionDecks::Find(chosenDeck);
    if (!deck || !deck->own) return true;
    const OurQuestions* ours = OurQuestions::instance();
    return ours && ours->MissingToPlay() == 0;
}

void UI_DeckPicker::Refresh() {
    if (Text* line = caption.Get()) {
        if (captionText.empty()) captionText = line->text;
        const OurQuestions* ours = OurQuestions::instance();
        const LanguageController* strings = LanguageController::instance();
        if (!ChosenDeckPlayable() && ours && strings) {
            line->text =
                strings->Format("QuickGameLobby_OursMissing", {std::to_string(ours->MissingToPlay())});
        } else {
            line->text = captionText;
        }
    }
    for (SceneObject* o = Owner()->Parent(); o; o = o->Parent())
        if (auto* lobby = o->GetComponent<UI_QuickGamePanelController>()) {
            lobby->RefreshPlay();
            break;
        }
}

void UI_DeckPicker::OpenOwnDeckEditor() {
    SceneObject* chip = nullptr;
    std::vector<UI_DeckChip*> chips;
    Owner()->GetComponentsInChildren(chips);
    for (UI_DeckChip* c : chips)
        if (c->deckId == chosenDeck) chip = c->Owner();
    SceneObject* root = chip ? ownDeckPanelPrefab.Instantiate(nullptr) : nullptr;
    auto* editor = root ? root->GetComponent<UI_OurQuestionsPanelController>() : nullptr;
    auto* panel = root ? root->GetComponent<UI_DynamicPanelCreation>() : nullptr;
    if (!editor || !panel) {
        Log::Error("[Lobby] The editor of our questions '" + ownDeckPanelPrefab.Name() +
                   "' could not be opened");
        if (root) Owner()->GetEngine().Destroy(root);
        return;
    }
    // Through a Ref: the lobby may be gone by the time the editor closes.
    editor->SetOnClosed([picker = Ref<UI_DeckPicker>(this)] {
        if (UI_DeckPicker* p = picker.Get()) p->Refresh();
    });
    panel->InitializeDynamicPanel(chip);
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
