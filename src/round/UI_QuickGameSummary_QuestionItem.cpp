#include "round/UI_QuickGameSummary_QuestionItem.h"

#include <cmath>

#include "engine/scene/Tween.h"
#include "engine/templates/ClassBuilder.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/RectMask.h"

namespace tw {

void UI_QuickGameSummary_QuestionItem::BindMethods() {
    Registry::Class<UI_QuickGameSummary_QuestionItem>("UI_QuickGameSummary_QuestionItem")
        .Field("wrongAnswerColor", &UI_QuickGameSummary_QuestionItem::wrongAnswerColor)
        .Field("matchedFont", &UI_QuickGameSummary_QuestionItem::matchedFont)
        .Field("unmatchedFont", &UI_QuickGameSummary_QuestionItem::unmatchedFont)
        .Field("questionText", &UI_QuickGameSummary_QuestionItem::questionText)
        .Field("questionRectTransform", &UI_QuickGameSummary_QuestionItem::questionRectTransform)
        .Field("questionGradient", &UI_QuickGameSummary_QuestionItem::questionGradient)
        .Field("canvasGroup", &UI_QuickGameSummary_QuestionItem::canvasGroup)
        .Field("shouldTextMove", &UI_QuickGameSummary_QuestionItem::shouldTextMove)
        .Field("startPosX", &UI_QuickGameSummary_QuestionItem::startPosX)
        .Field("endPosX", &UI_QuickGameSummary_QuestionItem::endPosX)
        .Handler("FadeIn", &UI_QuickGameSummary_QuestionItem::FadeIn)
        .Handler("FadeOut", &UI_QuickGameSummary_QuestionItem::FadeOut);
}

UI_QuickGameSummary_QuestionItem::Scroll UI_QuickGameSummary_QuestionItem::ScrollFor(float textWidth,
                                                                                     float maskWidth) {
    // A text that fits is shown whole where it is: any sideways start would hide one of its
    // ends behind the mask.
    if (!(textWidth > maskWidth)) return {};
    Scroll s;
    s.moves = true;
    s.start = (textWidth - maskWidth) * 0.5f + EDGE_MARGIN;
    s.end = -s.start;
    return s;
}

void UI_QuickGameSummary_QuestionItem::Initialize(const std::string& question, bool isJinx) {
    if (Text* text = questionText.Get()) {
        text->text = question;
        text->color = isJinx ? Color{1.f, 1.f, 1.f, 1.f} : wrongAnswerColor;
        text->font = isJinx ? matchedFont : unmatchedFont;
    }
    if (MeshModifier* gradient = questionGradient.Get()) gradient->SetEnabled(isJinx);
    FadeTween(0.f);
    StartRoutine(CheckForQuestionLength());
}

SceneObject* UI_QuickGameSummary_QuestionItem::Viewport() const {
    for (SceneObject* o = questionRectTransform.Get(); o; o = o->Parent())
        if (const RectMask* mask = o->GetComponent<RectMask>(); mask && mask->Enabled()) return o;
    return Owner();
}

Routine UI_QuickGameSummary_QuestionItem::CheckForQuestionLength() {
    co_await WaitForSeconds(0.1f);
    SceneObject* question = questionRectTransform.Get();
    if (!question) co_return;
    if (ScrollFor(question->Rect().sizeDelta.x, PivotRect(Viewport()).width).moves) {
        shouldTextMove = true;
        SetTextMovingPosition();
    }
}

void UI_QuickGameSummary_QuestionItem::SetTextMovingPosition() {
    SceneObject* question = questionRectTransform.Get();
    if (!question) return;
    // The mask's own width: what is seen of the row, whatever its anchors make of sizeDelta.
    const Scroll scroll = ScrollFor(question->Rect().sizeDelta.x, PivotRect(Viewport()).width);
    startPosX = scroll.start;
    endPosX = scroll.end;
    question->Rect().anchoredPosition.x = startPosX;
}

void UI_QuickGameSummary_QuestionItem::FadeIn() {
    Tween::Value(this, 0.f, 1.f, 0.4f)
        .OnUpdate(&UI_QuickGameSummary_QuestionItem::FadeTween)
        .OnComplete(&UI_QuickGameSummary_QuestionItem::OnFadeInCompleted);
}

void UI_QuickGameSummary_QuestionItem::OnFadeInCompleted() {
    if (shouldTextMove) AnimateTextMoving();
}

void UI_QuickGameSummary_QuestionItem::AnimateTextMoving() {
    Tween::Value(this, startPosX, endPosX, std::abs(endPosX - startPosX) / SCROLL_SPEED)
        .OnUpdate(&UI_QuickGameSummary_QuestionItem::TextMovingTween)
        .OnComplete(&UI_QuickGameSummary_QuestionItem::OnTextMovingCompleted);
}

void UI_QuickGameSummary_QuestionItem::OnTextMovingCompleted() {
    Tween::Value(this, 1.f, 0.f, 0.4f)
        .OnUpdate(&UI_QuickGameSummary_QuestionItem::FadeTween)
        .OnComplete(&UI_QuickGameSummary_QuestionItem::OnTextMovingFadeOut);
}

void UI_QuickGameSummary_QuestionItem::OnTextMovingFadeOut() {
    TextMovingTween(startPosX);
    FadeIn();
}

void UI_QuickGameSummary_QuestionItem::FadeOut() {
    Tween::CancelAll(Owner());
    Tween::Value(this, 1.f, 0.f, 0.1f).OnUpdate(&UI_QuickGameSummary_QuestionItem::FadeTween);
}

void UI_QuickGameSummary_QuestionItem::TextMovingTween(float value) {
    if (SceneObject* question = questionRectTransform.Get()) question->Rect().anchoredPosition.x = value;
}

void UI_QuickGameSummary_QuestionItem::FadeTween(float value) {
    if (canvasGroup) canvasGroup->alpha = value;
}

} // namespace tw
