#pragma once

#include <string>

#include "engine/scene/Component.h"

namespace tw {

// On a deck chip's root: which deck the chip stands for. Its button's press asks the picker
// above it to choose that deck.
class UI_DeckChip : public Component {
public:
    std::string deckId;

    void OnDeckChipPressed();

    static void BindMethods();
};

} // namespace tw
