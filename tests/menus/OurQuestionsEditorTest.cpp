// The players' own deck in the game: its chip opens the editor, which adds, changes, deletes
// (with an undo) and scrolls; Play waits for six questions; a round of it asks six of them;
// and a shared deck's link is asked about before anything is stored.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "MenusFixture.h"
#include "engine/ui/TextField.h"
#include "menus/UI_DeckPicker.h"
#include "menus/UI_OurQuestionRow.h"
#include "menus/UI_OurQuestionsPanelController.h"
#include "menus/UI_QuickGamePanelController.h"
#include "menus/UI_SharedDeckOffer.h"
#include "round/DeckLink.h"
#include "round/OurQuestions.h"
#include "round/QuickGameController.h"

namespace tw::test {
namespace {

constexpr double SHOWN = 1.1 + 1.0 / 60;

class OurQuestionsEditor : public MenusFixture {
protected:
    UI_OurQuestionsPanelController* OpenEditor() {
        SavePlayer(false, 1, true);
        BuildGame();
        ButtonAt("MainMenu/QuickGameButton")->OnButtonPressed.Invoke();
        RunFor(SHOWN);
        Press("QuickGamePanel/Panel/DeckPicker/Deck_Ours");
        RunFor(SHOWN);
        SceneObject* panel = Object("OurQuestionsPanel");
        return panel ? panel->GetComponent<UI_OurQuestionsPanelController>() : nullptr;
    }
    OurQuestions& Deck() const { return *OurQuestions::instance(); }
    std::string Caption() const {
        return Object("QuickGamePanel/Panel/DeckPicker/Caption")->GetComponent<Text>()->text;
    }
    bool PlayLive() const { return ButtonAt("QuickGamePanel/Panel/PlayButton")->isInteractable; }
    UI_OurQuestionRow* Row(int n) const {
        SceneObject* row = Object("OurQuestionsPanel/Panel/Contents/List/Content/Row_" + std::to_string(n));
        return row ? row->GetComponent<UI_OurQuestionRow>() : nullptr;
    }
};

// Below six questions Play stays dead and both the lobby and the editor say how many more a
// round needs; the sixth, typed in the field, makes Play live once the editor is done, and
// the round asks the six.
TEST_F(OurQuestionsEditor, PlayWaitsForSixAndARoundAsksThem) {
    UI_OurQuestionsPanelController* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Caption(), "Our questions: add 6 more to play");
    EXPECT_FALSE(PlayLive());
    const std::vector<std::string> ours = {"Aunt Basia's favourite colour", "Our dog's silliest trick",
                                           "Where Dad hides the sweets", "Grandma's best dish",
                                           "The worst holiday we had"};
    for (const std::string& q : ours)
        editor->SubmitText(q);
    EXPECT_EQ(editor->RowCount(), 5u);
    EXPECT_EQ(Object("OurQuestionsPanel/Panel/Contents/Status")->GetComponent<Text>()->text,
              "Add 1 more to play");
    TextField* field = editor->field.Get();
    ASSERT_NE(field, nullptr);
    field->SetText("Mum's ringtone");
    Press("OurQuestionsPanel/Panel/Contents/AddButton");
    EXPECT_EQ(field->Text(), "");
    EXPECT_EQ(Deck().Count(), 6u);
    EXPECT_EQ(files::ReadWhole(folder / "ourQuestions.txt").value_or("").size() > 0, true);

    Press("OurQuestionsPanel/Panel/Contents/DoneButton");
    RunFor(1.0);
    EXPECT_EQ(Object("OurQuestionsPanel"), nullptr);
    EXPECT_EQ(Caption(), "Choose your questions");
    EXPECT_TRUE(PlayLive());

    Press("QuickGamePanel/Panel/PlayButton");
    QuickGameController* round = Find<QuickGameController>();
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->deck, "Ours");
    std::set<std::string> asked;
    for (int i = 0; i < 6; ++i) {
        asked.insert(round->currentQuestion);
        round->JinxAnswerButtonPressed();
        RunFor(1.0);
    }
    EXPECT_EQ(asked, std::set<std::string>(Deck().Questions().begin(), Deck().Questions().end()));
}

// A tapped row goes into the field to be changed; a delete can be undone, in place; what the
// deck refuses is said on the message line.
TEST_F(OurQuestionsEditor, ChangesDeletesWithUndoAndSaysWhatItRefuses) {
    UI_OurQuestionsPanelController* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    for (const char* q : {"One thing", "Two things", "Three things"})
        editor->SubmitText(q);
    engine->Frame(FRAME); // new rows take touches once they have been laid out
    Press("OurQuestionsPanel/Panel/Contents/List/Content/Row_2");
    EXPECT_EQ(editor->EditingIndex(), 1);
    EXPECT_EQ(editor->field->Text(), "Two things");
    EXPECT_EQ(editor->addLabel->text, "Save");
    editor->SubmitText("one THING!");
    EXPECT_EQ(editor->Message(), "Already in the deck: question 1");
    editor->SubmitText("Two other things");
    EXPECT_EQ(Deck().Questions(),
              (std::vector<std::string>{"One thing", "Two other things", "Three things"}));
    EXPECT_EQ(editor->EditingIndex(), -1);

    engine->Frame(FRAME);
    Press("OurQuestionsPanel/Panel/Contents/List/Content/Row_1/DeleteButton");
    EXPECT_EQ(Deck().Questions(), (std::vector<std::string>{"Two other things", "Three things"}));
    EXPECT_EQ(editor->Message(), "Deleted: One thing");
    ASSERT_TRUE(editor->undoButton->Owner()->ActiveSelf());
    Press("OurQuestionsPanel/Panel/Contents/UndoButton");
    EXPECT_EQ(Deck().Questions(),
              (std::vector<std::string>{"One thing", "Two other things", "Three things"}));
    EXPECT_FALSE(editor->undoButton->Owner()->ActiveSelf());

    // Undo goes after a while.
    engine->Frame(FRAME);
    Press("OurQuestionsPanel/Panel/Contents/List/Content/Row_3/DeleteButton");
    RunFor(UI_OurQuestionsPanelController::UNDO_SECONDS + 0.1);
    EXPECT_FALSE(editor->undoButton->Owner()->ActiveSelf());

    for (const auto& [text, said] : std::vector<std::pair<std::string, std::string>>{
             {"   ", "Type a question first"},
             {std::string(101, 'x'), "Too long: 100 characters at most"},
             {"<b>bold</b>", "No HTML tags, please"}}) {
        editor->SubmitText(text);
        EXPECT_EQ(editor->Message(), said) << text;
    }
    EXPECT_EQ(Deck().Count(), 2u);
}

// A long list scrolls with a drag over it, and the drag presses no row.
TEST_F(OurQuestionsEditor, ALongListScrollsWithADragThatPressesNoRow) {
    UI_OurQuestionsPanelController* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    std::string many;
    for (int i = 1; i <= 30; ++i)
        many += "Question " + std::to_string(i) + "\n";
    Deck().MergeText(many);
    editor->SubmitText("The last one");
    const float bottom = editor->ScrollOffset();
    EXPECT_GT(bottom, 1000.f) << "a new question is scrolled into view";
    editor->ScrollTo(0.f);
    const Rect list = ScreenRect(Object("OurQuestionsPanel/Panel/Contents/List"));
    input->QueuePointerDown(list.Center());
    engine->Frame(FRAME);
    for (int step = 1; step <= 10; ++step) {
        input->QueuePointerMove({list.Center().x, list.Center().y - 40.f * step});
        engine->Frame(FRAME);
    }
    input->QueuePointerUp({list.Center().x, list.Center().y - 400.f});
    RunFor(0.3);
    EXPECT_GT(editor->ScrollOffset(), 300.f);
    EXPECT_EQ(editor->EditingIndex(), -1);
    EXPECT_TRUE(Row(1)->Owner()->GetComponent<UI_Button>()->isInteractable) << "the rows are live again";
}

class SharedDeck : public MenusFixture {
protected:
    UI_SharedDeckOffer* Offer() const {
        SceneObject* o = Object("SharedDeckOffer");
        return o ? o->GetComponent<UI_SharedDeckOffer>() : nullptr;
    }
};

// A link's deck is asked about, after the consent panel, and stored only when the players
// say Add; the fragment then leaves the address.
TEST_F(SharedDeck, IsAskedAboutAfterTheConsentAndStoredOnlyOnAdd) {
    device.region = "PL";
    device.sharedDeck =
        DeckLink::Url("https://example.com/",
                      {"Imię psa sąsiada", "Ulubiony kolor cioci Basi", "Coś, co zawsze gubi tata"});
    BuildGame();
    RunFor(1.0);
    ASSERT_NE(Offer(), nullptr);
    EXPECT_FALSE(Offer()->Shown()) << "the consent panel comes first";
    ButtonAt("RODO_Info/Window/Buttons/AgreeButton")->OnButtonPressed.Invoke();
    RunFor(1.5);
    ASSERT_TRUE(Offer()->Shown());
    EXPECT_EQ(Offer()->Says(), "Add 3 questions from a shared deck?");
    EXPECT_EQ(OurQuestions::instance()->Count(), 0u);
    Press("SharedDeckOffer/Window/AddButton");
    EXPECT_EQ(OurQuestions::instance()->Count(), 3u);
    EXPECT_EQ(Offer()->Says(), "Added 3, skipped 0 duplicates");
    EXPECT_TRUE(device.sharedDeckForgotten);
    Press("SharedDeckOffer/Window/OkButton");
    RunFor(0.5);
    EXPECT_EQ(Object("SharedDeckOffer"), nullptr);
}

// A link that holds no usable deck is only told about; Not now stores nothing.
TEST_F(SharedDeck, AnUnusableLinkIsToldAndNotNowStoresNothing) {
    struct Case {
        std::string link;
        const char* says;
    };
    const Case cases[] = {
        {"https://example.com/#deck=1.AAAA", "This link's deck is damaged or too long: nothing was added"},
        {"https://example.com/#deck=1." + std::string(300000, 'A'),
         "This link's deck is damaged or too long: nothing was added"},
        {DeckLink::Url("https://example.com/", {"Fine", "A bell\a"}),
         "This link's deck holds lines the game does not take: nothing was added"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        StopEngine();
        ResetServices();
        StartEngine({1080.f, 2340.f});
        device.sharedDeck = c.link;
        device.sharedDeckForgotten = false;
        BuildGame();
        RunFor(1.0);
        ASSERT_NE(Offer(), nullptr);
        EXPECT_EQ(Offer()->Says(), c.says);
        EXPECT_FALSE(Offer()->addButton->Owner()->ActiveSelf());
        Press("SharedDeckOffer/Window/OkButton");
        EXPECT_TRUE(device.sharedDeckForgotten);
        EXPECT_EQ(OurQuestions::instance()->Count(), 0u);
    }
    StopEngine();
    ResetServices();
    StartEngine({1080.f, 2340.f});
    device.sharedDeck = DeckLink::Url("https://example.com/", {"Fine one", "Fine two"});
    BuildGame();
    RunFor(1.0);
    Press("SharedDeckOffer/Window/CancelButton");
    RunFor(0.5);
    EXPECT_EQ(OurQuestions::instance()->Count(), 0u);
    EXPECT_EQ(Object("SharedDeckOffer"), nullptr);
}

} // namespace
} // namespace tw::test
