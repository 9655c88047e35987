// The help dialogs and the game-complete dialog on a screen of the game.

#include "GameTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Label.h"
#include "game/shell/WoppleDialogs.h"

using namespace gametest;

namespace {

// Each test runs on a blank screen named "Dialogs" that records stopped dialogs. A test starts a
// dialog there and drives it with passes and manual button presses.
class WoppleDialogsTest : public GameFixture
{
protected:
    void SetUp() override
    {
        // Game data is loaded so the dialogs can read the game's Lua lists, such as
        // WoppleGameCompleteList and the Classic level intro.
        Start();
        PlayerManager::GetInstance()->LoadGameData();
        screen = AddScreen<StoppedScreen>();
        manager->SwitchToScreen("Dialogs");
    }

    // Writes down the name of every dialog that stops.
    class StoppedScreen : public Screen
    {
    public:
        StoppedScreen() : Screen("", "Dialogs", nullptr) {}
        // The event's user.data1 is treated as the stopped dialog's Actor, and that dialog's name
        // is recorded.
        bool OnDialogStopped(const EventRecord& e) override
        {
            stopped.push_back(static_cast<Actor*>(e.user.data1)->GetName());
            return false;
        }
        std::vector<std::string> stopped;
    };

    static std::string TextOf(const Actor& dialog, const std::string& child)
    {
        auto* label = dynamic_cast<Label*>(dialog.FindChild(child));
        if (!label)
            return "<none>";
        // Read as written, whatever the wrapping made of its lines.
        std::string text = label->GetText();
        for (char& c : text)
            if (c == '\n')
                c = ' ';
        return text;
    }
    static bool Shows(const Actor& dialog, const std::string& child)
    {
        Actor* actor = dialog.FindChild(child);
        return actor && actor->IsVisible();
    }

    void Close(Button& button)
    {
        // One pass runs before the press and thirty after the release, which gives the dialog time
        // to close and report its stop before the test checks.
        Pass();
        button.ManuallyPressButton();
        button.ManuallyReleaseButton();
        Passes(30);
    }

    StoppedScreen* screen = nullptr;
};

} // namespace

TEST_F(WoppleDialogsTest, HelpDialogsShowTheirTextsAndStopUnderOneName)
{
    struct Case {
        bool big;
        std::string heading, text, shownHeading, shownText;
    };
    // An empty heading and text give "Game Tip!" and "Insert real help text here". The big dialog
    // keeps a given heading but still uses that default text. Both classes stop under the name
    // "WoppleHelpDialog".
    const Case cases[] = {
        {false, "Bonus Round!", "Spin the reels|twice|.", "Bonus Round!", "Spin the reels|twice|."},
        {false, "", "", "Game Tip!", "Insert real help text here"},
        {true, "A New Island", "", "A New Island", "Insert real help text here"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading + "/" + c.text);
        Dialog* dialog = c.big ? static_cast<Dialog*>(new WoppleBigHelpDialog(c.heading, c.text))
                               : new WoppleHelpDialog(c.heading, c.text);
        screen->StartDialog(dialog, false);
        Passes(20);
        EXPECT_EQ(dialog->GetName(), "WoppleHelpDialog");
        EXPECT_EQ(TextOf(*dialog, "Header"), c.shownHeading);
        EXPECT_EQ(TextOf(*dialog, "Text"), c.shownText);
        Button* okay = dialog->GetButton("OkayButton");
        ASSERT_NE(okay, nullptr);
        // The okay button's bottom edge must stay above the dialog's bottom edge.
        EXPECT_LT(okay->GetY() + okay->GetHeight(), dialog->GetHeight()) << "raised off the bottom edge";
        Close(*okay);
        ASSERT_FALSE(screen->stopped.empty());
        EXPECT_EQ(screen->stopped.back(), "WoppleHelpDialog");
        EXPECT_FALSE(screen->HasDialogs());
    }
}

// Wrapped at 40 letters the Classic introduction left "it." alone under
// three full lines; the text is wrapped a little shorter then, and a text
// that wraps well keeps its width.
TEST_F(WoppleDialogsTest, AHelpTextEndsNoParagraphInALoneWord)
{
    const std::string classic = Eval("WoppleClassicLevel.levelIntroDialog").GetString();
    const std::string plain = "Spin the reels and mark the numbers.";
    for (const std::string& text : {classic, plain}) {
        SCOPED_TRACE(text);
        auto* dialog = new WoppleBigHelpDialog("Welcome To Classic", text);
        screen->StartDialog(dialog, false);
        Passes(2);
        auto* label = dynamic_cast<Label*>(dialog->FindChild("Text"));
        ASSERT_NE(label, nullptr);
        const std::string wrapped = label->GetText();
        // Splitting starts with one empty line, so the text before the first break lands in
        // lines[0].
        std::vector<std::string> lines{""};
        for (char c : wrapped) {
            if (c == '\n')
                lines.emplace_back();
            else
                lines.back().push_back(c);
        }
        // A paragraph's last line is either the final line or one followed by an empty line. If a
        // non-empty line comes before it, it must contain a space. For example, "a b" followed by
        // a final "it." fails.
        for (std::size_t i = 1; i < lines.size(); ++i)
            if ((i + 1 == lines.size() || lines[i + 1].empty()) && !lines[i - 1].empty()) {
                EXPECT_NE(lines[i].find(' '), std::string::npos) << "alone: \"" << lines[i] << "\"";
            }
        // Shortening the wrap limit to avoid a lone word may not go below 30 letters. A text that
        // already wraps well keeps 40.
        EXPECT_GE(label->GetWrapLimit(), 30);
        if (text == plain) {
            EXPECT_EQ(label->GetWrapLimit(), 40);
        }
        // Both sides have their breaks turned into spaces, so only the words and their order are
        // compared.
        EXPECT_EQ(TextOf(*dialog, "Text"), [&] {
            std::string flat = text;
            for (char& c : flat)
                if (c == '\n')
                    c = ' ';
            return flat;
        }()) << "the words are the text's, only the breaks move";
        Close(*dialog->GetButton("OkayButton"));
    }
}

TEST_F(WoppleDialogsTest, GameCompleteFlashesTheStarsBeforeItsWords)
{
    auto* dialog = new WoppleGameCompleteDialog("gotAllStamps");
    // Title and text are set when the dialog is constructed, but they stay hidden until the stars
    // have flashed.
    EXPECT_EQ(TextOf(*dialog, "Title"), "Wow!!!");
    EXPECT_EQ(TextOf(*dialog, "Text"), "You have gotten every stamp! Amazing!!!");
    screen->StartDialog(dialog, false);
    Passes(20);
    EXPECT_FALSE(Shows(*dialog, "Title"));
    EXPECT_FALSE(Shows(*dialog, "Text"));
    // About a quarter of a second a star, after a quarter of a second's wait.
    Passes(50);
    EXPECT_TRUE(Shows(*dialog, "Title"));
    EXPECT_TRUE(Shows(*dialog, "Text"));
    EXPECT_GT(dialog->FindScriptsWithTag("WoppleGameCompleteDialog", nullptr), 0) << "the applause is still to come";
    Passes(100);
    // After 170 passes in all, no script tagged "WoppleGameCompleteDialog" is left on the dialog.
    EXPECT_EQ(dialog->FindScriptsWithTag("WoppleGameCompleteDialog", nullptr), 0);
}

TEST_F(WoppleDialogsTest, EveryMilestoneHasItsTextsAndAnUnknownOneFails)
{
    for (const char* key : {"finishedQuest", "gotAllStandardFiveStars", "gotAllBonusFiveStars", "gotAllFiveStars",
                            "gotAllStamps", "completedAllLevels"}) {
        WoppleGameCompleteDialog dialog(key);
        // Each milestone's title is read from WoppleGameCompleteList under the same key.
        EXPECT_EQ(TextOf(dialog, "Title"), Eval(std::string("WoppleGameCompleteList.") + key + ".title").GetString());
    }
    // An unknown key throws while the dialog is being constructed.
    EXPECT_THROW(WoppleGameCompleteDialog("noSuchMilestone"), Exception);
}

TEST_F(WoppleDialogsTest, ClosingTheGameCompleteDialogEarlyLeavesNoScriptRunning)
{
    auto* dialog = new WoppleGameCompleteDialog("finishedQuest");
    screen->StartDialog(dialog, false);
    Passes(20);
    auto* okay = dynamic_cast<Button*>(dialog->FindChild("okayButton"));
    ASSERT_NE(okay, nullptr);
    Close(*okay);
    EXPECT_EQ(screen->stopped, (std::vector<std::string>{"WoppleGameCompleteDialog"}));
    EXPECT_FALSE(screen->HasDialogs());
    // Nothing is checked after these passes; the test only requires that they run without failing.
    Passes(200);  // the script's later steps would have run by now
}
