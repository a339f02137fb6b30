#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/system/Math.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/MeshModifier.h"
#include "engine/ui/Text.h"

namespace tw {

// One question row of the summary: matched questions in white with a gradient and in
// `matchedFont` (bold), the others in `wrongAnswerColor` and `unmatchedFont` (regular), so the
// two differ by more than colour. A question wider than the rectangle it is seen through (the
// nearest RectMask at or above the text: the row) scrolls sideways, 100 units a second on
// average, in a loop: fade in, scroll, fade out, jump back. It starts with its beginning
// EDGE_MARGIN inside the mask's left edge and ends with its end EDGE_MARGIN inside the right
// edge; a question that fits stays centred, every letter in sight.
//
// The question text's rectangle must take the width of its text (Text::fitWidth) and have its
// anchors and pivot at the row's centre; the row decides 0.1 s after Initialize, once layout
// has run, whether it scrolls.
class UI_QuickGameSummary_QuestionItem : public Component {
public:
    static constexpr float EDGE_MARGIN = 100.f;
    static constexpr float SCROLL_SPEED = 100.f;

    // Where a text of this width rests in a mask of this width (x of its centre from the mask's
    // centre): at 0 without moving, or from `start` to `end`.
    struct Scroll {
        bool moves = false;
        float start = 0.f;
        float end = 0.f;
    };
    static Scroll ScrollFor(float textWidth, float maskWidth);

    Color wrongAnswerColor{1.f, 0.45f, 0.45f, 1.f};
    std::string matchedFont = "Bold";
    std::string unmatchedFont = "Regular";
    Ref<Text> questionText;
    Ref<SceneObject> questionRectTransform;
    Ref<MeshModifier> questionGradient; // the two-colour gradient effect on the question text
    Ref<CanvasGroup> canvasGroup;
    bool shouldTextMove = false;
    float startPosX = 0.f;
    float endPosX = 0.f;

    static void BindMethods();

    void Initialize(const std::string& question, bool isJinx);
    void FadeIn();
    // Ends a scroll or fade in progress, and the loop with it, and fades the row out in 0.1 s.
    void FadeOut();

    // The rectangle the question is seen through: the nearest object at or above the text with
    // a RectMask; the row itself when there is none.
    SceneObject* Viewport() const;

    Routine CheckForQuestionLength();
    void SetTextMovingPosition();
    void OnFadeInCompleted();
    void AnimateTextMoving();
    void OnTextMovingCompleted();
    void OnTextMovingFadeOut();
    void TextMovingTween(float value);
    void FadeTween(float value);
};

} // namespace tw
