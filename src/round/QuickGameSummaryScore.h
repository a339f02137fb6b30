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
// past its target. A marker turns with the ring's moving end.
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

protected:
    void Awake() override;
    void Update() override;
};

} // namespace tw
