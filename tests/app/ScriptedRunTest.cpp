// Scripted runs of the app on the headless screen, with a small scene of buttons: taps go
// through the real input and event system, dumps and screenshots show the scene, and errors
// stop the run with status 2 naming the line.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/App.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/system/Device.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "widgets/UI_Button.h"

namespace tw::app {
namespace {

namespace fs = std::filesystem;

// What the scene's components saw; the app destroys the scene when the run ends.
struct Seen {
    // Counts of handler calls and of X key presses. Assigning an empty value to the whole struct
    // brings these defaults back.
    int jinx = 0, noJinx = 0, covered = 0, dead = 0, keyX = 0;
    // Notices in order of arrival, true for a pause and false for a resume.
    std::vector<bool> pauses;
    // Overwritten in each update, so after the run this frame and the time below are those of the
    // last update.
    std::uint64_t lastFrame = 0;
    double lastTime = 0.0;
} seen;

// A minimal button: a down followed by an up on the same component makes a press, and the event
// fires on the up. It does not follow the pointer between the two, so drags are tested with
// UI_Button instead.
class ProbeButton : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool isInteractable = true;
    Event OnButtonPressed;
    void OnPointerDown(const PointerEventData&) override { pressed = true; }
    void OnPointerUp(const PointerEventData&) override {
        // isInteractable is read at the release, not at the down. The pressed flag is cleared
        // either way, so a down that led to nothing cannot turn a later lone up into a press.
        if (pressed && isInteractable) OnButtonPressed.Invoke();
        pressed = false;
    }

private:
    bool pressed = false;
};

// Sits on its own object and receives the buttons' events. The two answer handlers count twice: in
// seen, which outlives the scene, and in answers, a registered field that a dump can show.
class ProbeController : public Component {
public:
    int answers = 0;
    void JinxAnswerButtonPressed() { ++seen.jinx, ++answers; }
    void NoJinxAnswerButtonPressed() { ++seen.noJinx, ++answers; }
    void Covered() { ++seen.covered; }
    void Dead() { ++seen.dead; }
    // Ends the run from inside the game, as opposed to the script's own quit command.
    void QuitGame() { Device::Current()->Quit(); }

protected:
    void Awake() override {
        // The id is kept so that OnDestroy can take the listener off again; otherwise the device
        // would still hold the callback after the component is gone.
        listener = Device::Current()->AddPauseListener([](bool paused) { seen.pauses.push_back(paused); });
    }
    void Update() override {
        // True only in the frame where the key goes down, so one key command adds one to the
        // count.
        if (Input::Current()->GetKeyDown(Key::X)) ++seen.keyX;
        seen.lastFrame = Owner()->GetEngine().FrameCount();
        seen.lastTime = Owner()->GetEngine().Time();
    }
    void OnDestroy() override { Device::Current()->RemovePauseListener(listener); }

private:
    int listener = 0;
};

// Makes the probe classes and their fields known by name, which the dump test relies on. Covered,
// Dead and QuitGame are not registered, yet scripts can tap them, because AddListener is given the
// handler's name as text.
void Register() {
    Registry::Class<ProbeButton>("ProbeButton")
        .Field("isInteractable", &ProbeButton::isInteractable)
        .Field("OnButtonPressed", &ProbeButton::OnButtonPressed);
    Registry::Class<ProbeController>("ProbeController")
        .Field("answers", &ProbeController::answers)
        .Handler("JinxAnswerButtonPressed", &ProbeController::JinxAnswerButtonPressed)
        .Handler("NoJinxAnswerButtonPressed", &ProbeController::NoJinxAnswerButtonPressed);
}

// The position is the offset of the box's centre from its parent's centre. The Image makes the box
// visible and also a pointer target, so a box without a button, such as Overlay, still stops taps.
SceneObject* Box(Engine& e, SceneObject* parent, const char* name, Vec2 at, Vec2 size, Color color) {
    SceneObject* o = e.CreateObject(name, parent);
    o->Rect().anchoredPosition = at;
    o->Rect().sizeDelta = size;
    auto* image = o->AddComponent<Image>();
    image->color = color;
    image->shape = ImageShape::RoundedRectangle;
    image->cornerRadius = 40.f;
    return o;
}

// Canvas (1080 x 2340 reference, centre-anchored children; y up from the centre):
//   Jinx (-250, 0) and No (+250, 0): 400 x 200 buttons; Covered (0, -600) under Overlay;
//   Dead (0, 600), not interactable; Title text; Faded (alpha 0.5 group) and Hidden (inactive).
void BuildScene(Engine& e, const SceneSettings&) {
    SceneObject* controllerObject = e.CreateObject("Controller");
    auto* controller = controllerObject->AddComponent<ProbeController>();

    SceneObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    SceneObject* bg = e.CreateObject("Background", canvas);
    // Anchors at opposite corners with a zero size delta stretch the background over the whole
    // canvas.
    bg->Rect().anchorMin = {0, 0};
    bg->Rect().anchorMax = {1, 1};
    bg->Rect().sizeDelta = {0, 0};
    auto* bgImage = bg->AddComponent<Image>();
    bgImage->color = {0.95f, 0.85f, 0.3f, 1.f};
    // The background covers the whole canvas, so it is kept out of the search for what the pointer
    // hits.
    bgImage->raycastTarget = false;

    // A member pointer carries no name, so handlerName passes it as text for @Handler targets to
    // match. Callers must keep the two arguments in step. The button is returned so that Dead can
    // be switched off after it is made.
    auto button = [&](const char* name, Vec2 at, Color color, void (ProbeController::*handler)(),
                      const char* handlerName) {
        SceneObject* o = Box(e, canvas, name, at, {400, 200}, color);
        auto* b = o->AddComponent<ProbeButton>();
        b->OnButtonPressed.AddListener(controller, handler, handlerName);
        return b;
    };
    button("Jinx", {-250, 0}, {0.2f, 0.7f, 0.3f, 1}, &ProbeController::JinxAnswerButtonPressed,
           "JinxAnswerButtonPressed");
    button("No", {250, 0}, {0.85f, 0.2f, 0.2f, 1}, &ProbeController::NoJinxAnswerButtonPressed,
           "NoJinxAnswerButtonPressed");
    button("Covered", {0, -600}, {0, 0, 1, 1}, &ProbeController::Covered, "Covered");
    // Created after Covered, so it lies on top, and at 600 x 300 it hides the whole 400 x 200
    // button. It has no handler, so a tap there goes no further.
    Box(e, canvas, "Overlay", {0, -600}, {600, 300}, {0, 0, 0, 0.3f});
    button("Dead", {0, 600}, {0.5f, 0.5f, 0.5f, 1}, &ProbeController::Dead, "Dead")->isInteractable = false;
    button("Quit", {0, 900}, {0.1f, 0.1f, 0.1f, 1}, &ProbeController::QuitGame, "QuitGame");

    SceneObject* title = e.CreateObject("Title", canvas);
    title->Rect().anchoredPosition = {0, 300};
    title->Rect().sizeDelta = {900, 150};
    auto* text = title->AddComponent<Text>();
    // Letters outside ASCII check that UTF-8 text survives the way through the scene into the
    // dump.
    text->text = "Zażółć gęślą jaźń";
    text->fontSize = 80.f;
    text->alignment = HorizontalAlign::Center;
    text->color = {0.1f, 0.05f, 0.2f, 1.f};

    SceneObject* faded = e.CreateObject("Faded", canvas);
    // Inner's own colour is opaque, so the 0.5 that the dump gives for it can come only from this
    // group.
    faded->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Box(e, faded, "Inner", {0, -300}, {100, 100}, {1, 1, 1, 1});
    SceneObject* hidden = Box(e, canvas, "Hidden", {0, 0}, {10, 10}, {1, 1, 1, 1});
    // An inactive object stays in the scene, and the dump still lists it, with active set to
    // false.
    hidden->SetActive(false);
}

// The game's own button at the centre (400 x 200) and a plain box below it, for drags.
int realPresses = 0;
class PressCounter : public Component {
public:
    void Pressed() { ++realPresses; }
};

void BuildButtonScene(Engine& e, const SceneSettings&) {
    auto* counter = e.CreateObject("Counter")->AddComponent<PressCounter>();
    SceneObject* canvas = e.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    SceneObject* button = Box(e, canvas, "Button", {0, 0}, {400, 200}, {0.2f, 0.7f, 0.3f, 1});
    button->AddComponent<UI_Button>()->OnButtonPressed.AddListener(counter, &PressCounter::Pressed, "Pressed");
    Box(e, canvas, "Away", {0, -600}, {400, 200}, {0.85f, 0.2f, 0.2f, 1});
}

class ScriptedRun : public ::testing::Test {
protected:
    void SetUp() override {
        seen = {};
        // The folder is named after the test and emptied first, so files left by an earlier run or
        // another test cannot make a check pass.
        dir = fs::path(TWINSAY_TEST_TMP) / "scripted-run" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Runs the app headless on the script; returns the exit status, keeps standard error.
    int RunScript(const std::string& text, CommandLineOptions o = {}) {
        const fs::path script = dir / "script.txt";
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before the app reads it.
        std::ofstream(script) << text;
        o.headless = true;
        o.script = script.string();
        o.dataDir = (dir / "data").string();
        // The app and its scene are built anew on each call, so one test can run several scripts.
        // The counts in seen are not reset here; a test that calls this repeatedly must do so
        // itself.
        App app(o, {Register, BuildScene});
        ::testing::internal::CaptureStderr();
        const int status = app.Run();
        errors = ::testing::internal::GetCapturedStderr();
        return status;
    }
    nlohmann::json Load(const std::string& name) {
        std::ifstream in(dir / name);
        // A missing or empty file makes parse throw, which fails the test.
        return nlohmann::json::parse(in);
    }
    std::string P(const char* name) const { return (dir / name).string(); }
    // Returns a pointer into the dump, valid only as long as the dump lives, or null when no
    // object has that path.
    static const nlohmann::json* Object(const nlohmann::json& dump, const std::string& path) {
        for (const auto& o : dump["objects"])
            if (o["path"] == path) return &o;
        return nullptr;
    }

    fs::path dir;
    std::string errors;
};

TEST_F(ScriptedRun, TapsReachTheHandlersTheButtonsAreBoundTo) {
    EXPECT_EQ(RunScript("tap @JinxAnswerButtonPressed\n"
                        "tap @ProbeController.NoJinxAnswerButtonPressed\n"
                        "tap Canvas/Jinx\n"
                        "tap 790,1170\n"), // the No button's centre in reference units
              0)
        << errors;
    // One press comes by handler and one by path. The other button gets one by class and handler
    // and one by point: 540 + 250 = 790 across, and 1170, half of 2340, in height.
    EXPECT_EQ(seen.jinx, 2);
    EXPECT_EQ(seen.noJinx, 2);
}

TEST_F(ScriptedRun, CoveredAndDeadButtonsDoNothingAndTheScriptGoesOn) {
    // A tap that fires no handler is not a failure. Overlay takes the first tap, and Dead gets its
    // pointer events but ignores them; the third tap shows that the run went on.
    EXPECT_EQ(RunScript("tap @Covered\ntap @Dead\ntap @JinxAnswerButtonPressed\n"), 0) << errors;
    EXPECT_EQ(seen.covered, 0);
    EXPECT_EQ(seen.dead, 0);
    EXPECT_EQ(seen.jinx, 1);
}

TEST_F(ScriptedRun, DownAndUpMakeOnePress) {
    // The pointer is held for sixty frames between the two commands, and holding it adds no
    // further presses.
    EXPECT_EQ(RunScript("down @JinxAnswerButtonPressed\nwait 1\nup\n"), 0) << errors;
    EXPECT_EQ(seen.jinx, 1);
}

// A press counts only when the finger stays on the button: dragged off before the release,
// the button lets go and nothing fires; moved about on it, the press still counts.
TEST_F(ScriptedRun, DraggingOffTheButtonBeforeTheReleaseIsNoPress) {
    const fs::path script = dir / "script.txt";
    // In the second case the finger returns to the button before the release and still no press is
    // expected, so leaving the button cancels the press for good. In the third, 700,1200 is still
    // on the button, which spans 340 to 740 across and 1070 to 1270 in height.
    const std::pair<const char*, int> cases[] = {
        {"down Canvas/Button\nmove Canvas/Away\nup\nwait 1\n", 0},
        {"down Canvas/Button\nmove Canvas/Away\nmove Canvas/Button\nup\nwait 1\n", 0},
        {"down Canvas/Button\nmove 700,1200\nup\nwait 1\n", 1},
        {"down Canvas/Button\nup\nwait 1\n", 1},
    };
    for (const auto& [text, presses] : cases) {
        realPresses = 0;
        std::ofstream(script) << text;
        CommandLineOptions o;
        o.headless = true;
        o.script = script.string();
        o.dataDir = (dir / "data").string();
        // The steps of RunScript are repeated here because it is tied to BuildScene. This scene
        // uses none of the probe classes, so the registration step is empty.
        App app(o, {[] {}, BuildButtonScene});
        ::testing::internal::CaptureStderr();
        const int status = app.Run();
        errors = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 0) << text << errors;
        EXPECT_EQ(realPresses, presses) << text;
    }
}

TEST_F(ScriptedRun, DumpShowsTheSceneAndItsState) {
    ASSERT_EQ(RunScript("tap @JinxAnswerButtonPressed\nwait 1\ndump " + P("d.json") + "\n"), 0) << errors;
    const auto dump = Load("d.json");
    // One frame before the script, four for the tap, sixty for the wait.
    EXPECT_EQ(dump["frame"], 65);
    // The virtual clock advances by 1/60 second a frame; the tolerance is for rounding only.
    EXPECT_NEAR(dump["time"].get<double>(), 65.0 / 60.0, 1e-9);

    const auto* jinx = Object(dump, "Canvas/Jinx");
    ASSERT_NE(jinx, nullptr);
    EXPECT_EQ((*jinx)["name"], "Jinx");
    EXPECT_EQ((*jinx)["active"], true);
    // The rectangle is given by a corner, not by its centre: 290,1170 less half of 400 x 200 is
    // 90,1070.
    EXPECT_NEAR((*jinx)["rect"]["x"].get<double>(), 90.0, 0.5);
    EXPECT_NEAR((*jinx)["rect"]["y"].get<double>(), 1070.0, 0.5);
    EXPECT_NEAR((*jinx)["rect"]["width"].get<double>(), 400.0, 0.5);
    EXPECT_NEAR((*jinx)["rect"]["height"].get<double>(), 200.0, 0.5);
    const auto& button = (*jinx)["components"]["ProbeButton"];
    EXPECT_EQ(button["isInteractable"], true);
    // A bound event is dumped as a list of Class.Handler names, the same form that a script target
    // takes after the @.
    EXPECT_EQ(button["OnButtonPressed"], nlohmann::json::array({"ProbeController.JinxAnswerButtonPressed"}));
    EXPECT_TRUE((*jinx)["components"].contains("Image"));

    EXPECT_EQ((*Object(dump, "Controller"))["components"]["ProbeController"]["answers"], 1);
    EXPECT_EQ((*Object(dump, "Canvas/Title"))["text"], "Zażółć gęślą jaźń");
    // An object without a Text component has null here, not an empty string.
    EXPECT_TRUE((*Object(dump, "Canvas/Jinx"))["text"].is_null());
    EXPECT_DOUBLE_EQ((*Object(dump, "Canvas/Faded/Inner"))["alpha"].get<double>(), 0.5);
    EXPECT_EQ((*Object(dump, "Canvas/Hidden"))["active"], false);
}

TEST_F(ScriptedRun, ScreenshotShowsTheScene) {
    ASSERT_EQ(RunScript("shot " + P("s.png") + "\n"), 0) << errors;
    SDL_Surface* loaded = IMG_Load(P("s.png").c_str());
    ASSERT_NE(loaded, nullptr);
    // Converting to a known layout of 32 bits a pixel lets px read a pixel as one integer,
    // whatever format the loader chose.
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(image->w, 540);
    EXPECT_EQ(image->h, 1170);
    auto px = [&](int x, int y) {
        // The pitch is a row's length in bytes, so a quarter of it is the step from row to row in
        // pixels. The mask drops alpha.
        return static_cast<const std::uint32_t*>(image->pixels)[y * image->pitch / 4 + x] & 0xFFFFFFu;
    };
    // Reference (290, 1170) is the Jinx button's centre: half that on a 540-wide screen.
    EXPECT_EQ(px(145, 585), 0x33B34Du);
    // Channels are rounded to the nearest step: 0.95 x 255 is 242.25, which gives F2, while 0.85
    // gives D9 and 0.3 gives 4D.
    EXPECT_EQ(px(5, 5), 0xF2D94Du); // the background image
    // The title's centre is 300 units above the middle, 870 from the top, so it falls on row 435
    // of the half-size picture. The scanned 440 x 60 pixels lie inside its rectangle. The count is
    // only a lower bound, so small changes in letter shapes do not matter.
    int dark = 0;                   // the title's letters
    for (int y = 400; y < 460; ++y)
        for (int x = 50; x < 490; ++x)
            dark += px(x, y) != 0xF2D94Du;
    EXPECT_GT(dark, 800);
    SDL_FreeSurface(image);
}

TEST_F(ScriptedRun, KeysAndPauseNoticesArriveInOrder) {
    ASSERT_EQ(RunScript("key X\npause\nwait 0.1\nresume\nkey x\n"), 0) << errors;
    // Both spellings of the key count, so key names ignore case here, unlike command words.
    EXPECT_EQ(seen.keyX, 2);
    EXPECT_EQ(seen.pauses, (std::vector<bool>{true, false}));
}

TEST_F(ScriptedRun, TheGameQuittingEndsTheScript) {
    // Quitting from within the game is a normal end with status 0, even with a script line left
    // over, and that line must not run.
    EXPECT_EQ(RunScript("tap @QuitGame\ntap @JinxAnswerButtonPressed\n"), 0) << errors;
    EXPECT_EQ(seen.jinx, 0);
}

TEST_F(ScriptedRun, FailuresStopTheRunWithStatusTwo) {
    // The missing targets parse well and fail only when the run reaches them, while jump is
    // refused by the parser. Both kinds must give the same status and name the line in the same
    // way.
    const std::pair<const char*, const char*> cases[] = {
        {"tap @Missing", "no active button bound to Missing"},
        {"tap @Other.JinxAnswerButtonPressed", "no active button bound to Other.JinxAnswerButtonPressed"},
        {"tap Canvas/Nope", "no object at 'Canvas/Nope'"},
        {"tap @Hidden", "no active button"},
        {"up", "up without a pointer down"},
        {"move Canvas/Jinx", "move without a pointer down"},
        {"shot /nonexistent-folder/x.png", "/nonexistent-folder/x.png"},
        {"dump /nonexistent-folder/x.json", "cannot write"},
        {"jump", "unknown command"},
    };
    for (const auto& [line, message] : cases) {
        // SetUp clears the counts once for the whole test, so they are cleared again for each run.
        seen = {};
        EXPECT_EQ(RunScript("wait 0.1\n" + std::string(line) + "\ntap @JinxAnswerButtonPressed\n"),
                  EXIT_USAGE)
            << line;
        // Searched for anywhere in the output, because the script's folder can stand before its
        // file name.
        EXPECT_NE(errors.find("script.txt:2: "), std::string::npos) << line << ": " << errors;
        EXPECT_NE(errors.find(message), std::string::npos) << line << ": " << errors;
        EXPECT_EQ(seen.jinx, 0) << line; // nothing after the failing line runs
    }
}

// Headless scripts run on the virtual clock: a minute is 3,600 frames, however long they take.
TEST_F(ScriptedRun, AMinuteOfPlayIsThirtySixHundredFrames) {
    ASSERT_EQ(RunScript("wait 60\n"), 0) << errors;
    // The wait takes 60 x 60 frames, and one more runs before the script starts.
    EXPECT_EQ(seen.lastFrame, 3601u);
}

TEST_F(ScriptedRun, WithoutAScriptAHeadlessRunLastsOneSecond) {
    // RunScript would set a script, so the options are filled in by hand.
    CommandLineOptions o;
    o.headless = true;
    o.dataDir = (dir / "data").string();
    App app(o, {Register, BuildScene});
    EXPECT_EQ(app.Run(), 0);
    // Exactly sixty: the extra frame that comes before a script's first command is not added here.
    EXPECT_EQ(seen.lastFrame, 60u);
    EXPECT_NEAR(seen.lastTime, 1.0, 1e-9);
}

} // namespace
} // namespace tw::app
