#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/templates/TemplateRef.h"
#include "engine/ui/CanvasGroup.h"
#include "round/IGameLobby.h"

namespace tw {

class UI_Button;
class UI_DeckPicker;
class UI_DynamicPanelCreation;

// The quick-game lobby: a description, the deck picker, Play, Back and How to play. The
// round plays the deck chosen in the picker (the standard set, "Mixed", by default).
// Grows out of the main menu's quick-game button; its contents fade in when it has grown.
// Play creates a round inside the lobby's panel and hands it the lobby; the round comes back
// through IGameLobby. Until the player has been through the how-to-play panel once, Play is
// shown at half alpha under an overlay and does not react.
//
// The lobby's buttons are dead while its contents are not shown: while the panel grows and
// its contents fade in, during a round (a tap on the invisible Play under a running round
// would start a second one) and from the moment it starts closing. Play and How to play are
// also refused outright while a round is inside the lobby: nothing opens over a round.
class UI_QuickGamePanelController : public Component, public IGameLobby {
public:
    static constexpr float FADE_IN_SECONDS = 0.5f;
    static constexpr float FADE_OUT_SECONDS = 0.15f;
    static constexpr float BLOCKED_PLAY_ALPHA = 0.5f;

    TemplateRef quickGamePrefab;
    TemplateRef howToPlayPrefab;
    Ref<CanvasGroup> playButtonCanvasGroup;
    Ref<UI_Button> playButton;
    Ref<CanvasGroup> backButtonCanvasGroup;
    // Its object's rectangle is also where the how-to-play panel grows from.
    Ref<CanvasGroup> howToPlayButtonCanvasGroup;
    // The parent under which the round is created.
    Ref<SceneObject> panelTransform;
    // An overlay on Play, shown while the how-to-play has not been watched.
    Ref<SceneObject> playButton_howToPlayBlockage;
    Ref<CanvasGroup> howToPlayBlockageCanvasGroup;
    Ref<CanvasGroup> descriptionCanvasGroup;
    // The deck picker and its group: it fades with the contents and its chips live and die
    // with the other buttons.
    Ref<UI_DeckPicker> deckPicker;
    Ref<CanvasGroup> deckPickerCanvasGroup;

    // IGameLobby: contents back in (end of growth; a round was left).
    void FadeIn() override;
    // IGameLobby: shrink into the menu button with the round and summary inside; menu back.
    void CompactPanel() override;
    void FadeOut();

    void OnPlayButtonPressed();
    void OnBackButtonPressed();
    void OnHowToPlayPressed();
    // The how-to-play panel's OK action: the flag is saved and Play unblocked at once.
    void OnHowToPlayWatched();

    void FadingTween(float value);
    void OnFadeInCompleted();

    // Play goes live or dead again as the chosen deck can be played or not (the players' own
    // deck needs six questions), when the lobby's buttons are live.
    void RefreshPlay();

    float MaxPlayButtonCanvasAlpha() const { return maxPlayButtonCanvasAlpha; }
    bool IsPlayBlocked() const { return playBlocked; }

    static void BindMethods();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    // Back, How to play, the deck chips and, unless blocked, Play.
    void SetButtonsInteraction(bool interactable);
    // A round (or its summary) is inside the lobby and not yet going.
    bool RoundInside() const;
    UI_DynamicPanelCreation* Panel() const;
    static UI_Button* ButtonOf(const Ref<CanvasGroup>& group);
    bool DeckPlayable() const;

    float maxPlayButtonCanvasAlpha = 1.f;
    // Where the contents' fade stands (0 hidden, 1 shown).
    float contentsFade = 0.f;
    bool playBlocked = false;
    bool buttonsLive = false;
};

} // namespace tw
