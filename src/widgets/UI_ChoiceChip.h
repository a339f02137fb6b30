#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/system/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tw {

// One choice of a few shown side by side (a deck, a language): a rounded chip whose fill and
// label change colour when it is the chosen one. Placed beside a UI_Button on the chip's root;
// the screen that owns the choices marks the chosen chip.
class UI_ChoiceChip : public Component {
public:
    Ref<Image> background;
    Ref<Text> label;
    Color normalColor{1.f, 1.f, 1.f, 0.16f};
    Color selectedColor{1.f, 1.f, 1.f, 1.f};
    Color normalLabelColor{1.f, 1.f, 1.f, 1.f};
    Color selectedLabelColor{0x45 / 255.f, 0x27 / 255.f, 0xB0 / 255.f, 1.f};

    void SetSelected(bool selected);
    bool IsSelected() const { return isSelected; }

    static void BindMethods();

protected:
    void Awake() override { SetSelected(isSelected); }

private:
    bool isSelected = false;
};

} // namespace tw
