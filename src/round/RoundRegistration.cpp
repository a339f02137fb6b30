#include "round/RoundRegistration.h"

#include <utility>

#include "localisation/LocalisationRegistration.h"
#include "widgets/WidgetsRegistration.h"

#include "round/DotsAnimation.h"
#include "round/IGameLobby.h"
#include "round/OurQuestions.h"
#include "round/QuickGameController.h"
#include "round/QuickGameSummaryController.h"
#include "round/QuickGameSummaryScore.h"
#include "round/QuickGameUI.h"
#include "round/ThinkBubbleDot.h"
#include "round/UI_AnswerActionGroup.h"
#include "round/UI_QuickGameSummary_QuestionItem.h"
#include "round/UI_SayItText.h"
#include "round/UI_TimeToThinkCounter.h"

namespace tw {

void RegisterRoundComponents() {
    static bool registered = false; // asked for by every layer above: done the first time only
    if (std::exchange(registered, true)) return;
    RegisterLocalisationComponents();
    RegisterWidgetsComponents();
    IGameLobby::BindMethods();
    UI_TimeToThinkCounter::BindMethods();
    UI_SayItText::BindMethods();
    UI_AnswerActionGroup::BindMethods();
    ThinkBubbleDot::BindMethods();
    DotsAnimation::BindMethods();
    QuickGameUI::BindMethods();
    QuickGameController::BindMethods();
    OurQuestions::BindMethods();
    QuickGameSummaryScore::BindMethods();
    UI_QuickGameSummary_QuestionItem::BindMethods();
    QuickGameSummaryController::BindMethods();
}

} // namespace tw
