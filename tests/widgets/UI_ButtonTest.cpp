#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "widgets/UI_Button.h"

using namespace tw;

namespace {

class PressCounter : public Component {
public:
    int presses = 0;
    float scaleSeen = 0.f;
    UI_Button* button = nullptr;
    void OnPressed() {
        ++presses;
        scaleSeen = button->Owner()->Rect().localScale.x;
    }
};

// One frame of a touch sequence: what happens before the frame runs, then the scale after it
// and whether the event fired in it.
//   D pointer down, U pointer up, X pointer exit, B Bump(), I isInteractable off, i on
struct Step {
    const char* actions;
    float scale;
    bool fired = false;
    double frameTime = Engine::FRAME_60;
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

// At 1/60 s frames the shrink from 1 takes 5 frames (the fifth lands on 0.92 exactly) and so
// does the grow-back.
constexpr float S1 = 1.f - 1.f / 60, S2 = 1.f - 2.f / 60, S3 = 1.f - 3.f / 60, S4 = 1.f - 4.f / 60;
constexpr float MIN = 0.92f;
constexpr float G1 = MIN + 1.f / 60, G2 = MIN + 2.f / 60, G3 = MIN + 3.f / 60, G4 = MIN + 4.f / 60;

// clang-format off
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"quick tap: the shrink finishes, the event fires back at full size",
         {{"D", S1}, {"U", S2}, {"", S3}, {"", S4}, {"", MIN}, {"", G1}, {"", G2}, {"", G3}, {"", G4},
          {"", 1.f, true}, {"", 1.f}}},
        {"slide off: shrink and grow back, no event, the late up changes nothing",
         {{"D", S1}, {"X", S2}, {"", S3}, {"", S4}, {"", MIN}, {"", G1}, {"", G2}, {"", G3}, {"", G4},
          {"", 1.f}, {"U", 1.f}, {"", 1.f}}},
        {"held press: rests at 0.92, the event fires 5 frames after the release",
         {{"D", S1}, {"", S2}, {"", S3}, {"", S4}, {"", MIN}, {"", MIN}, {"U", G1}, {"", G2}, {"", G3},
          {"", G4}, {"", 1.f, true}}},
        {"a touch while the event is pending is ignored",
         {{"D", S1}, {"U", S2}, {"", S3}, {"", S4}, {"", MIN}, {"", G1}, {"D", G2}, {"", G3}, {"U", G4},
          {"", 1.f, true}, {"", 1.f}}},
        {"switched off after the release: the grow-back and the event still happen",
         {{"D", S1}, {"U", S2}, {"I", S3}, {"", S4}, {"", MIN}, {"", G1}, {"", G2}, {"", G3}, {"", G4},
          {"", 1.f, true}}},
        {"switched off while held: up and exit are ignored until it is pressed again",
         {{"D", S1}, {"", S2}, {"", S3}, {"", S4}, {"", MIN}, {"I", MIN}, {"U", MIN}, {"X", MIN}, {"i", MIN},
          {"D", MIN}, {"U", G1}, {"", G2}, {"", G3}, {"", G4}, {"", 1.f, true}}},
        {"bump on a dead button animates without an event",
         {{"IB", S1}, {"", S2}, {"", S3}, {"", S4}, {"", MIN}, {"", G1}, {"", G2}, {"", G3}, {"", G4},
          {"", 1.f}, {"", 1.f}}},
        {"touch during a bump: the bump grows back although held; the release fires one frame later",
         {{"B", S1}, {"D", S2}, {"", S3}, {"", S4}, {"", MIN}, {"", G1}, {"", G2}, {"", G3}, {"", G4},
          {"", 1.f}, {"U", 1.f, true}}},
        {"touch ended before the bump arrived: the release is served, the bump waits for the next press",
         {{"B", S1}, {"D", S2}, {"U", S3}, {"", S4}, {"", MIN}, {"", G1}, {"", G2}, {"", G3}, {"", G4},
          {"", 1.f, true}, {"D", S1}, {"", S2}, {"", S3}, {"", S4}, {"", MIN}, {"", G1}}},
        {"bump while held at 0.92 moves nothing",
         {{"D", S1}, {"", S2}, {"", S3}, {"", S4}, {"", MIN}, {"B", MIN}, {"", MIN}, {"U", G1}, {"", G2},
          {"", G3}, {"", G4}, {"", 1.f, true}}},
        {"bump during the grow-back with the event pending: dips again, then fires",
         {{"D", S1}, {"U", S2}, {"", S3}, {"", S4}, {"", MIN}, {"", G1}, {"B", G1 - 0.01f, false, 0.01},
          {"", MIN}, {"", G1}, {"", G2}, {"", G3}, {"", G4}, {"", 1.f, true}}},
    };
    return cases;
}
// clang-format on

TEST(UI_Button, TouchSequences) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Engine engine;
        SceneObject* object = engine.CreateObject("Button");
        UI_Button* button = object->AddComponent<UI_Button>();
        PressCounter* counter = engine.CreateObject("Listener")->AddComponent<PressCounter>();
        counter->button = button;
        button->OnButtonPressed.AddListener(counter, &PressCounter::OnPressed);
        engine.Frame(Engine::FRAME_60); // Start

        const PointerEventData touch{};
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE("frame " + std::to_string(i + 1) + " '" + step.actions + "'");
            for (const char* a = step.actions; *a; ++a) {
                switch (*a) {
                case 'D':
                    button->OnPointerDown(touch);
                    break;
                case 'U':
                    button->OnPointerUp(touch);
                    break;
                case 'X':
                    button->OnPointerExit(touch);
                    break;
                case 'B':
                    button->Bump();
                    break;
                case 'I':
                    button->isInteractable = false;
                    break;
                case 'i':
                    button->isInteractable = true;
                    break;
                default:
                    FAIL() << "unknown action " << *a;
                }
            }
            const int before = counter->presses;
            engine.Frame(step.frameTime);
            EXPECT_NEAR(object->Rect().localScale.x, step.scale, 1e-5f);
            EXPECT_EQ(counter->presses - before, step.fired ? 1 : 0);
            if (step.fired) {
                EXPECT_EQ(counter->scaleSeen, 1.f) << "listeners see the button at full size";
            }
        }
    }
}

TEST(UI_Button, PressingMakesALayoutScaleUniform) {
    Engine engine;
    SceneObject* object = engine.CreateObject("Button");
    object->Rect().localScale = {1.f, 0.5f, 2.f};
    UI_Button* button = object->AddComponent<UI_Button>();
    engine.Frame(Engine::FRAME_60);
    button->Bump();
    engine.Frame(Engine::FRAME_60);
    const Vec3 s = object->Rect().localScale;
    EXPECT_FLOAT_EQ(s.x, 1.f - 1.f / 60);
    EXPECT_EQ(s.y, s.x);
    EXPECT_EQ(s.z, s.x);
}

} // namespace
