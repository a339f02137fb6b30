// When saves fail (a full disk, a read-only folder), only the log used to say so: the player
// believed the game kept the round and the consent. Now a short notice on the main menu says
// so in the game's language while the menu is in front, never during a lobby or a round, and
// the next save that goes through takes it away.

#include <gtest/gtest.h>

#include <cerrno>

#include "MenusFixture.h"
#include "engine/system/Files.h"
#include "engine/ui/Text.h"
#include "menus/UI_QuickGamePanelController.h"
#include "round/QuickGameUI.h"

namespace tw::test {
namespace {

constexpr const char* NOTICE = "MainMenu/SaveNotice";
constexpr const char* QUICK_LOBBY = "QuickGamePanel";

int failWith = 0;
ssize_t FailingWrite(int, const void*, size_t) {
    errno = failWith;
    return -1;
}

class SaveNotice : public MenusFixture {
protected:
    // The notice's text while it is shown; nullopt while it is hidden.
    std::optional<std::string> Shown() const {
        const SceneObject* o = Object(NOTICE);
        if (!o || !o->ActiveInHierarchy()) return std::nullopt;
        return o->GetComponent<Text>()->text;
    }
    void FailSaves(int err) {
        failWith = err;
        ActiveFileOps().write = &FailingWrite;
    }
    void SavesWork() { ActiveFileOps() = PosixFileOps(); }
    UI_QuickGamePanelController* Quick() const {
        return Object(QUICK_LOBBY)->GetComponent<UI_QuickGamePanelController>();
    }
};

TEST_F(SaveNotice, ShowsOnTheMenuUntilASaveGoesThrough) {
    struct Case {
        int err;
        const char* language;
        const char* text;
    };
    const Case cases[] = {
        {ENOSPC, "English", "Your progress can't be saved: the disk is full"},
        {ENOSPC, "Polish", "Nie można zapisać postępów: dysk jest pełny"},
        {EROFS, "English", "Your progress can't be saved: the folder is read-only"},
        {EACCES, "Polish", "Nie można zapisać postępów: folder jest tylko do odczytu"},
        {EIO, "English", "Your progress can't be saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.err));
        SavesWork();
        StopEngine();
        ResetServices();
        StartEngine({1080.f, 2340.f});
        device.language = c.language;
        SavePlayer(false, 1, true);

        // The start-up save fails: the menu says so from its first frame.
        FailSaves(c.err);
        BuildGame();
        EXPECT_EQ(Shown(), c.text);

        // Not over a lobby: the menu has faded out, and the notice with it.
        ButtonAt("MainMenu/QuickGameButton")->OnButtonPressed.Invoke();
        for (int frame = 0; frame < 90; ++frame) {
            engine->Frame(FRAME);
            EXPECT_EQ(Shown(), std::nullopt) << "frame " << frame;
        }
        // Back on the menu, the save of the press failed too: the notice is back.
        Quick()->OnBackButtonPressed();
        RunFor(1.5);
        EXPECT_EQ(Shown(), c.text);

        // The disk has room again: the next save takes the notice away.
        SavesWork();
        Player().sound = !Player().sound;
        ASSERT_TRUE(UserPreferences::instance()->Save());
        engine->Frame(FRAME);
        EXPECT_EQ(Shown(), std::nullopt);
        if (HasFailure()) return;
    }
}

// A round is played with the notice hidden, even while its saves fail.
TEST_F(SaveNotice, IsNeverShownDuringARound) {
    SavePlayer(false, 3, true);
    FailSaves(ENOSPC);
    BuildGame();
    ASSERT_TRUE(Shown());
    ButtonAt("MainMenu/QuickGameButton")->OnButtonPressed.Invoke();
    RunFor(1.5);
    Press("QuickGamePanel/Panel/PlayButton");
    int roundFrames = 0;
    for (int frame = 0; frame < 60 * 20; ++frame) {
        engine->Frame(FRAME);
        if (engine->FindFirst<QuickGameUI>()) ++roundFrames;
        EXPECT_EQ(Shown(), std::nullopt) << "frame " << frame;
        if (HasFailure()) return;
    }
    EXPECT_GT(roundFrames, 0) << "no round was played";
}

} // namespace
} // namespace tw::test
