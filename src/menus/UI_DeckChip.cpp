#include "menus/UI_DeckChip.h"

#include "engine/scene/SceneObject.h"
#include "engine/templates/ClassBuilder.h"
#include "menus/UI_DeckPicker.h"

namespace tw {

void UI_DeckChip::BindMethods() {
    Registry::Class<UI_DeckChip>("UI_DeckChip")
        .Field("deckId", &UI_DeckChip::deckId)
        .Handler("OnDeckChipPressed", &UI_DeckChip::OnDeckChipPressed);
}

void UI_DeckChip::OnDeckChipPressed() {
    for (SceneObject* o = Owner()->Parent(); o; o = o->Parent())
        if (auto* picker = o->GetComponent<UI_DeckPicker>()) {
            picker->ChooseDeck(deckId);
            return;
        }
}

} // namespace tw
