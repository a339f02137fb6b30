#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tw {

// The summary's percentage and ring. Every frame the number steps one point and the ring 0.01
// of a turn towards their targets, never by time and only upwards; the ring may end up to 0.01
// past its target. A marker turns with the ring's moving end. The sweep cue starts on the
// ring's first step, once per summary (the ring rests between rows but never starts over),
// and runs its 1.7 s, as long as a full ring's 100 frames at 60 fps; the ring of a high score,
// held back by the rows, goes on in steps for up to 1.1 s after the sweep has ended.
class QuickGameSummaryScore : public Component {
public:
    static constexpr float FILL_STEP = 0.01f;
    static constexpr const char* PERCENT_SUFFIX = "<size=120>%</size>";

    Ref<CanvasGroup> canvasGroup;
    Ref<Text> scoreText; // rich text: the number and a smaller percent sign
    Ref<Image> circle;
    Ref<SceneObject> circleEnd; // turned about z with the fill
    int scoreTarget = 0;
    bool isNumberAnimating = false;
    int currentScoreNumber = 0;
    float targetCircleFill = 0.f;
    bool isCircleAnimating = false;
    float currentCircleFill = 0.f;

    static void BindMethods();

    void SetScoreTarget(int scorePercent);
    void FadeIn();
    void FadeOut();
    void FadingTween(float value);

    void UpdateScoreText();
    void UpdateCircleFill();

    bool SweepStarted() const { return sweepStarted; }

protected:
    void Awake() override;
    void Update() override;

private:
    bool sweepStarted = false;
};

} // namespace tw
