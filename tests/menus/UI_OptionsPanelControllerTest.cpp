#include <gtest/gtest.h>

#include <vector>

#include "MenusFixture.h"
#include "consent_ads/RODOPrivacyMenu.h"
#include "engine/ui/CanvasGroup.h"
#include "menus/UI_OptionsPanelController.h"

namespace tw::test {
namespace {

class OptionsPanel : public MenusFixture {
protected:
    UI_OptionsPanelController* options = nullptr;
    double opened = 0.0;

    void Open() {
        BuildGame();
        ButtonAt("MainMenu/OptionsButton")->OnButtonPressed.Invoke();
        opened = engine->Time();
        options = Object("OptionsPanel")->GetComponent<UI_OptionsPanelController>();
        ASSERT_NE(options, nullptr);
    }
    std::vector<bool> Live() const {
        return {options->backButton->isInteractable, options->privacyButton->isInteractable,
                options->rateUsButton->isInteractable};
    }
    float Backdrop() const { return options->fadeBackground->color.a; }
    float Contents() const { return options->canvasGroup->alpha; }
    bool MenuUntouched() const {
        return Menu()->canvasGroup->alpha == 1.f && ButtonAt("MainMenu/QuickGameButton")->isInteractable &&
               ButtonAt("MainMenu/AdultsGameButton")->isInteractable &&
               ButtonAt("MainMenu/OptionsButton")->isInteractable;
    }
};

const std::vector<bool> DEAD{false, false, false};
const std::vector<bool> LIVE{true, true, true};

// Opening: the backdrop darkens to 0.8 over 0.5 s while the panel grows (0.6 s); the contents
// fade in over 0.5 s after that and the buttons are live at 1.1 s. Back before then is refused.
// An accepted Back makes the buttons dead at once, fades the contents out in 0.1 s and the
// backdrop in 0.5 s, and the panel is gone 0.85 s after the press. The menu never changes.
TEST_F(OptionsPanel, OpensAndClosesOnItsTimeline) {
    Open();
    EXPECT_EQ(Backdrop(), 0.f);
    EXPECT_EQ(Live(), DEAD);
    RunUntil(opened + 0.3);
    options->OnBackButtonPressed();
    RunUntil(opened + 0.5);
    EXPECT_FLOAT_EQ(Backdrop(), 0.8f);
    RunUntil(opened + 0.6);
    EXPECT_EQ(Contents(), 0.f);
    RunUntil(opened + 1.1 - FRAME);
    EXPECT_EQ(Live(), DEAD);
    RunUntil(opened + 1.1 + ONE_FRAME);
    EXPECT_EQ(Contents(), 1.f);
    EXPECT_EQ(Live(), LIVE);
    EXPECT_TRUE(MenuUntouched());

    options->backButton->OnButtonPressed.Invoke();
    const double back = engine->Time();
    EXPECT_EQ(Live(), DEAD);
    RunUntil(back + 0.1);
    EXPECT_EQ(Contents(), 0.f);
    RunUntil(back + 0.5);
    EXPECT_EQ(Backdrop(), 0.f);
    RunUntil(back + 0.8);
    ASSERT_NE(Object("OptionsPanel"), nullptr);
    RunUntil(back + 0.85 + ONE_FRAME);
    EXPECT_EQ(Object("OptionsPanel"), nullptr);
    EXPECT_TRUE(MenuUntouched());
}

// Each privacy press creates a new privacy menu above the panel, which stays open and live;
// rate us opens the store page and leaves the panel as it is.
TEST_F(OptionsPanel, PrivacyAndRateUsLeaveThePanelOpen) {
    Open();
    RunUntil(opened + 1.2);
    options->privacyButton->OnButtonPressed.Invoke();
    options->privacyButton->OnButtonPressed.Invoke();
    std::vector<RODOPrivacyMenu*> menus;
    engine->FindAll(menus);
    EXPECT_EQ(menus.size(), 2u);
    EXPECT_EQ(Live(), LIVE);

    options->rateUsButton->OnButtonPressed.Invoke();
    EXPECT_EQ(device.openedUrls, std::vector<std::string>{Globals::RateAppLink()});
    RunFor(1.0);
    EXPECT_EQ(Live(), LIVE);
    EXPECT_EQ(Contents(), 1.f);
    EXPECT_TRUE(Object("OptionsPanel")->GetComponent<UI_DynamicPanelCreation>()->IsOpen());
}

} // namespace
} // namespace tw::test
