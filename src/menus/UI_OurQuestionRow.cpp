/*
 * Connects one row of the question list to the editor that owns it: the row keeps its position in
 * the deck and passes that position on when it is pressed.
 */
#include "menus/UI_OurQuestionRow.h"

#include "engine/scene/SceneObject.h"
#include "engine/templates/ClassBuilder.h"
#include "menus/UI_OurQuestionsPanelController.h"

namespace tw {

namespace {

// Starts at the object itself and climbs through its parents, so the nearest editor wins; with
// none, a press does nothing.
UI_OurQuestionsPanelController* EditorAbove(const SceneObject* o) {
    for (; o; o = o->Parent())
        if (auto* editor = o->GetComponent<UI_OurQuestionsPanelController>()) return editor;
    return nullptr;
}

} // namespace

void UI_OurQuestionRow::BindMethods() {
    Registry::Class<UI_OurQuestionRow>("UI_OurQuestionRow")
        .Field("label", &UI_OurQuestionRow::label)
        .Handler("OnRowPressed", &UI_OurQuestionRow::OnRowPressed)
        .Handler("OnDeletePressed", &UI_OurQuestionRow::OnDeletePressed);
}

// Rows are reused, so the index must be set together with the text.
void UI_OurQuestionRow::Show(std::size_t rowIndex, const std::string& question) {
    index = rowIndex;
    if (Text* t = label.Get()) t->text = question;
}

void UI_OurQuestionRow::OnRowPressed() {
    if (auto* editor = EditorAbove(Owner())) editor->EditRow(index);
}

void UI_OurQuestionRow::OnDeletePressed() {
    if (auto* editor = EditorAbove(Owner())) editor->DeleteRow(index);
}

} // namespace tw
