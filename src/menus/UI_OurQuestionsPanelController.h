#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/TemplateRef.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tw {

class TextField;
class UI_Button;
class UI_DynamicPanelCreation;

// The editor of the players' own deck ("Our questions"), grown out of its chip in the
// quick-game lobby over a dimmed backdrop, as the how-to-play panel is: the deck's questions
// in a list that scrolls with a drag, a field to type a new one (or change the one tapped),
// a delete on each row with an undo, Share, and Done. Every change is saved at once; what the
// rules or the deck refuse is said on the message line, in the game's language. Until the
// deck holds six questions the panel says how many more a round needs.
//
// Its buttons are live from the end of its contents' fade-in until Done.
class UI_OurQuestionsPanelController : public Component {
public:
    static constexpr float FADE_IN_SECONDS = 0.5f;
    static constexpr float FADE_OUT_SECONDS = 0.1f;
    static constexpr float BACKGROUND_FADE_SECONDS = 0.5f;
    // How long Undo stays after a delete.
    static constexpr float UNDO_SECONDS = 6.f;
    // A drag this far (reference units) scrolls the list instead of pressing a row.
    static constexpr float DRAG_THRESHOLD = 24.f;

    Ref<CanvasGroup> canvasGroup;
    Ref<Image> fadeBackground;
    Ref<TextField> field;
    Ref<UI_Button> addButton;
    Ref<Text> addLabel;
    Ref<Text> statusText;
    Ref<Text> messageText;
    // The list: rows are made from rowPrefab under listContent, which moves inside the
    // masked listViewport.
    Ref<SceneObject> listViewport;
    Ref<SceneObject> listContent;
    TemplateRef rowPrefab;
    float rowHeight = 124.f;
    float rowSpacing = 14.f;
    Ref<UI_Button> undoButton;
    Ref<UI_Button> shareButton;
    Ref<UI_Button> doneButton;

    // The field's text as a new question, or as the question being changed.
    void OnAddButtonPressed();
    // The field refused a character it cannot show (or text past 100 characters).
    void OnFieldRefused();
    // Adds (or, while one is being changed, changes) a question from this text.
    void SubmitText(const std::string& text);
    // A row was tapped: its question goes into the field to be changed.
    void EditRow(std::size_t index);
    void DeleteRow(std::size_t index);
    void OnUndoButtonPressed();
    void OnShareButtonPressed();
    void OnDoneButtonPressed();
    // Called after Done (the lobby looks at Play again).
    void SetOnClosed(std::function<void()> action) { onClosed = std::move(action); }

    void FadeIn();
    void OnFadeInCompleted();
    void FadingTween(float value);
    void BackgroundFadingTween(float value);

    // The rows shown, the scroll offset (0: the top), and the index of the question being
    // changed (none: -1).
    std::size_t RowCount() const { return rowCount; }
    float ScrollOffset() const { return scroll; }
    void ScrollTo(float offset);
    int EditingIndex() const { return editing; }
    const std::string& Message() const { return message; }

    static void BindMethods();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    UI_DynamicPanelCreation* Panel() const;
    void SetButtonsInteraction(bool interactable);
    void Rebuild();
    void ShowStatus();
    void Say(const std::string& text);
    std::string Label(const char* section) const;
    float MaxScroll() const;
    Routine HideUndoLater(int generation);

    std::function<void()> onClosed;
    std::size_t rowCount = 0;
    float scroll = 0.f;
    int editing = -1;
    std::string message;
    bool buttonsLive = false;
    // The last delete, for Undo.
    std::size_t undoIndex = 0;
    std::string undoText;
    int undoGeneration = 0;
    // A drag in progress over the list: where it started and the scroll then.
    bool tracking = false;
    bool dragging = false;
    float dragStartY = 0.f;
    float dragStartScroll = 0.f;
    float maxFadeBackgroundAlpha = 0.8f;
};

} // namespace tw
