// The soak: a seeded monkey plays the whole game headless through the real input path (taps
// on random points and on live buttons, long holds, slides off buttons, keys R and X, the back
// key, pause and resume, relaunching when the game quits) and checks after every frame:
//   - at most one round controller and one summary in the scene;
//   - a button takes a press only while it is interactable (its event becomes due on a release
//     it accepted), so no button fires for a touch made while it was dead;
//   - the player data file always decodes, and holds the record in memory (with a failing
//     disk: the record of a save that went through, never more completed games than in
//     memory);
//   - the completed-games counter never goes down, and goes up by one exactly for each
//     summary shown to its end (about 3 s), never earlier and never twice;
//   - memory stays flat: the scene, tweens and routines stay bounded, and the live heap at
//     its lowest in the last fifth of the run is within a few hundred kilobytes of its lowest
//     in the middle fifth (the lowest points are the same screen, the menu; comparing with
//     the middle rather than the first minutes leaves out the caches that fill as screens
//     and question banks are first used).
// A crash or a sanitizer report (under the ASan build) ends the run by itself. A failure
// prints the seed, the moment and the monkey's last actions, so the run can be replayed:
//   TWINSAY_SOAK_SEED=N TWINSAY_SOAK_MINUTES=M twinsay_tests --gtest_filter='Soak*'
//
// TWINSAY_SOAK_SEEDS (default 3) seeds from TWINSAY_SOAK_SEED (default 1), each for
// TWINSAY_SOAK_MINUTES simulated minutes (default 3).

#include <gtest/gtest.h>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define TWINSAY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TWINSAY_ASAN 1
#endif
#endif
#ifdef TWINSAY_ASAN
// From the sanitizer runtime (its header does not come with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#define TWINSAY_ASAN 0
#include <malloc.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "StoreHarness.h"
#include "app/GameScene.h"
#include "consent_ads/AdsController.h"
#include "core/Globals.h"
#include "core/ScreenshotTaker.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/TweenStore.h"
#include "engine/system/Random.h"
#include "engine/system/Resources.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/UISystem.h"
#include "round/QuickGameController.h"
#include "round/QuickGameSummaryController.h"
#include "widgets/CanvasScalerMatchToAspectRatio.h"
#include "widgets/UI_Button.h"

using namespace tw;

namespace {

constexpr double FRAME = Engine::FRAME_60;
constexpr Vec2 SCREEN{1080.f, 2340.f};
// A summary counts its round this long after it appeared.
constexpr double SUMMARY_COUNTS_AFTER = 3.0;
constexpr double SUMMARY_SLACK = 0.1;
// Bounds for "memory stays flat".
constexpr std::size_t MAX_OBJECTS = 5000;
constexpr std::size_t MAX_TWEENS = 2000;
constexpr std::size_t MAX_ROUTINES = 500;
constexpr long MAX_HEAP_GROWTH_KB = 384;

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Bytes allocated and not yet freed. (Not the resident size: under ASan that mostly measures
// the quarantine of freed blocks.)
long LiveHeapKb() {
#if TWINSAY_ASAN
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return static_cast<long>(mallinfo2().uordblks / 1024);
#endif
}

std::string Clock(double seconds) {
    char text[32];
    const int s = static_cast<int>(seconds);
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", s / 3600, s / 60 % 60, s % 60,
                  static_cast<int>((seconds - s) * 100));
    return text;
}

template <class T> void CollectAll(SceneObject* o, std::vector<T*>& out) {
    if (o->IsDestroying()) return;
    for (std::size_t i = 0; i < o->ComponentCount(); ++i)
        if (auto* t = dynamic_cast<T*>(o->ComponentAt(i))) out.push_back(t);
    for (std::size_t i = 0; i < o->ChildCount(); ++i)
        CollectAll(o->Child(i), out);
}

std::size_t CountObjects(const SceneObject* o) {
    std::size_t n = 1;
    for (std::size_t i = 0; i < o->ChildCount(); ++i)
        n += CountObjects(o->Child(i));
    return n;
}

class Soak : public test::StoreHarness {
protected:
    std::optional<UISystem> ui;
    std::optional<Input> input;
    std::optional<EventSystem> events;

    std::uint32_t seed = 0;
    std::mt19937 rng;
    double simulated = 0.0; // seconds of play, over every run of the game
    std::uint64_t frames = 0;
    int runs = 0;
    std::deque<std::string> actions; // the monkey's last actions, for the failure report
    std::string failure;

    // What the checks remember between frames.
    struct ButtonState {
        Ref<UI_Button> ref;
        bool interactable = false;
        bool pending = false;
    };
    std::map<const UI_Button*, ButtonState> buttons;
    struct SummaryState {
        Ref<QuickGameSummaryController> ref;
        double shownFor = 0.0;
        bool counted = false;
    };
    std::map<const QuickGameSummaryController*, SummaryState> summaries;
    int counter = 0;
    bool faultyDisk = false; // a write of a save fails now and then, as on a full disk
    int summariesCounted = 0, roundsStarted = 0, fires = 0, screenshots = 0, reloads = 0, pauses = 0;
    long heapInMiddle = 0; // the lowest live heap in the middle fifth of the run
    long heapAtEnd = 0;    // the lowest live heap in the last fifth
    std::size_t maxObjects = 0;
    std::set<std::string> errorLines;

    void SetUp() override {
        StoreHarness::SetUp();
        static const bool registered = [] {
            app::RegisterGameComponents();
            return true;
        }();
        (void)registered;
        Resources::SetRoot(TWINSAY_SOURCE_ASSETS);
        ScreenshotTaker::captureScreen = [this](const std::string&) { ++screenshots; };
        CanvasScalerMatchToAspectRatio::screenSize = [this] { return ui->ScreenSize(); };
    }

    void TearDown() override {
        StopGame();
        ScreenshotTaker::captureScreen = nullptr;
        CanvasScalerMatchToAspectRatio::screenSize = nullptr;
        StoreHarness::TearDown();
    }

    // A launch of the game, as the app does it, with the developer keys on.
    void StartGame() {
        StopGame();
        engine.emplace();
        ui.emplace(*engine, SCREEN);
        engine->SetLatePhase([this] { ui->Layout(); });
        input.emplace();
        Input::SetCurrent(&*input);
        events.emplace(*engine, *input, &*ui);
        Random::Seed(seed + static_cast<std::uint32_t>(runs));
        Globals::seedOverride = seed + static_cast<std::uint32_t>(runs);
        device.quitRequested = false;
        engine->RegisterScene("Game", [](Engine& e) {
            app::SceneSettings settings;
            settings.developerTools = true;
            settings.headless = true;
            app::BuildGameScene(e, settings);
        });
        ASSERT_TRUE(engine->LoadSceneNow("Game"));
        ++runs;
        buttons.clear();
        summaries.clear();
        // A new run reads what the last one saved.
        const UserPreferences* store = UserPreferences::instance();
        ASSERT_NE(store, nullptr);
        if (store->playerData.completedGamesNumber != counter && !faultyDisk)
            Fail("a relaunch read " + std::to_string(store->playerData.completedGamesNumber) +
                 " completed games, the last run had " + std::to_string(counter));
        // With a failing disk the last run's final saves may not have gone through.
        counter = store->playerData.completedGamesNumber;
    }

    void StopGame() {
        events.reset();
        engine.reset();
        ui.reset();
        if (input) Input::SetCurrent(nullptr);
        input.reset();
        Globals::seedOverride.reset();
        ResetServices();
        AdsController::ResetForTests();
    }

    void Fail(const std::string& what) {
        if (!failure.empty()) return;
        std::ostringstream s;
        s << "soak seed " << seed << " failed at " << Clock(simulated) << " (frame " << frames << ", run "
          << runs << "): " << what << "\n  last actions:";
        for (const std::string& a : actions)
            s << "\n    " << a;
        s << "\n  replay: TWINSAY_SOAK_SEED=" << seed
          << " TWINSAY_SOAK_SEEDS=1 TWINSAY_SOAK_MINUTES=" << static_cast<int>(simulated / 60) + 1
          << " twinsay_tests --gtest_filter='Soak*'";
        failure = s.str();
    }

    void Note(const std::string& action) {
        actions.push_back(Clock(simulated) + " " + action);
        if (actions.size() > 40) actions.pop_front();
    }

    // Keeps the distinct error lines and drops the rest, so that the log does not grow.
    void DrainLog() {
        for (const auto& [level, line] : log.Lines())
            if (level == LogLevel::Error && errorLines.size() < 100) errorLines.insert(line.substr(0, 160));
        log.Clear();
    }

    // ---- one frame, with the checks around it ----
    void Frame() {
        if (!failure.empty()) return;
        // The state the input of this frame meets: nothing runs between here and delivery.
        std::vector<UI_Button*> live;
        for (std::size_t i = 0; i < engine->RootCount(); ++i)
            CollectAll(engine->Root(i), live);
        std::map<const UI_Button*, ButtonState> before;
        for (UI_Button* b : live)
            before[b] = {Ref<UI_Button>(b), b->isInteractable, b->EventPending()};

        engine->Frame(FRAME);
        simulated += FRAME;
        ++frames;
        CheckButtons(before);
        CheckScene();
        CheckPlayerData();
        if (frames % 600 == 0) DrainLog();
        if (device.QuitRequested()) {
            Note("the game quit; launching it again");
            StartGame();
        }
    }

    void CheckButtons(const std::map<const UI_Button*, ButtonState>& before) {
        for (const auto& [raw, was] : before) {
            UI_Button* b = was.ref.Get();
            if (!b || b != raw) continue; // destroyed in this frame
            if (!was.pending && b->EventPending() && !was.interactable)
                Fail("button '" + b->Owner()->Path() + "' took a press while it was not interactable");
            if (was.pending && !b->EventPending()) ++fires;
        }
    }

    void CheckScene() {
        std::vector<QuickGameController*> rounds;
        std::vector<QuickGameSummaryController*> shown;
        std::size_t objects = 0;
        for (std::size_t i = 0; i < engine->RootCount(); ++i) {
            CollectAll(engine->Root(i), rounds);
            CollectAll(engine->Root(i), shown);
            objects += CountObjects(engine->Root(i));
        }
        if (rounds.size() > 1) Fail(std::to_string(rounds.size()) + " round controllers in the scene");
        if (shown.size() > 1) Fail(std::to_string(shown.size()) + " summaries in the scene");
        maxObjects = std::max(maxObjects, objects);
        if (objects > MAX_OBJECTS) Fail(std::to_string(objects) + " objects in the scene");
        if (engine->Tweens().RunningCount() > MAX_TWEENS)
            Fail(std::to_string(engine->Tweens().RunningCount()) + " tweens running");
        if (engine->Routines().RunningCount() > MAX_ROUTINES)
            Fail(std::to_string(engine->Routines().RunningCount()) + " routines running");

        // Summaries: how long each has been on screen.
        std::map<const QuickGameSummaryController*, SummaryState> still;
        for (QuickGameSummaryController* s : shown) {
            auto it = summaries.find(s);
            SummaryState state = it != summaries.end() && it->second.ref.Get() == s
                                     ? it->second
                                     : SummaryState{Ref<QuickGameSummaryController>(s), 0.0, false};
            if (state.shownFor == 0.0 && !state.counted) ++roundsStarted;
            if (s->Owner()->ActiveInHierarchy()) state.shownFor += FRAME;
            still[s] = state;
        }
        summaries = std::move(still);

        const UserPreferences* store = UserPreferences::instance();
        if (!store) {
            Fail("no player data store");
            return;
        }
        const int now = store->playerData.completedGamesNumber;
        if (now < counter) Fail("the completed-games counter went down from " + std::to_string(counter));
        if (now > counter + 1) Fail("the completed-games counter jumped by " + std::to_string(now - counter));
        if (now == counter + 1) {
            SummaryState* due = nullptr;
            for (auto& [s, state] : summaries)
                if (!state.counted) due = &state;
            if (!due) {
                Fail("a round was counted without a summary on screen that had not counted yet");
            } else if (due->shownFor < SUMMARY_COUNTS_AFTER - SUMMARY_SLACK) {
                Fail("a summary counted its round after " + std::to_string(due->shownFor) + " s");
            } else {
                due->counted = true;
                ++summariesCounted;
            }
        }
        counter = now;
        for (const auto& [s, state] : summaries)
            if (!state.counted && state.shownFor > SUMMARY_COUNTS_AFTER + SUMMARY_SLACK)
                Fail("a summary was shown to its end without counting its round");
    }

    void CheckPlayerData() {
        const std::optional<std::string> text = test::ReadBytes(File());
        if (!text) return Fail("no player data file");
        const std::optional<PlayerData> saved = test::RecordIn(*text);
        if (!saved) return Fail("the player data file does not decode: " + *text);
        const UserPreferences* store = UserPreferences::instance();
        if (store && faultyDisk && saved->completedGamesNumber > store->playerData.completedGamesNumber)
            Fail("the player data file counts more completed games than the game");
        if (store && !faultyDisk && *saved != store->playerData)
            Fail("the player data file holds another record than the game: " + saved->ToJson() + " vs " +
                 store->playerData.ToJson());
        if (AnyTemporary()) Fail("a temporary file is left");
    }

    // Every other write fails, on average, as on a disk that is full now and then.
    static ssize_t FlakyWrite(int fd, const void* data, size_t size) {
        static std::mt19937 flakes(7);
        if (flakes() % 2 == 0) {
            errno = ENOSPC;
            return -1;
        }
        return PosixFileOps().write(fd, data, size);
    }

    // ---- the monkey ----
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    void Frames(int n) {
        for (int i = 0; i < n && failure.empty(); ++i)
            Frame();
    }

    std::vector<UI_Button*> ActiveButtons(bool interactableOnly) {
        std::vector<UI_Button*> all, out;
        for (std::size_t i = 0; i < engine->RootCount(); ++i)
            CollectAll(engine->Root(i), all);
        for (UI_Button* b : all)
            if (b->Enabled() && b->Owner()->ActiveInHierarchy() && (!interactableOnly || b->isInteractable))
                out.push_back(b);
        return out;
    }

    Vec2 RandomPoint() {
        return {static_cast<float>(Pick(static_cast<int>(SCREEN.x))),
                static_cast<float>(Pick(static_cast<int>(SCREEN.y)))};
    }

    // Buttons that lead on into the game weigh more, so that rounds get played to their
    // summaries between the detours.
    static int Weight(const UI_Button& b) {
        static const std::set<std::string> onwards = {"JinxAnswerButtonPressed",  "NoJinxAnswerButtonPressed",
                                                      "OnPlayButtonPressed",      "OnPlayAgainButtonPressed",
                                                      "OnQuickGameButtonPressed", "OnAdultsGameButtonPressed",
                                                      "OnAgreeButtonPressed",     "OnOkButtonPressed"};
        for (const std::string& name : b.OnButtonPressed.BindingNames()) {
            const std::size_t dot = name.rfind('.');
            if (onwards.count(dot == std::string::npos ? name : name.substr(dot + 1))) return 12;
        }
        return 1;
    }

    bool OnwardButtonLive() {
        for (const UI_Button* b : ActiveButtons(true))
            if (Weight(*b) > 1) return true;
        return false;
    }

    // A point on a button, or a random one when there is none.
    Vec2 OnButton(bool interactableOnly, std::string& what) {
        std::vector<UI_Button*> choice = ActiveButtons(interactableOnly);
        if (choice.empty()) {
            what = "no button: a random point";
            return RandomPoint();
        }
        std::vector<int> weights;
        for (const UI_Button* b : choice)
            weights.push_back(Weight(*b));
        UI_Button* b = choice[std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(rng)];
        const Rect r = ScreenRect(b->Owner());
        what = "'" + b->Owner()->Path() + "'" + (b->isInteractable ? "" : " (dead)");
        return r.Center();
    }

    void Press(Vec2 at, int holdFrames, std::optional<Vec2> slideTo = std::nullopt) {
        input->QueuePointerDown(at);
        Frames(1);
        if (slideTo) {
            Frames(holdFrames / 2);
            input->QueuePointerMove(*slideTo);
            Frames(1);
            Frames(holdFrames / 2);
            input->QueuePointerUp(*slideTo);
        } else {
            Frames(holdFrames);
            input->QueuePointerUp(at);
        }
        Frames(1);
    }

    void Key(tw::Key key) {
        input->QueueKeyDown(key);
        Frames(1);
    }

    void Step() {
        std::string what;
        // In a round, players mostly play on: they wait for the answer buttons and press one,
        // and only now and then do something else; so that rounds reach their summaries.
        if (engine->FindFirst<QuickGameController>() && Pick(100) < 88) {
            if (OnwardButtonLive()) {
                const Vec2 at = OnButton(true, what);
                Note("play on: tap " + what);
                Press(at, Between(1, 12));
            } else {
                const int wait = Between(20, 120);
                Note("play on: wait " + std::to_string(wait) + " frames");
                Frames(wait);
            }
            return;
        }
        const int roll = Pick(100);
        if (roll < 45) {
            const Vec2 at = OnButton(true, what);
            Note("tap live " + what);
            Press(at, Between(1, 12));
        } else if (roll < 55) {
            const Vec2 at = OnButton(false, what);
            Note("tap " + what);
            Press(at, Between(1, 12));
        } else if (roll < 68) {
            const Vec2 at = RandomPoint();
            Note("tap " + std::to_string(static_cast<int>(at.x)) + "," +
                 std::to_string(static_cast<int>(at.y)));
            Press(at, Between(1, 12));
        } else if (roll < 75) {
            const Vec2 at = OnButton(Pick(2) == 0, what);
            const int hold = Between(60, 240);
            Note("hold " + what + " for " + std::to_string(hold) + " frames");
            Press(at, hold);
        } else if (roll < 82) {
            const Vec2 at = OnButton(true, what);
            Note("slide off " + what);
            Press(at, Between(2, 30), RandomPoint());
        } else if (roll < 85) {
            Note("key R (reload the scene)");
            ++reloads;
            Key(Key::R);
        } else if (roll < 87) {
            Note("key X (screenshot)");
            Key(Key::X);
        } else if (roll < 88) {
            Note("key Back");
            Key(Key::Back);
        } else if (roll < 93) {
            const int away = Between(0, 600);
            Note("pause for " + std::to_string(away) + " frames' time, then resume");
            ++pauses;
            device.NotifyPause(true);
            // In the background no frames run; sometimes a few slip through before it stops.
            Frames(Pick(4) == 0 ? Between(1, 5) : 0);
            device.NotifyPause(false);
        } else {
            const int idle = Between(60, 900);
            Note("idle " + std::to_string(idle) + " frames");
            Frames(idle);
        }
        Frames(Between(0, 90));
    }

    // One seed: a launch, then the monkey until the simulated time is up.
    void RunSeed(std::uint32_t s, double minutes) {
        seed = s;
        rng.seed(s);
        simulated = 0.0;
        frames = 0;
        runs = 0;
        counter = 0;
        actions.clear();
        failure.clear();
        // Half the seeds play in an EU region, where the consent panel comes first.
        device.region = s % 2 == 1 ? std::optional<std::string>("PL") : std::optional<std::string>("US");
        StartGame();
        const double total = minutes * 60.0;
        heapInMiddle = heapAtEnd = std::numeric_limits<long>::max();
        while (simulated < total && failure.empty()) {
            Step();
            const long heap = LiveHeapKb();
            if (simulated >= total * 0.4 && simulated < total * 0.6)
                heapInMiddle = std::min(heapInMiddle, heap);
            if (simulated >= total * 0.8) heapAtEnd = std::min(heapAtEnd, heap);
        }
        const long growth = heapAtEnd - heapInMiddle;
        if (failure.empty() && growth > MAX_HEAP_GROWTH_KB)
            Fail("the live heap grew by " + std::to_string(growth) +
                 " kB from the middle of the run to its end");
        DrainLog();
        std::printf(
            "soak seed %u%s: %s simulated, %llu frames, %d launches, %d rounds counted, %d button events, "
            "%d reloads, %d pauses, %d screenshots, at most %zu objects, live heap %ld kB in the "
            "middle, %+ld kB at the end\n",
            s, faultyDisk ? " (failing disk)" : "", Clock(simulated).c_str(),
            static_cast<unsigned long long>(frames), runs, summariesCounted, fires, reloads, pauses,
            screenshots, maxObjects, heapInMiddle, growth);
        StopGame();
    }
};

// The same monkey on a disk where every other write fails: the failures are logged, the file
// stays readable and the game plays on, counting its rounds in memory.
TEST_F(Soak, TheGameGoesOnWhenSavesFail) {
    faultyDisk = true;
    ActiveFileOps().write = &FlakyWrite;
    RunSeed(static_cast<std::uint32_t>(EnvInt("TWINSAY_SOAK_SEED", 1)), EnvInt("TWINSAY_SOAK_MINUTES", 5));
    ASSERT_EQ(failure, "");
    EXPECT_GT(summariesCounted, 0) << "no round was played to its end";
    bool logged = false;
    for (const std::string& line : errorLines)
        logged = logged || line.find("[Save System] User Preferences not saved") != std::string::npos;
    EXPECT_TRUE(logged) << "no failed save was logged";
}

TEST_F(Soak, MonkeyKeepsEveryInvariant) {
    const int first = EnvInt("TWINSAY_SOAK_SEED", 1);
    const int count = EnvInt("TWINSAY_SOAK_SEEDS", 3);
    const double minutes = EnvInt("TWINSAY_SOAK_MINUTES", 3);
    for (int s = first; s < first + count; ++s) {
        // Each seed starts from a first launch: no player data yet.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            std::filesystem::remove_all(entry.path());
        summariesCounted = roundsStarted = fires = screenshots = reloads = pauses = 0;
        maxObjects = 0;
        RunSeed(static_cast<std::uint32_t>(s), minutes);
        ASSERT_EQ(failure, "");
    }
    for (const std::string& line : errorLines)
        std::printf("  error logged during the soak: %s\n", line.c_str());
}

} // namespace
