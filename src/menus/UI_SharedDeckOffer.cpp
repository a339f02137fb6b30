/*
 * Turns a shared deck's link into a dialog that either asks to add the questions or only reports
 * why it cannot. Offer decodes the link and plans the merge without storing anything, leaving a
 * finished message that Update shows when the screen is free. Add performs the merge and turns the
 * same dialog into a report with OK; Not now and OK both close it. The dialog serves once: after
 * its closing fade it destroys its own object.
 */
#include "menus/UI_SharedDeckOffer.h"

#include <fmt/args.h>

#include "engine/scene/Engine.h"
#include "engine/scene/Tween.h"
#include "engine/system/Device.h"
#include "engine/system/Log.h"
#include "engine/templates/ClassBuilder.h"
#include "localisation/LanguageController.h"
#include "round/DeckLink.h"
#include "widgets/UI_Button.h"

namespace tw {

namespace {

// Without a LanguageController the result is empty, and Update shows nothing while the pending
// message is empty.
std::string Say(const char* section, std::initializer_list<std::string> values = {}) {
    const LanguageController* strings = LanguageController::instance();
    return strings ? strings->Format(section, values) : std::string();
}

} // namespace

void UI_SharedDeckOffer::BindMethods() {
    Registry::Class<UI_SharedDeckOffer>("UI_SharedDeckOffer")
        .Field("canvasGroup", &UI_SharedDeckOffer::canvasGroup)
        .Field("questionText", &UI_SharedDeckOffer::questionText)
        .Field("addButton", &UI_SharedDeckOffer::addButton)
        .Field("cancelButton", &UI_SharedDeckOffer::cancelButton)
        .Field("okButton", &UI_SharedDeckOffer::okButton)
        .Field("says", &UI_SharedDeckOffer::says)
        .Handler("OnAddButtonPressed", &UI_SharedDeckOffer::OnAddButtonPressed)
        .Handler("OnCancelButtonPressed", &UI_SharedDeckOffer::OnCancelButtonPressed)
        .Handler("OnOkButtonPressed", &UI_SharedDeckOffer::OnOkButtonPressed);
}

// Invisible buttons must not react, so they stay dead until Show.
void UI_SharedDeckOffer::Awake() {
    FadingTween(0.f);
    for (const Ref<UI_Button>& b : {addButton, cancelButton, okButton})
        if (UI_Button* button = b.Get()) button->isInteractable = false;
    Owner()->SetActive(false); // until there is something to offer
}

// Each outcome sets the message and whether to ask. The deck's text is kept only in the asking
// case, so a non-empty text means there is something to add.
void UI_SharedDeckOffer::Offer(const std::string& link) {
    const DeckLink::Decoded decoded = DeckLink::Decode(link);
    text.clear();
    if (!decoded.text) {
        Log::Warning("[Shared deck] " + decoded.error);
        pending = Say("SharedDeck_Damaged");
        ask = false;
    } else {
        const OurQuestions* deck = OurQuestions::instance();
        const OurQuestions::Merge plan = deck ? deck->PlanMerge(*decoded.text) : OurQuestions::Merge{};
        if (plan.refusedWhole()) {
            Log::Warning("[Shared deck] " + OurQuestions::Describe(plan));
            // The "too many" message needs both a Full refusal and no particular line blamed
            // (refusedLine 0); other whole refusals get the general one.
            pending = Say(plan.refusal == OurQuestions::Refusal::Full && plan.refusedLine == 0
                              ? "SharedDeck_TooMany"
                              : "SharedDeck_Refused");
            ask = false;
        } else if (plan.lines == 0) {
            pending = Say("SharedDeck_Damaged");
            ask = false;
        } else {
            text = *decoded.text;
            pending = Say("SharedDeck_Question", {std::to_string(plan.lines)});
            ask = true;
        }
    }
    Owner()->SetActive(true);
}

// Shown once nothing else asks the player first: the consent panel, or a screen over the menu.
void UI_SharedDeckOffer::Update() {
    // Once shown is set this returns early, so the dialog opens a single time; until then the test
    // is repeated at each update.
    if (shown || closing || pending.empty()) return;
    Engine& engine = Owner()->GetEngine();
    if (engine.FindObject("RODO_Info")) return;
    Show(pending, ask);
}

// Asking shows Add and Not now, reporting shows OK alone. All three buttons are made live,
// including hidden ones, so OnAddButtonPressed can later swap in OK just by activating its object.
void UI_SharedDeckOffer::Show(const std::string& message, bool asking) {
    shown = true;
    says = message;
    if (Text* t = questionText.Get()) t->text = message;
    if (UI_Button* b = addButton.Get()) b->Owner()->SetActive(asking);
    if (UI_Button* b = cancelButton.Get()) b->Owner()->SetActive(asking);
    if (UI_Button* b = okButton.Get()) b->Owner()->SetActive(!asking);
    for (const Ref<UI_Button>& b : {addButton, cancelButton, okButton})
        if (UI_Button* button = b.Get()) button->isInteractable = true;
    Tween::Value(this, 0.f, 1.f, FADE_SECONDS).OnUpdate(&UI_SharedDeckOffer::FadingTween);
}

void UI_SharedDeckOffer::FadingTween(float value) {
    if (CanvasGroup* g = canvasGroup.Get()) g->alpha = value;
}

void UI_SharedDeckOffer::OnAddButtonPressed() {
    OurQuestions* deck = OurQuestions::instance();
    if (!deck || text.empty()) return;
    const OurQuestions::Merge merge = deck->MergeText(text);
    // Emptied right after the merge, so a second press returns at the check above instead of
    // merging again.
    text.clear();
    Log::Info("[Shared deck] " + OurQuestions::Describe(merge));
    // Forgotten as soon as the merge is done, not at OK, so a reload while the result is being
    // read does not offer the deck again.
    if (Device* device = Device::Current()) device->ForgetSharedDeck();
    // The deck can still refuse at this point, so the report follows the real merge, not the plan:
    // 3 added and 2 duplicates pass "3" and "2" to the text.
    says = merge.refusedWhole()
               ? Say("SharedDeck_Refused")
               : Say("SharedDeck_Added", {std::to_string(merge.added), std::to_string(merge.duplicates)});
    if (Text* t = questionText.Get()) t->text = says;
    if (UI_Button* b = addButton.Get()) b->Owner()->SetActive(false);
    if (UI_Button* b = cancelButton.Get()) b->Owner()->SetActive(false);
    if (UI_Button* b = okButton.Get()) b->Owner()->SetActive(true);
}

void UI_SharedDeckOffer::OnCancelButtonPressed() {
    text.clear();
    Close();
}

void UI_SharedDeckOffer::OnOkButtonPressed() {
    Close();
}

// The closing flag lets only the first press through; a second during the fade would start another
// tween and another destroy routine. It also keeps Update from showing the dialog again.
void UI_SharedDeckOffer::Close() {
    if (closing) return;
    closing = true;
    if (Device* device = Device::Current()) device->ForgetSharedDeck();
    for (const Ref<UI_Button>& b : {addButton, cancelButton, okButton})
        if (UI_Button* button = b.Get()) button->isInteractable = false;
    Tween::Value(this, 1.f, 0.f, FADE_SECONDS).OnUpdate(&UI_SharedDeckOffer::FadingTween);
    StartRoutine(DestroyAfterFade());
}

// Waits as long as the fade-out lasts, so the object is not removed while still visible.
Routine UI_SharedDeckOffer::DestroyAfterFade() {
    co_await WaitForSeconds(FADE_SECONDS);
    Owner()->GetEngine().Destroy(Owner());
}

} // namespace tw
