#include "round/QuickGameSummaryScore.h"

#include <string>

#include "engine/scene/Tween.h"
#include "engine/system/Sound.h"
#include "engine/templates/ClassBuilder.h"

namespace tw {

void QuickGameSummaryScore::BindMethods() {
    Registry::Class<QuickGameSummaryScore>("QuickGameSummaryScore")
        .Field("canvasGroup", &QuickGameSummaryScore::canvasGroup)
        .Field("scoreText", &QuickGameSummaryScore::scoreText)
        .Field("circle", &QuickGameSummaryScore::circle)
        .Field("circleEnd", &QuickGameSummaryScore::circleEnd)
        .Field("scoreTarget", &QuickGameSummaryScore::scoreTarget)
        .Field("isNumberAnimating", &QuickGameSummaryScore::isNumberAnimating)
        .Field("currentScoreNumber", &QuickGameSummaryScore::currentScoreNumber)
        .Field("targetCircleFill", &QuickGameSummaryScore::targetCircleFill)
        .Field("isCircleAnimating", &QuickGameSummaryScore::isCircleAnimating)
        .Field("currentCircleFill", &QuickGameSummaryScore::currentCircleFill)
        .Handler("FadeIn", &QuickGameSummaryScore::FadeIn)
        .Handler("FadeOut", &QuickGameSummaryScore::FadeOut);
}

void QuickGameSummaryScore::Awake() {
    FadingTween(0.f);
}

void QuickGameSummaryScore::SetScoreTarget(int scorePercent) {
    scoreTarget = scorePercent;
    isNumberAnimating = true;
    isCircleAnimating = true;
    targetCircleFill = static_cast<float>(scorePercent) / 100.f;
}

void QuickGameSummaryScore::Update() {
    if (isNumberAnimating) {
        if (currentScoreNumber < scoreTarget) {
            ++currentScoreNumber;
            UpdateScoreText();
        } else {
            isNumberAnimating = false;
        }
    }
    if (isCircleAnimating && currentCircleFill < targetCircleFill) {
        if (!sweepStarted) {
            sweepStarted = true;
            Sound::Play(SoundCue::Sweep);
        }
        currentCircleFill += FILL_STEP;
        UpdateCircleFill();
    }
}

void QuickGameSummaryScore::UpdateScoreText() {
    if (scoreText) scoreText->text = std::to_string(currentScoreNumber) + PERCENT_SUFFIX;
}

void QuickGameSummaryScore::UpdateCircleFill() {
    if (circle) circle->fillAmount = currentCircleFill;
    if (SceneObject* end = circleEnd.Get()) {
        Vec3& angles = end->Rect().localEulerAngles;
        angles = {angles.x, angles.y, currentCircleFill * -360.f};
    }
}

void QuickGameSummaryScore::FadeIn() {
    Tween::Value(this, 0.f, 1.f, 0.4f).OnUpdate(&QuickGameSummaryScore::FadingTween);
}

void QuickGameSummaryScore::FadeOut() {
    Tween::Value(this, 1.f, 0.f, 0.2f).OnUpdate(&QuickGameSummaryScore::FadingTween);
}

void QuickGameSummaryScore::FadingTween(float value) {
    if (canvasGroup) canvasGroup->alpha = value;
}

} // namespace tw
