#include "widgets/UI_ChoiceChip.h"

#include "engine/templates/ClassBuilder.h"

namespace tw {

void UI_ChoiceChip::BindMethods() {
    Registry::Class<UI_ChoiceChip>("UI_ChoiceChip")
        .Field("background", &UI_ChoiceChip::background)
        .Field("label", &UI_ChoiceChip::label)
        .Field("normalColor", &UI_ChoiceChip::normalColor)
        .Field("selectedColor", &UI_ChoiceChip::selectedColor)
        .Field("normalLabelColor", &UI_ChoiceChip::normalLabelColor)
        .Field("selectedLabelColor", &UI_ChoiceChip::selectedLabelColor)
        .Field("isSelected", &UI_ChoiceChip::isSelected);
}

void UI_ChoiceChip::SetSelected(bool selected) {
    isSelected = selected;
    if (Image* image = background.Get()) image->color = selected ? selectedColor : normalColor;
    if (Text* text = label.Get()) text->color = selected ? selectedLabelColor : normalLabelColor;
}

} // namespace tw
