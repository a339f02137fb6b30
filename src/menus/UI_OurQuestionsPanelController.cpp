/*
 * Runs the editor for a player-made list of questions: adding, changing, deleting with one undo,
 * sharing as a link, and scrolling by drag. The deck object owns the questions and decides what it
 * accepts; after a successful change Rebuild matches the rows to it, and the rows call back with
 * their index through EditRow and DeleteRow. The editing index selects whether submitted text
 * replaces a question or is added. The buttonsLive and dragging flags together decide whether rows
 * take presses, so code that creates rows or changes either flag has to apply both.
 */
#include "menus/UI_OurQuestionsPanelController.h"

#include <algorithm>
#include <vector>

#include <fmt/args.h>

#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Tween.h"
#include "engine/system/Device.h"
#include "engine/system/Log.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/TextField.h"
#include "localisation/LanguageController.h"
#include "menus/UI_DynamicPanelCreation.h"
#include "menus/UI_OurQuestionRow.h"
#include "round/DeckLink.h"
#include "round/OurQuestions.h"
#include "widgets/GraphicsExtensions.h"
#include "widgets/UI_Button.h"

namespace tw {

namespace {

// Gives an empty string when there is no language controller, so callers can display the result
// without a check.
std::string Format(const char* section, std::initializer_list<std::string> values) {
    const LanguageController* strings = LanguageController::instance();
    return strings ? strings->Format(section, values) : std::string();
}

// Gives the string-table section for each reason to refuse a question. The switch has no default,
// so a compiler that warns about unhandled enumerators can point out a new one; the return after
// it covers values outside the list.
const char* SectionOf(OurQuestions::Refusal refusal) {
    switch (refusal) {
    case OurQuestions::Refusal::None:
        return "";
    case OurQuestions::Refusal::Empty:
        return "OurQuestions_Empty";
    case OurQuestions::Refusal::TooLong:
        return "OurQuestions_TooLong";
    case OurQuestions::Refusal::NotOneLine:
        return "OurQuestions_NotOneLine";
    case OurQuestions::Refusal::Invisible:
        return "OurQuestions_Invisible";
    case OurQuestions::Refusal::Markup:
        return "OurQuestions_Markup";
    case OurQuestions::Refusal::Duplicate:
        return "OurQuestions_Duplicate";
    case OurQuestions::Refusal::Full:
        return "OurQuestions_DeckFull";
    }
    return "";
}

} // namespace

void UI_OurQuestionsPanelController::BindMethods() {
    Registry::Class<UI_OurQuestionsPanelController>("UI_OurQuestionsPanelController")
        .Field("canvasGroup", &UI_OurQuestionsPanelController::canvasGroup)
        .Field("fadeBackground", &UI_OurQuestionsPanelController::fadeBackground)
        .Field("field", &UI_OurQuestionsPanelController::field)
        .Field("addButton", &UI_OurQuestionsPanelController::addButton)
        .Field("addLabel", &UI_OurQuestionsPanelController::addLabel)
        .Field("statusText", &UI_OurQuestionsPanelController::statusText)
        .Field("messageText", &UI_OurQuestionsPanelController::messageText)
        .Field("listViewport", &UI_OurQuestionsPanelController::listViewport)
        .Field("listContent", &UI_OurQuestionsPanelController::listContent)
        .Field("rowPrefab", &UI_OurQuestionsPanelController::rowPrefab)
        .Field("rowHeight", &UI_OurQuestionsPanelController::rowHeight)
        .Field("rowSpacing", &UI_OurQuestionsPanelController::rowSpacing)
        .Field("undoButton", &UI_OurQuestionsPanelController::undoButton)
        .Field("shareButton", &UI_OurQuestionsPanelController::shareButton)
        .Field("doneButton", &UI_OurQuestionsPanelController::doneButton)
        .Field("editing", &UI_OurQuestionsPanelController::editing)
        .Field("message", &UI_OurQuestionsPanelController::message)
        .Handler("OnAddButtonPressed", &UI_OurQuestionsPanelController::OnAddButtonPressed)
        .Handler("OnFieldRefused", &UI_OurQuestionsPanelController::OnFieldRefused)
        .Handler("OnUndoButtonPressed", &UI_OurQuestionsPanelController::OnUndoButtonPressed)
        .Handler("OnShareButtonPressed", &UI_OurQuestionsPanelController::OnShareButtonPressed)
        .Handler("OnDoneButtonPressed", &UI_OurQuestionsPanelController::OnDoneButtonPressed)
        .Handler("FadeIn", &UI_OurQuestionsPanelController::FadeIn);
}

// Only the backdrop fades in from here; the contents wait for the panel to finish extending. The
// buttons are turned off before Rebuild, so the first rows are created dead as well.
void UI_OurQuestionsPanelController::Awake() {
    if (CanvasGroup* g = canvasGroup.Get()) g->alpha = 0.f;
    BackgroundFadingTween(0.f);
    Tween::Value(this, 0.f, 1.f, BACKGROUND_FADE_SECONDS)
        .OnUpdate(&UI_OurQuestionsPanelController::BackgroundFadingTween);
    // Nothing has been deleted yet, so the undo button stays hidden until DeleteRow shows it.
    if (UI_Button* undo = undoButton.Get()) undo->Owner()->SetActive(false);
    if (Text* label = addLabel.Get()) label->text = Label("OurQuestions_Add");
    SetButtonsInteraction(false);
    Rebuild();
}

// Registered while enabled and removed in OnDisable with the same object and method. FadeIn, and
// through it the live buttons, depends on this event.
void UI_OurQuestionsPanelController::OnEnable() {
    if (UI_DynamicPanelCreation* panel = Panel())
        panel->OnPanelExtendingCompleted.AddListener(this, &UI_OurQuestionsPanelController::FadeIn, "FadeIn");
}

void UI_OurQuestionsPanelController::OnDisable() {
    if (UI_DynamicPanelCreation* panel = Panel())
        panel->OnPanelExtendingCompleted.RemoveListener(this, &UI_OurQuestionsPanelController::FadeIn);
}

UI_DynamicPanelCreation* UI_OurQuestionsPanelController::Panel() const {
    return Owner()->GetComponent<UI_DynamicPanelCreation>();
}

std::string UI_OurQuestionsPanelController::Label(const char* section) const {
    const LanguageController* strings = LanguageController::instance();
    return strings ? strings->GetStringWithSpaces(section) : std::string();
}

void UI_OurQuestionsPanelController::SetButtonsInteraction(bool interactable) {
    // Remembered because rows can be created later: Rebuild gives new rows this state, and Update,
    // EditRow and DeleteRow refuse to act while it is false.
    buttonsLive = interactable;
    for (const Ref<UI_Button>& button : {addButton, undoButton, shareButton, doneButton})
        if (UI_Button* b = button.Get()) b->isInteractable = interactable;
    // The row buttons are found through the list's children, since they come and go with the deck.
    // A drag keeps them dead even when the rest of the panel is live.
    if (SceneObject* content = listContent.Get()) {
        std::vector<UI_Button*> rows;
        content->GetComponentsInChildren(rows);
        for (UI_Button* b : rows)
            b->isInteractable = interactable && !dragging;
    }
    // The text field has no interactable flag here, so it is closed to presses through its raycast
    // target. If it holds the focus it must also lose it, or typing could go on while the panel
    // closes.
    if (TextField* f = field.Get()) {
        f->raycastTarget = interactable;
        if (!interactable && f->IsFocused()) f->Blur();
    }
}

void UI_OurQuestionsPanelController::FadeIn() {
    Tween::Value(this, 0.f, 1.f, FADE_IN_SECONDS)
        .OnUpdate(&UI_OurQuestionsPanelController::FadingTween)
        .OnComplete(&UI_OurQuestionsPanelController::OnFadeInCompleted);
}

void UI_OurQuestionsPanelController::OnFadeInCompleted() {
    const UI_DynamicPanelCreation* panel = Panel();
    // A panel that has already been compacted must not get live buttons from a fade-in that ends
    // late.
    if (panel && panel->HasCompacted()) return;
    SetButtonsInteraction(true);
}

void UI_OurQuestionsPanelController::FadingTween(float value) {
    if (CanvasGroup* g = canvasGroup.Get()) g->alpha = value;
}

void UI_OurQuestionsPanelController::BackgroundFadingTween(float value) {
    if (Image* backdrop = fadeBackground.Get())
        GraphicsExtensions::SetAlpha(backdrop, maxFadeBackgroundAlpha * value);
}

// The text is also kept in the message field, so the current message is known even in a layout
// without a message line.
void UI_OurQuestionsPanelController::Say(const std::string& text) {
    message = text;
    if (Text* line = messageText.Get()) line->text = text;
}

// The cases are tested in order: first how many questions are still missing before the deck can be
// played, then whether it is full, and otherwise the plain count. Without a deck the line is
// emptied.
void UI_OurQuestionsPanelController::ShowStatus() {
    const OurQuestions* deck = OurQuestions::instance();
    std::string status;
    if (deck) {
        if (deck->MissingToPlay() > 0)
            status = Format("OurQuestions_Missing", {std::to_string(deck->MissingToPlay())});
        else if (deck->Count() >= OurQuestions::MAX_QUESTIONS)
            status = Label("OurQuestions_Full");
        else
            status = Format("OurQuestions_Count", {std::to_string(deck->Count())});
    }
    if (Text* line = statusText.Get()) line->text = status;
}

// The rows again, from the deck as it is now; the scroll kept as far as it still fits. Rows
// already there are reused (a row destroyed now would still be hit this frame), extra ones go.
void UI_OurQuestionsPanelController::Rebuild() {
    SceneObject* content = listContent.Get();
    const OurQuestions* deck = OurQuestions::instance();
    if (!content || !deck) return;
    std::vector<UI_OurQuestionRow*> rows;
    for (std::size_t i = 0; i < content->ChildCount(); ++i) {
        SceneObject* child = content->Child(i);
        // A row marked for destruction can still be among the children. Reusing it would give a
        // question to an object about to disappear.
        if (child->IsDestroying()) continue;
        if (auto* row = child->GetComponent<UI_OurQuestionRow>()) rows.push_back(row);
    }
    const std::vector<std::string>& questions = deck->Questions();
    Engine& engine = Owner()->GetEngine();
    // Surplus rows go from the end, whichever question was deleted, because the texts are dealt
    // out again below. With five rows and three questions, rows 3 and 4 are destroyed and the
    // resize drops their pointers before the layout loop.
    for (std::size_t i = questions.size(); i < rows.size(); ++i)
        engine.Destroy(rows[i]->Owner());
    rows.resize(std::min(rows.size(), questions.size()));
    while (rows.size() < questions.size()) {
        SceneObject* row = rowPrefab.Instantiate(content);
        auto* item = row ? row->GetComponent<UI_OurQuestionRow>() : nullptr;
        if (!item) break; // logged by the loader
        rows.push_back(item);
    }
    // Counts the rows that exist, not the questions: if the row template failed above, the content
    // height and the scroll range still match what is on screen.
    rowCount = rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SceneObject* row = rows[i]->Owner();
        row->SetName("Row_" + std::to_string(i + 1));
        RectTransform& rect = row->Rect();
        // The row is stretched across the content's width and hangs from its top edge, so a width
        // delta of 0 means the full width and y runs downwards as a negative number. With a height
        // of 100 and a spacing of 10, the third row (i = 2) sits at -220.
        rect.anchorMin = {0.f, 1.f};
        rect.anchorMax = {1.f, 1.f};
        rect.pivot = {0.5f, 1.f};
        rect.sizeDelta = {0.f, rowHeight};
        rect.anchoredPosition = {0.f, -static_cast<float>(i) * (rowHeight + rowSpacing)};
        rows[i]->Show(i, questions[i]);
        // A new row comes with its template's own button state, so each row is given the panel's
        // present one.
        std::vector<UI_Button*> buttons;
        row->GetComponentsInChildren(buttons);
        for (UI_Button* b : buttons)
            b->isInteractable = buttonsLive && !dragging;
    }
    // The content is as tall as its rows, from the top of the list down.
    content->Rect().sizeDelta.y =
        std::max(0.f, static_cast<float>(rowCount) * (rowHeight + rowSpacing) - rowSpacing);
    // Clamps the old offset to the new height. After a deletion near the end, the list moves back
    // just far enough to leave no gap below the last row.
    ScrollTo(scroll);
    ShowStatus();
}

// The last row has no spacing after it, hence the subtraction. Five rows of 100 with a spacing of
// 10 make 540; a viewport of 400 leaves 140 to scroll. The lower limit of 0 covers a list shorter
// than the viewport and an empty one, whose height comes out negative. It depends on rowCount, so
// it is right only after Rebuild.
float UI_OurQuestionsPanelController::MaxScroll() const {
    const SceneObject* viewport = listViewport.Get();
    const float height = static_cast<float>(rowCount) * (rowHeight + rowSpacing) - rowSpacing;
    const float visible = viewport ? viewport->Rect().sizeDelta.y : 0.f;
    return std::max(0.f, height - visible);
}

void UI_OurQuestionsPanelController::ScrollTo(float offset) {
    scroll = std::clamp(offset, 0.f, MaxScroll());
    if (SceneObject* content = listContent.Get()) content->Rect().anchoredPosition.y = scroll;
}

// A finger (or the mouse) held down over the list and moved scrolls it; once it has moved
// further than a tap would, the rows stop taking the press, so that lifting it presses none.
void UI_OurQuestionsPanelController::Update() {
    const Input* input = Input::Current();
    const SceneObject* viewport = listViewport.Get();
    if (!input || !viewport || !buttonsLive) return;
    const Rect area = ScreenRect(viewport);
    // The pointer moves in screen pixels but the scroll is in layout units, so movement is scaled
    // by the ratio of the viewport's two heights: 400 units shown over 800 pixels give 0.5 units
    // per pixel. An area without height falls back to 1 instead of dividing by zero.
    const float unitsPerPixel = area.height > 0.f ? viewport->Rect().sizeDelta.y / area.height : 1.f;
    const Vec2 at = input->PointerPosition();
    if (!input->IsPointerHeld()) {
        if (dragging) {
            // Must be cleared before the call below, which reads it to decide whether the rows
            // come back to life.
            dragging = false;
            SetButtonsInteraction(true);
        }
        tracking = false;
        return;
    }
    if (!tracking) {
        // While the pointer is held outside the list this test is repeated every frame and the
        // start values are taken afresh, so a pointer that slides in starts its drag from the
        // point of entry, without a jump.
        tracking = at.x >= area.x && at.x <= area.XMax() && at.y >= area.y && at.y <= area.YMax();
        dragStartY = at.y;
        dragStartScroll = scroll;
        return;
    }
    // Measured from the start of the press, not from the last frame, so the list stays tied to the
    // finger: after pulling past an end, the list moves again only when the finger has come back
    // by the same distance.
    const float moved = (at.y - dragStartY) * unitsPerPixel;
    if (!dragging && std::abs(moved) > DRAG_THRESHOLD) {
        dragging = true;
        SetButtonsInteraction(true); // the rows go dead while dragging
    }
    if (dragging) ScrollTo(dragStartScroll - moved);
}

void UI_OurQuestionsPanelController::OnAddButtonPressed() {
    if (TextField* f = field.Get()) SubmitText(f->Text());
}

void UI_OurQuestionsPanelController::OnFieldRefused() {
    const TextField* f = field.Get();
    if (!f) return;
    // Any refusal by the field other than excess length is reported as a character that cannot be
    // shown.
    Say(Label(f->lastRefusalKind == TextField::Refusal::TooLong ? "OurQuestions_TooLong"
                                                                : "OurQuestions_NoGlyph"));
}

void UI_OurQuestionsPanelController::SubmitText(const std::string& text) {
    OurQuestions* deck = OurQuestions::instance();
    if (!deck) return;
    // Taken before editing is reset below, because the scroll at the end still needs to know which
    // kind of change this was.
    const bool changing = editing >= 0;
    const OurQuestions::Change change =
        changing ? deck->Replace(static_cast<std::size_t>(editing), text) : deck->Add(text);
    // On a refusal the field keeps its text and the editing state stays, so the player can correct
    // the question and submit it again. For a duplicate, the message names the matching question
    // counted from 1: index 4 is shown as 5.
    if (!change.ok()) {
        Say(change.refusal == OurQuestions::Refusal::Duplicate
                ? Format("OurQuestions_Duplicate", {std::to_string(change.index + 1)})
                : Label(SectionOf(change.refusal)));
        return;
    }
    editing = -1;
    if (Text* label = addLabel.Get()) label->text = Label("OurQuestions_Add");
    if (TextField* f = field.Get()) f->SetText({});
    // A failed save does not take the change back: the question stays in the deck for now and the
    // message says it was not saved. On success the empty string clears the earlier message.
    Say(deck->LastSaveError().empty() ? std::string() : Label("OurQuestions_NotSaved"));
    // Has to come before the scroll below, since the end of the list is worked out from the new
    // row count.
    Rebuild();
    // The new question in view: a new one at the end of the list.
    if (!changing) ScrollTo(MaxScroll());
}

// Only prepares the change: the question is copied into the field and the deck is untouched until
// SubmitText. The bounds check also covers a press from a row whose question is already gone.
void UI_OurQuestionsPanelController::EditRow(std::size_t index) {
    const OurQuestions* deck = OurQuestions::instance();
    if (!deck || index >= deck->Count() || !buttonsLive) return;
    editing = static_cast<int>(index);
    if (Text* label = addLabel.Get()) label->text = Label("OurQuestions_Save");
    if (TextField* f = field.Get()) {
        f->SetText(deck->Questions()[index]);
        f->Focus();
    }
    Say(Format("OurQuestions_Editing", {std::to_string(index + 1)}));
}

void UI_OurQuestionsPanelController::DeleteRow(std::size_t index) {
    OurQuestions* deck = OurQuestions::instance();
    if (!deck || index >= deck->Count() || !buttonsLive) return;
    // There is a single undo slot, so a second deletion overwrites the first, which can then no
    // longer be brought back.
    undoText = deck->Remove(index);
    undoIndex = index;
    // The deletion shifts the later questions down by one. If the deleted question was being
    // edited, the edit is dropped; if an earlier one was deleted, the index follows: editing 5 and
    // deleting 2 leaves 4. Otherwise submitting would replace the wrong question.
    if (editing == static_cast<int>(index)) {
        editing = -1;
        if (Text* label = addLabel.Get()) label->text = Label("OurQuestions_Add");
        if (TextField* f = field.Get()) f->SetText({});
    } else if (editing > static_cast<int>(index)) {
        --editing;
    }
    Say(Format("OurQuestions_Deleted", {undoText}));
    if (UI_Button* undo = undoButton.Get()) {
        undo->Owner()->SetActive(true);
        undo->isInteractable = buttonsLive;
    }
    // Each deletion starts its own timer and none is cancelled; the raised generation makes the
    // older ones harmless.
    StartRoutine(HideUndoLater(++undoGeneration));
    Rebuild();
}

Routine UI_OurQuestionsPanelController::HideUndoLater(int generation) {
    co_await WaitForSeconds(UNDO_SECONDS);
    // A deletion or an undo since this timer started has changed the generation. After two quick
    // deletions, timer 1 wakes, sees generation 2 and leaves, so the second deletion keeps its
    // full time.
    if (generation != undoGeneration) co_return;
    undoText.clear();
    if (UI_Button* undo = undoButton.Get()) undo->Owner()->SetActive(false);
}

// The kept text doubles as the sign that there is something to undo; an empty one means the time
// ran out or the undo was already used.
void UI_OurQuestionsPanelController::OnUndoButtonPressed() {
    OurQuestions* deck = OurQuestions::instance();
    if (!deck || undoText.empty()) return;
    const OurQuestions::Change change = deck->Insert(undoIndex, undoText);
    // Cleared whether or not the deck took the question back, so each deletion can be undone at
    // most once. The insertion above must come first, as it uses this text. Raising the generation
    // retires the timer still waiting.
    undoText.clear();
    ++undoGeneration;
    if (UI_Button* undo = undoButton.Get()) undo->Owner()->SetActive(false);
    Say(change.ok() ? std::string() : Label(SectionOf(change.refusal)));
    Rebuild();
}

void UI_OurQuestionsPanelController::OnShareButtonPressed() {
    const OurQuestions* deck = OurQuestions::instance();
    Device* device = Device::Current();
    if (!deck || !device) return;
    // An empty deck gets a message instead of a link.
    if (deck->Count() == 0) {
        Say(Label("OurQuestions_NothingToShare"));
        return;
    }
    const std::string link = DeckLink::Url(device->ShareBaseUrl(), deck->Questions());
    // The confirmation appears only when the device reports the share as done; otherwise the
    // message line is cleared.
    Say(device->ShareLink(link) ? Label("OurQuestions_LinkShared") : std::string());
    Log::Info("[Our questions] Shared a link of " + std::to_string(deck->Count()) + " questions");
}

void UI_OurQuestionsPanelController::OnDoneButtonPressed() {
    UI_DynamicPanelCreation* panel = Panel();
    // If the panel refuses to compact, the editor stays open and live, and onClosed is not called.
    if (!panel || !panel->CompactPanelBackToOrigin()) return;
    SetButtonsInteraction(false);
    Tween::Value(this, 1.f, 0.f, FADE_OUT_SECONDS).OnUpdate(&UI_OurQuestionsPanelController::FadingTween);
    Tween::Value(this, 1.f, 0.f, BACKGROUND_FADE_SECONDS)
        .OnUpdate(&UI_OurQuestionsPanelController::BackgroundFadingTween);
    // Called as the closing begins, right after the fades are started and not when they end, so
    // the listener must not expect the panel to be gone already.
    if (onClosed) onClosed();
}

} // namespace tw
