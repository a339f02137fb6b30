/*
 * Drives an EventSystem with a real Engine and Input but a fake hit tester made of plain
 * rectangles, and checks which objects hear about a press. A test queues pointer or key events on
 * the Input, and nothing is delivered until Engine::Frame runs the input phase. The handlers write
 * what they receive into one shared journal, which the tests compare with the expected order. The
 * journal is global, so it has to be cleared before each sequence that is compared. The later
 * tests cover the lifetime of the input phase, key names and the Input queue on its own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/EventSystem.h"
#include "engine/input/HitTester.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"

using namespace tw;

namespace {

// Shared by all handlers, so that the order of calls across objects can be seen as well as the
// calls themselves.
std::vector<std::string> journal;

// Records every notification as "name.kind".
class PointerRecorder : public Component,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerExitHandler {
public:
    // Set after AddComponent; a "?" in the journal means a recorder nobody named.
    std::string name = "?";
    Vec2 lastPosition{};
    void OnPointerDown(const PointerEventData& e) override { Note("down", e); }
    void OnPointerUp(const PointerEventData& e) override { Note("up", e); }
    void OnPointerExit(const PointerEventData& e) override { Note("exit", e); }

protected:
    // Updates are noted too, so a test can show that input arrives before them within a frame.
    // PointerJournal leaves these lines out.
    void Update() override { journal.push_back(name + ".update"); }

private:
    void Note(const char* kind, const PointerEventData& e) {
        lastPosition = e.position;
        journal.push_back(name + "." + kind);
    }
};

// Only a down handler; disables another component when pressed.
class Disabler : public Component, public IPointerDownHandler {
public:
    Ref<Component> victim;
    void OnPointerDown(const PointerEventData&) override {
        journal.push_back("disabler.down");
        // Happens while the press is still being delivered, so a handler further down the same
        // object's list must be skipped.
        if (victim) victim->SetEnabled(false);
    }
};

// Screen rectangles, topmost first; origin top-left like the real hit tester's input.
class FakeHitTester : public HitTester {
public:
    // The right and bottom edges do not belong to the area: with the label at 10..20, x = 10 hits
    // the label and x = 20 the button behind it.
    struct Area {
        float x0, y0, x1, y1;
        Ref<SceneObject> object;
    };
    std::vector<Area> areas;
    // Mutable because HitTest is const. It shows that queueing an event does not yet look for a
    // target.
    mutable int calls = 0;
    SceneObject* HitTest(Vec2 p) const override {
        ++calls;
        // The first match wins, so a smaller area has to stand before the one it lies on. An area
        // whose reference is empty is passed over and the search goes on beneath it.
        for (const auto& a : areas)
            if (p.x >= a.x0 && p.x < a.x1 && p.y >= a.y0 && p.y < a.y1 && a.object) return a.object.Get();
        return nullptr;
    }
};

// One small scene, built anew for each test, with the object tree and the screen areas set up by
// hand: the fake tester does not look at the scene, so both have to agree.
struct EventSystemFixture : ::testing::Test {
    Engine engine;
    Input input;
    FakeHitTester hits;
    // Declared after the three objects it is built from, so it is created last and destroyed
    // first.
    EventSystem events{engine, input, &hits};

    // panel (handler) > button (handler) > label (no handler); "other" (handler) elsewhere.
    SceneObject* panel = nullptr;
    SceneObject* button = nullptr;
    SceneObject* label = nullptr;
    SceneObject* other = nullptr;
    PointerRecorder* buttonRec = nullptr;

    void SetUp() override {
        journal.clear();
        panel = engine.CreateObject("panel");
        panel->AddComponent<PointerRecorder>()->name = "panel";
        button = engine.CreateObject("button", panel);
        buttonRec = button->AddComponent<PointerRecorder>();
        buttonRec->name = "button";
        // Gets no recorder on purpose: a press on it has to climb to the button.
        label = engine.CreateObject("label", button);
        other = engine.CreateObject("other");
        other->AddComponent<PointerRecorder>()->name = "other";
        // label covers x 10..20, button 0..30, other 100..130, panel the rest up to 200.
        hits.areas = {
            {10, 0, 20, 10, label}, {0, 0, 30, 10, button}, {100, 0, 130, 10, other}, {0, 0, 200, 10, panel}};
        engine.Frame(Engine::FRAME_60); // Start everything
        // Drops the Update lines of the starting frame, so each test begins with an empty journal.
        journal.clear();
    }

    // Pointer events only, without the Update lines.
    std::vector<std::string> PointerJournal() const {
        std::vector<std::string> out;
        for (const auto& line : journal)
            if (line.find(".update") == std::string::npos) out.push_back(line);
        return out;
    }
};
using EventSystemTest = EventSystemFixture;

// One action of a sequence. Only x is given; y is always 5, inside the 0..10 height of every area.
// A Frame step ignores x.
struct Step {
    enum Op { Down, Move, Up, Frame } op;
    float x = 0.f;
};

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
};

TEST_F(EventSystemTest, DeliversPressSequences) {
    // For "slide off then up", the down at 5 hits the button. The move to 110 hits "other", which
    // is not below the button, so the button gets an exit. The up at 110 still goes to the button,
    // and "other" hears nothing. Moving to 50 reaches the panel, the button's parent, and is an
    // exit as well; only descendants keep the press inside.
    const std::vector<SequenceCase> cases = {
        {"tap within one frame",
         {{Step::Down, 5}, {Step::Up, 5}, {Step::Frame}},
         {"button.down", "button.up"}},
        {"press held across frames",
         {{Step::Down, 5}, {Step::Frame}, {Step::Frame}, {Step::Up, 6}, {Step::Frame}},
         {"button.down", "button.up"}},
        {"up outside without a move goes to the press target",
         {{Step::Down, 5}, {Step::Frame}, {Step::Up, 110}, {Step::Frame}},
         {"button.down", "button.up"}},
        {"slide off then up: exit, then up",
         {{Step::Down, 5}, {Step::Frame}, {Step::Move, 110}, {Step::Frame}, {Step::Up, 110}, {Step::Frame}},
         {"button.down", "button.exit", "button.up"}},
        {"moving onto a descendant is not an exit",
         {{Step::Down, 5}, {Step::Move, 15}, {Step::Move, 25}, {Step::Up, 25}, {Step::Frame}},
         {"button.down", "button.up"}},
        {"exit is sent once per press",
         {{Step::Down, 5},
          {Step::Move, 50},
          {Step::Move, 5},
          {Step::Move, 50},
          {Step::Up, 50},
          {Step::Frame}},
         {"button.down", "button.exit", "button.up"}},
        {"moving into empty space is an exit",
         {{Step::Down, 5}, {Step::Move, 500}, {Step::Up, 500}, {Step::Frame}},
         {"button.down", "button.exit", "button.up"}},
        {"a hit without handlers goes to the nearest ancestor with one",
         {{Step::Down, 15}, {Step::Up, 15}, {Step::Frame}},
         {"button.down", "button.up"}},
        {"a press on nothing delivers nothing",
         {{Step::Down, 500}, {Step::Move, 5}, {Step::Up, 5}, {Step::Frame}},
         {}},
        {"a second pointer down while one is held is ignored",
         {{Step::Down, 5}, {Step::Down, 110}, {Step::Frame}, {Step::Up, 110}, {Step::Frame}},
         {"button.down", "button.up"}},
        {"presses one after another",
         {{Step::Down, 5}, {Step::Up, 5}, {Step::Down, 110}, {Step::Up, 110}, {Step::Frame}},
         {"button.down", "button.up", "other.down", "other.up"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        // Pointer steps only queue. Several before one Frame arrive together in that frame, in the
        // order queued.
        for (const Step& s : c.steps) {
            switch (s.op) {
            case Step::Down:
                input.QueuePointerDown({s.x, 5});
                break;
            case Step::Move:
                input.QueuePointerMove({s.x, 5});
                break;
            case Step::Up:
                input.QueuePointerUp({s.x, 5});
                break;
            case Step::Frame:
                engine.Frame(Engine::FRAME_60);
                break;
            }
        }
        EXPECT_EQ(PointerJournal(), c.expected);
        // All cases use the same event system, so each has to end with an up and a Frame; a press
        // left open would swallow the next case's down.
        EXPECT_FALSE(events.IsPressed());
    }
}

TEST_F(EventSystemTest, DeliversOnlyInTheInputPhaseBeforeUpdate) {
    input.QueuePointerDown({5, 5});
    input.QueueKeyDown(Key::R);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(input.GetKeyDown(Key::R)); // queued, not yet this frame's
    EXPECT_EQ(hits.calls, 0);

    engine.Frame(Engine::FRAME_60);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "button.down"); // before any Update of that frame
    EXPECT_TRUE(input.GetKeyDown(Key::R));
    EXPECT_FALSE(input.GetKeyDown(Key::X));
    EXPECT_EQ(events.PressTarget(), button);

    // No key up is queued, so this shows that GetKeyDown reports the press itself and not a key
    // being held.
    engine.Frame(Engine::FRAME_60);
    EXPECT_FALSE(input.GetKeyDown(Key::R)); // only the frame it went down

    // The event position is the screen position given.
    input.QueuePointerUp({27, 3});
    engine.Frame(Engine::FRAME_60);
    EXPECT_EQ(buttonRec->lastPosition, (Vec2{27, 3}));
}

TEST_F(EventSystemTest, PressTargetDestroyedMidPressEndsThePress) {
    input.QueuePointerDown({5, 5});
    engine.Frame(Engine::FRAME_60);
    engine.Destroy(button);
    // Marked but still there during the next input phase: it gets nothing.
    input.QueuePointerMove({110, 5});
    engine.Frame(Engine::FRAME_60);
    // Gone now.
    input.QueuePointerUp({110, 5});
    engine.Frame(Engine::FRAME_60);
    // The destroyed button gets neither exit nor up, and no other object receives them in its
    // place.
    EXPECT_EQ(PointerJournal(), std::vector<std::string>{"button.down"});
    EXPECT_EQ(events.PressTarget(), nullptr);
    EXPECT_FALSE(events.IsPressed());

    // The next press works normally.
    journal.clear();
    input.QueuePointerDown({110, 5});
    input.QueuePointerUp({110, 5});
    engine.Frame(Engine::FRAME_60);
    EXPECT_EQ(PointerJournal(), (std::vector<std::string>{"other.down", "other.up"}));
}

TEST_F(EventSystemTest, InactiveDisabledAndDestroyingObjectsGetNothing) {
    // Disabled handlers do not make an object a press target: the ancestor takes the press.
    buttonRec->SetEnabled(false);
    input.QueuePointerDown({5, 5});
    input.QueuePointerUp({5, 5});
    engine.Frame(Engine::FRAME_60);
    EXPECT_EQ(PointerJournal(), (std::vector<std::string>{"panel.down", "panel.up"}));
    buttonRec->SetEnabled(true);

    // A target deactivated during the press gets no up.
    journal.clear();
    input.QueuePointerDown({5, 5});
    engine.Frame(Engine::FRAME_60);
    // The fake tester still returns the button at 5, so it is the event system that has to hold
    // back the up. The panel does not get it instead.
    button->SetActive(false);
    input.QueuePointerUp({5, 5});
    engine.Frame(Engine::FRAME_60);
    EXPECT_EQ(PointerJournal(), std::vector<std::string>{"button.down"});
    button->SetActive(true);

    // A hit on an object marked for destruction presses nothing.
    journal.clear();
    engine.Destroy(other);
    // The marked object is still in place and still hit during the next input phase. It has no
    // parent that could take the press.
    input.QueuePointerDown({110, 5});
    input.QueuePointerUp({110, 5});
    engine.Frame(Engine::FRAME_60);
    EXPECT_TRUE(PointerJournal().empty());
}

TEST_F(EventSystemTest, AHandlerDisablingAnotherStopsItsDelivery) {
    SceneObject* pad = engine.CreateObject("pad");
    // Added before the recorder, as the test needs it to hear the press first and switch the
    // recorder off in time.
    auto* disabler = pad->AddComponent<Disabler>();
    auto* rec = pad->AddComponent<PointerRecorder>();
    rec->name = "pad";
    disabler->victim = rec;
    // Put in front because the first match wins; x = 300..310 is also clear of the other areas.
    hits.areas.insert(hits.areas.begin(), {300, 0, 310, 10, pad});
    input.QueuePointerDown({305, 5});
    engine.Frame(Engine::FRAME_60);
    EXPECT_EQ(PointerJournal(), std::vector<std::string>{"disabler.down"});
}

TEST(EventSystemLifetime, DestroyingTheEventSystemRemovesItsPhase) {
    Engine engine;
    Input input;
    {
        // Built without a hit tester, which is enough for keys.
        EventSystem events(engine, input);
        input.QueueKeyDown(Key::Space);
        engine.Frame(Engine::FRAME_60);
        EXPECT_TRUE(input.GetKeyDown(Key::Space));
    }
    input.QueueKeyDown(Key::X);
    engine.Frame(Engine::FRAME_60); // no dangling input phase
    // With the event system gone, nothing hands the queued key over to the frame.
    EXPECT_FALSE(input.GetKeyDown(Key::X));

    // A replaced event system leaves its successor's phase in place when it goes.
    auto first = std::make_unique<EventSystem>(engine, input);
    EventSystem second(engine, input);
    // Both were built on the same engine and the older one goes first. Its destructor may remove
    // only a phase that is still its own.
    first.reset();
    input.QueueKeyDown(Key::X);
    engine.Frame(Engine::FRAME_60);
    // Only the second system's phase can have handed this key over.
    EXPECT_TRUE(input.GetKeyDown(Key::X));
}

TEST(Keys, ParseNamesAndRoundTrip) {
    // Names match in either case and some keys have two, such as "Return" and "Enter". The whole
    // text has to match: a doubled letter or a trailing blank gives Unknown.
    const std::pair<const char*, Key> cases[] = {
        {"R", Key::R},
        {"x", Key::X},
        {"Escape", Key::Escape},
        {"esc", Key::Escape},
        {"Back", Key::Back},
        {"SPACE", Key::Space},
        {"Return", Key::Return},
        {"Enter", Key::Return},
        {"1", Key::Digit1},
        {"F12", Key::F12},
        {"Unknown", Key::Unknown},
        {"", Key::Unknown},
        {"RR", Key::Unknown},
        {"Escape ", Key::Unknown},
    };
    for (auto [name, key] : cases)
        EXPECT_EQ(ParseKey(name), key) << name;
    // Runs up to but not including Count_, so a key added before it is checked without touching
    // the test. Each name written by ToString must parse back to the same key.
    for (int k = 1; k < static_cast<int>(Key::Count_); ++k)
        EXPECT_EQ(ParseKey(ToString(static_cast<Key>(k))), static_cast<Key>(k)) << k;
}

TEST(InputQueue, KeepsOnePointerAndHandsEventsOutPerFrame) {
    Input input;
    input.QueuePointerMove({1, 1}); // no pointer held: nothing to deliver
    input.QueuePointerDown({2, 2});
    input.QueuePointerDown({3, 3}); // a second pointer
    input.QueuePointerMove({4, 4});
    input.QueuePointerUp({5, 5});
    input.QueuePointerUp({6, 6}); // nothing held any more
    EXPECT_TRUE(input.FramePointerEvents().empty());
    input.BeginFrame();
    using T = Input::PointerEvent::Type;
    std::vector<std::pair<T, float>> got;
    for (const auto& e : input.FramePointerEvents())
        got.emplace_back(e.type, e.position.x);
    // The down at 2 takes the pointer, so the down at 3 is dropped. The move to 4 and the up at 5
    // belong to the held press, which ends there, and the up at 6 finds nothing to release.
    EXPECT_EQ(got, (std::vector<std::pair<T, float>>{{T::Down, 2}, {T::Move, 4}, {T::Up, 5}}));
    EXPECT_EQ(input.PointerPosition(), (Vec2{5, 5})); // the ignored up is not the pointer's
    // Events last for one frame: a second BeginFrame with nothing queued leaves the list empty.
    input.BeginFrame();
    EXPECT_TRUE(input.FramePointerEvents().empty());
}

TEST(Keys, CurrentInputIsClearedWhenItGoes) {
    {
        Input input;
        // Current is a plain pointer to an Input owned elsewhere, here by the block. The Input has
        // to clear it when it is destroyed, or it would point at a dead object.
        Input::SetCurrent(&input);
        EXPECT_EQ(Input::Current(), &input);
    }
    EXPECT_EQ(Input::Current(), nullptr);
}

} // namespace
