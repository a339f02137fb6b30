// What a round sounds and feels like: every cue at its moment of the round's timeline, heard
// through a recording sound service on the virtual clock, and the vibration pulses, each
// following the player's settings from the next event on.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "RoundFixture.h"
#include "engine/system/Haptics.h"
#include "engine/system/Sound.h"
#include "round/QuickGameSummaryController.h"
#include "round/UI_AnswerActionGroup.h"

using namespace tw;
using namespace tw::test;

namespace {

// A cue expected within [at, at + slack] seconds of the round's clock.
struct Expected {
    SoundCue cue;
    double at;
    double slack;
};

std::string Describe(SoundCue cue, double at) {
    return std::string(SoundCueName(cue)) + " at " + std::to_string(at);
}

class RoundFeedback : public RoundFixture {
protected:
    RecordingSoundService sound;
    RecordingHaptics haptics;
    QuickGameUI* screen = nullptr;
    std::vector<Expected> expected;
    // Each pulse's length and nominal time, with its slack.
    struct ExpectedPulse {
        int milliseconds;
        double at;
        double slack;
    };
    std::vector<ExpectedPulse> expectedPulses;

    void SetUp() override {
        RoundFixture::SetUp();
        sound.clock = [this] { return engine->Time(); };
        haptics.clock = [this] { return engine->Time(); };
        Sound::SetCurrent(&sound);
        Haptics::SetCurrent(&haptics);
    }
    void TearDown() override {
        Sound::SetCurrent(nullptr);
        Haptics::SetCurrent(nullptr);
        RoundFixture::TearDown();
        Sound::SetEnabled(true);
        Haptics::SetEnabled(true);
    }

    // Changes the settings as the options panel does: in the record, saved at once.
    void Settings(bool soundOn, bool vibrationOn) {
        UserPreferences* store = UserPreferences::instance();
        ASSERT_NE(store, nullptr);
        store->playerData.sound = soundOn;
        store->playerData.vibration = vibrationOn;
        ASSERT_TRUE(store->Save());
    }

    // Runs question `q` (started at `start`) to its buttons and answers it through the real
    // input path. Expects its countdown, say-it, click and answer cues (and the pulse of a
    // match); returns the time of the frame that took the answer.
    double PlayQuestion(int q, double start, bool match) {
        for (double digit : {2.7, 3.1, 3.5})
            expected.push_back({SoundCue::Tick, start + digit, ONE_FRAME});
        expected.push_back({SoundCue::SayIt, start + 3.9, ONE_FRAME});
        RunUntil(start + 5.4 + FRAME);
        UI_AnswerActionGroup* group = screen->answerActionsGroup.Get();
        const Vec2 target = ScreenRect((match ? group->jinxButton : group->noButton)->Owner()).Center();
        input->QueuePointerDown(target);
        engine->Frame(FRAME);
        input->QueuePointerUp(target);
        engine->Frame(FRAME);
        expected.push_back({SoundCue::Click, engine->Time(), 0.0});
        while (Controller()->answersData->size() < static_cast<std::size_t>(q)) {
            if (engine->Time() > start + 7.0) {
                ADD_FAILURE() << "question " << q << ": the press was not accepted";
                break;
            }
            engine->Frame(FRAME);
        }
        const double answeredAt = engine->Time();
        expected.push_back({match ? SoundCue::Match : SoundCue::NoMatch, answeredAt, 0.0});
        if (match) expectedPulses.push_back({Haptics::SHORT_PULSE_MS, answeredAt, 0.0});
        return answeredAt;
    }

    // A whole round with these answers, then its summary to the end of the score's count.
    void PlayRound(const std::array<bool, 6>& answers) {
        screen = StartRound();
        ASSERT_NE(screen, nullptr) << log.Dump();
        double start = engine->Time();
        double answeredAt = start;
        for (int q = 1; q <= 6; ++q) {
            answeredAt = PlayQuestion(q, start, answers[static_cast<std::size_t>(q - 1)]);
            start = answeredAt + QuickGameController::NEXT_QUESTION_DELAY;
        }
        ASSERT_NE(Summary(), nullptr) << Controller()->answersData->size() << " answers, " << lobby->ChildCount()
                                      << " in the lobby\n" << log.Dump();
        // The ring starts to move in the frame after the first matched row appears; rows
        // appear every 0.5 s from the summary's own frame.
        const auto first = std::find(answers.begin(), answers.end(), true);
        if (first != answers.end())
            expected.push_back({SoundCue::Sweep,
                                answeredAt + QuickGameSummaryController::ROW_INTERVAL *
                                                 static_cast<double>(first - answers.begin()) + FRAME,
                                ONE_FRAME});
        const auto matched = std::count(answers.begin(), answers.end(), true);
        expected.push_back({matched >= QuickGameSummaryController::HIGH_SCORE_MATCHES ? SoundCue::FanfareBig
                                                                                       : SoundCue::Fanfare,
                            answeredAt + 3.0, ONE_FRAME});
        expectedPulses.push_back({Haptics::SCORE_PULSE_MS, answeredAt + 3.0, ONE_FRAME});
        RunUntil(answeredAt + 3.5);
    }

    void ExpectHeard() const {
        std::vector<Expected> ordered = expected;
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const Expected& a, const Expected& b) { return a.at < b.at; });
        std::string heard;
        for (const auto& p : sound.played)
            heard += Describe(p.cue, p.at) + "\n";
        ASSERT_EQ(sound.played.size(), ordered.size()) << heard;
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            SCOPED_TRACE("cue " + std::to_string(i) + ": expected " + Describe(ordered[i].cue, ordered[i].at));
            EXPECT_EQ(sound.played[i].cue, ordered[i].cue) << heard;
            EXPECT_GE(sound.played[i].at, ordered[i].at - 1e-6);
            EXPECT_LE(sound.played[i].at, ordered[i].at + ordered[i].slack + 1e-6);
        }
    }
};

struct FeedbackCase {
    const char* name;
    bool sound;
    bool vibration;
    std::array<bool, 6> answers; // true: the players said the same
};

class RoundFeedbackTable : public RoundFeedback, public ::testing::WithParamInterface<FeedbackCase> {};

// With sound on, every cue at its moment: per question three ticks and the say-it prompt, the
// click of the press and the answer's cue; in the summary the sweep when the ring first moves
// and the fanfare (the big one from five matches) at 3.0 s, which cuts the sweep short. With
// sound off nothing at all. With vibration on a pulse at each match and at the final score;
// off, none.
TEST_P(RoundFeedbackTable, EachCueAndPulseAtItsMomentAndNothingWhenSwitchedOff) {
    const FeedbackCase& c = GetParam();
    Settings(c.sound, c.vibration);
    PlayRound(c.answers);
    if (HasFatalFailure()) return;

    if (c.sound) {
        ExpectHeard();
        EXPECT_EQ(sound.stopped, std::vector<SoundCue>{SoundCue::Sweep});
    } else {
        EXPECT_TRUE(sound.played.empty()) << Describe(sound.played.front().cue, sound.played.front().at);
    }
    if (c.vibration) {
        ASSERT_EQ(haptics.pulses.size(), expectedPulses.size());
        for (std::size_t i = 0; i < expectedPulses.size(); ++i) {
            SCOPED_TRACE("pulse " + std::to_string(i));
            EXPECT_EQ(haptics.pulses[i].milliseconds, expectedPulses[i].milliseconds);
            EXPECT_GE(haptics.pulses[i].at, expectedPulses[i].at - 1e-6);
            EXPECT_LE(haptics.pulses[i].at, expectedPulses[i].at + expectedPulses[i].slack + 1e-6);
        }
    } else {
        EXPECT_TRUE(haptics.pulses.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rounds, RoundFeedbackTable,
    ::testing::Values(FeedbackCase{"AllMatched", true, true, {true, true, true, true, true, true}},
                      FeedbackCase{"FiveMatchedIsAHighScore", true, true, {true, true, false, true, true, true}},
                      FeedbackCase{"FourMatchedVibrationOff", true, false, {false, true, true, false, true, true}},
                      FeedbackCase{"NoneMatchedNoSweep", true, true, {false, false, false, false, false, false}},
                      FeedbackCase{"LateFirstMatch", true, true, {false, false, false, false, false, true}},
                      FeedbackCase{"SoundOff", false, true, {true, false, true, false, true, false}},
                      FeedbackCase{"BothOff", false, false, {true, true, true, true, true, true}}),
    [](const ::testing::TestParamInfo<FeedbackCase>& info) { return std::string(info.param.name); });

// A change of setting in the middle of a round applies from the next event: sound off stops
// what plays at once and silences the cues after it; back on, the next cue is heard. The same
// for vibration and the pulse of a match. Nothing restarts.
TEST_F(RoundFeedback, ASwitchInTheMiddleOfARoundAppliesFromTheNextEvent) {
    Settings(true, true);
    screen = StartRound();
    ASSERT_NE(screen, nullptr);
    const double start = engine->Time();
    RunUntil(start + 2.8);
    ASSERT_EQ(sound.Count(SoundCue::Tick), 1);
    EXPECT_EQ(sound.stopAlls, 0);

    Settings(false, false);
    EXPECT_EQ(sound.stopAlls, 1);
    RunUntil(start + 4.0);
    EXPECT_EQ(sound.Count(SoundCue::Tick), 1);
    EXPECT_EQ(sound.Count(SoundCue::SayIt), 0);
    const double first = PlayQuestion(1, start, true);
    EXPECT_EQ(sound.Count(SoundCue::Match), 0);
    EXPECT_TRUE(haptics.pulses.empty());

    Settings(true, true);
    EXPECT_EQ(sound.stopAlls, 1);
    PlayQuestion(2, first + QuickGameController::NEXT_QUESTION_DELAY, true);
    EXPECT_EQ(sound.Count(SoundCue::Tick), 4);
    EXPECT_EQ(sound.Count(SoundCue::SayIt), 1);
    EXPECT_EQ(sound.Count(SoundCue::Match), 1);
    EXPECT_EQ(haptics.pulses.size(), 1u);
}

} // namespace
