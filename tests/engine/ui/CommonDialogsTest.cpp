// The engine's common dialogs: the application's library and the tools' way
// to it, the options dialog and its bound settings, the name entry (its limit,
// its keys and the name it stores), the load-saved-game and quit dialogs, and
// the credits' pages.

#include "DialogTestSupport.h"
#include "engine/runtime/Font.h"
#include "engine/ui/CommonDialogs.h"
#include "engine/ui/CreditsDialog.h"
#include "engine/ui/Label.h"
#include "engine/ui/OptionsDialog.h"
#include "engine/ui/RadioButton.h"
#include "engine/ui/RadioButtonGrid.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/TextBox.h"

#include <gmock/gmock.h>

using namespace dialogtest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Adds to the dialog fixture the lookups these tests share: the application's library, a typed
// child by name, the current player and the texts of a dialog's own labels.
class CommonDialogsTest : public DialogFixture
{
protected:
    // Reads the library again on each call, so once SetCommonDialogs has installed another
    // library, later calls reach that one. The pointer is not checked here; the first test asserts
    // it is non-null.
    CommonDialogLibrary& Library() { return *app->GetCommonDialogs(); }

    // The dynamic_cast gives null both for a missing child and for one of another type. Either way
    // the expectation records a failure naming the child, the test goes on, and the null is
    // returned.
    template <typename T>
    T* Child(Actor& parent, const std::string& name)
    {
        auto* child = dynamic_cast<T*>(parent.FindChild(name, true));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // The player that PlayerManager reports as current for the argument 1. The name tests write to
    // and read from this player's tables.
    Player* CurrentPlayer() { return PlayerManager::GetInstance()->GetCurrentPlayer(1); }

    // Every label directly on the dialog, by text.
    static std::vector<std::string> LabelTexts(const Actor& dialog)
    {
        std::vector<std::string> texts;
        // Only the dialog's direct children are walked, so labels nested inside buttons or other
        // actors are not counted. The texts come back in child order.
        for (Actor* child : dialog.GetChildren())
            if (auto* label = dynamic_cast<Label*>(child))
                texts.push_back(label->GetText());
        return texts;
    }
};

// A library of the game's kind: it replaces one factory.
class OwnLibrary : public CommonDialogLibrary
{
public:
    // Passing true makes the quit dialog carry the "SavedGameLabel" line, as the last quit test
    // shows. Every other factory stays inherited.
    Dialog* CreateAreYouSureQuitDialog() override { return new AreYouSureQuitDialog(true); }
};

} // namespace

TEST_F(CommonDialogsTest, TheApplicationOwnsALibraryThatTheGameCanReplaceAndTheToolsReach)
{
    // Registers StartCommonDialog among the tool functions on the application's Lua state, which
    // the loop below calls.
    VelkLuaState::RegisterToolFunctions(app->GetLuaState());
    ASSERT_NE(app->GetCommonDialogs(), nullptr);
    // Held by a unique_ptr because this dialog is never shown, so no screen deletes it.
    std::unique_ptr<Dialog> quit(Library().CreateAreYouSureQuitDialog());
    EXPECT_EQ(quit->GetName(), "QuitDialog");
    EXPECT_EQ(quit->FindChild("SavedGameLabel"), nullptr);

    // Library() now reaches OwnLibrary, so the next quit dialog carries the saved-game line.
    app->SetCommonDialogs(new OwnLibrary);
    std::unique_ptr<Dialog> saved(Library().CreateAreYouSureQuitDialog());
    EXPECT_NE(saved->FindChild("SavedGameLabel"), nullptr);
    // The factories it keeps are the engine's.
    std::unique_ptr<Dialog> load(Library().CreateLoadSavedGameDialog());
    EXPECT_NE(dynamic_cast<LoadSavedGameDialog*>(load.get()), nullptr);

    // Each kind opens on the current screen from the tools' console, behind those open already.
    for (const char* kind : {"Options", "EnterName", "LoadSavedGame", "AreYouSureQuit", "Credits"}) {
        SCOPED_TRACE(kind);
        LuaObject dialog = Eval(std::string("StartCommonDialog('") + kind + "')");
        auto* shown = dynamic_cast<Dialog*>(Object::FromLuaObject(dialog));
        ASSERT_NE(shown, nullptr);
        // Each dialog started from Lua is appended at the back of the screen's list. Yet the top
        // dialog stays the first one opened, the options, so every later kind opens behind it. The
        // game stays paused throughout.
        EXPECT_EQ(screen->GetDialogs().back(), shown);
        EXPECT_EQ(screen->GetTopDialog("")->GetName(), "OptionsDialog");
        EXPECT_TRUE(app->IsGamePaused());
    }
    LuaState lua = app->GetLuaState();
    // DoString returns non-zero when the chunk raises an error, and PopErrorMessage then yields
    // the text naming the unknown kind.
    EXPECT_NE(lua.DoString("StartCommonDialog('Nonsense')"), 0);
    EXPECT_THAT(lua.PopErrorMessage(), HasSubstr("There is no common dialog \"Nonsense\""));
}

TEST_F(CommonDialogsTest, TheOptionsScrollbarsWriteAndFollowTheirSettings)
{
    auto* options = Show(dynamic_cast<OptionsDialog*>(Library().CreateOptionsDialog()));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetName(), "OptionsDialog");
    EXPECT_EQ(options->GetTitle()->GetText(), "Options");
    EXPECT_EQ(options->GetWidth(), 500);
    auto* music = Child<Scrollbar>(*options, "MusicVolumeScrollbar");
    auto* sound = Child<Scrollbar>(*options, "SoundEffectsScrollbar");
    // The starting values come from the music and sound settings that the fixture provides. Only
    // the sound bar plays a scroll sound.
    EXPECT_DOUBLE_EQ(music->GetValue().ToDouble(), 40);
    EXPECT_DOUBLE_EQ(sound->GetValue().ToDouble(), 75);
    EXPECT_FALSE(music->GetPlayScrollSound());
    EXPECT_TRUE(sound->GetPlayScrollSound());

    // The new value reaches the setting only after a pass of the main loop. Likewise a change made
    // from Lua moves the bar only after the next Pass.
    music->SetValue(65, true);
    Pass();
    EXPECT_DOUBLE_EQ(Setting("music_volume").ToDouble(), 65);
    Lua("Config.sfx_volume = 20");
    Pass();
    EXPECT_DOUBLE_EQ(sound->GetValue().ToDouble(), 20);

    // Rows: each label ends 10 pixels before the column (250 - 60) on its row.
    auto* musicLabel = Child<Label>(*options, "MusicVolume");
    EXPECT_EQ(musicLabel->GetX() + musicLabel->GetWidth(), 180);
    EXPECT_EQ(musicLabel->GetY() + musicLabel->GetHeight() / 2, 20 + 115);
    EXPECT_EQ(music->GetX(), 200);
    EXPECT_EQ(sound->GetY() + sound->GetHeight() / 2, 20 + 160);
}

TEST_F(CommonDialogsTest, TheOptionsDialogFollowsTheScreenModeAndStoresTheSkill)
{
    auto* options = Show(dynamic_cast<OptionsDialog*>(Library().CreateOptionsDialog()));
    auto* display = Child<Label>(*options, "DisplayLabel");
    auto* acceleration = Child<Label>(*options, "3DAccelerationLabel");
    EXPECT_EQ(display->GetText(), "Window");
    EXPECT_EQ(acceleration->GetText(), "Off");
    Lua("Config.full_screen = true");
    // The display label follows the setting only after a pass, going from "Window" to "Full
    // Screen".
    Pass();
    EXPECT_EQ(display->GetText(), "Full Screen");
    // The state label stands clear of its switch.
    auto* fullScreen = Child<Button>(*options, "FullScreenButton");
    EXPECT_LT(display->GetX() + display->GetWidth(), fullScreen->GetX());

    // Without an accelerated display the switch falls back at once; the label says what is.
    Click(*Child<Button>(*options, "3DAccelerationButton"));
    Pass();
    // The expected text is taken from the engine's real acceleration state, so the test holds with
    // or without a hardware-accelerated display.
    EXPECT_EQ(acceleration->GetText(), app->IsHWAccelEnabled() ? "On" : "Off");
    EXPECT_EQ(options->GetResultButtonName(), "3DAccelerationButton");
    // The click sets a result button name, yet this button does not stop the dialog.
    EXPECT_FALSE(options->IsStopping());

    // No skill yet: casual; a click stores the one chosen.
    RadioButtonGrid* grid = options->GetSkillGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(Child<RadioButton>(*grid, "casual")->IsChecked());
    EXPECT_FALSE(Child<RadioButton>(*grid, "kid")->IsChecked());
    // The click stores "gamer" under "player.skill" in the current player's options table at once,
    // with no pass, and moves the check mark from casual.
    Click(*Child<RadioButton>(*grid, "gamer"));
    EXPECT_EQ(CurrentPlayer()->GetOptionsTable()["player.skill"].GetString(), "gamer");
    EXPECT_TRUE(Child<RadioButton>(*grid, "gamer")->IsChecked());
    EXPECT_FALSE(Child<RadioButton>(*grid, "casual")->IsChecked());

    // Credits opens in front of the options that opened it, though they were first.
    Click(*Child<Button>(*options, "CreditsButton"));
    // The credits dialog becomes the top dialog while the options dialog keeps the back of the
    // list.
    EXPECT_EQ(screen->GetTopDialog("")->GetName(), "CreditsDialog");
    EXPECT_EQ(screen->GetDialogs().back(), options);
}

TEST_F(CommonDialogsTest, TheNameBoxTakesNineLettersAndOnlyAltPressesTheButtons)
{
    auto* dialog = Show(dynamic_cast<EnterNameDialog*>(Library().CreateEnterNameDialog("Ann")));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetName(), "EnterNameDialog");
    TextBox* box = dialog->GetTextBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetText(), "Ann");
    // The box is centred at (200, 150). Each lower button's bottom edge sits at 265, 35 pixels
    // above 300.
    EXPECT_EQ(box->GetX() + box->GetWidth() / 2, 200);
    EXPECT_EQ(box->GetY() + box->GetHeight() / 2, 150);
    for (Button* button : dialog->GetLowerButtons())
        EXPECT_EQ(button->GetY() + button->GetHeight(), 300 - 35);

    // 'o' and 'c' are letters of the name...
    for (int key : {'o', 'c', 'e', 'l', 'i', 'a'})
        Stroke(key);
    // "Ann" plus six strokes gives nine letters. That is the box's limit, so the tenth stroke 'x'
    // is dropped.
    EXPECT_EQ(box->GetText(), "Annocelia");
    EXPECT_FALSE(dialog->IsStopping());
    // ...and a tenth does not fit.
    Stroke('x');
    EXPECT_EQ(box->GetText(), "Annocelia");

    // Alt+'o' is Okay.
    Stroke('o', KMOD_LALT);
    EXPECT_EQ(box->GetText(), "Annocelia");
    EXPECT_TRUE(dialog->IsStopping());
    EXPECT_EQ(dialog->GetResultButtonName(), "OkayButton");
}

TEST_F(CommonDialogsTest, OkayStoresTheNameInThePlayerBeforeTheOwnerHearsOfIt)
{
    Player* player = CurrentPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsUnused());
    auto* dialog = Show(dynamic_cast<EnterNameDialog*>(Library().CreateEnterNameDialog("")));
    // The name is typed with a space before and after it, and Return stores it as "Bea" with no
    // spaces around it.
    for (int key : {' ', 'B', 'e', 'a', ' '})
        Stroke(key);
    Stroke(SDLK_RETURN);
    // The name is in the player's table straight after the stroke, before the passes that let the
    // owner hear "stopped" and then delete the dialog.
    EXPECT_EQ(player->GetTable()["Name"].GetString(), "Bea");
    Passes(20);
    EXPECT_THAT(screen->Take(), ElementsAre("stopped EnterNameDialog OkayButton", "delete EnterNameDialog"));

    // Cancel keeps the name; an empty name on Okay leaves it too.
    dialog = Show(dynamic_cast<EnterNameDialog*>(Library().CreateEnterNameDialog("Zed")));
    // Escape is Cancel, so "Zed" is not stored. Okay on an empty box also leaves "Bea" in place.
    Stroke(SDLK_ESCAPE);
    Passes(20);
    EXPECT_EQ(player->GetTable()["Name"].GetString(), "Bea");
    dialog = Show(dynamic_cast<EnterNameDialog*>(Library().CreateEnterNameDialog("")));
    Stroke(SDLK_RETURN);
    EXPECT_EQ(player->GetTable()["Name"].GetString(), "Bea");
    Passes(20);

    // Another subject, or none.
    Player* second = PlayerManager::GetInstance()->GetPlayer(2);
    dialog = Show(dynamic_cast<EnterNameDialog*>(Library().CreateEnterNameDialog("Cy")));
    // SetSubjectPlayer sends the name to player 2, and player 1 keeps "Bea".
    dialog->SetSubjectPlayer(second);
    Stroke(SDLK_RETURN);
    EXPECT_EQ(second->GetTable()["Name"].GetString(), "Cy");
    EXPECT_EQ(player->GetTable()["Name"].GetString(), "Bea");
}

TEST_F(CommonDialogsTest, ReturnResumesTheSavedGameAndNewNeedsItsOwnKey)
{
    auto* dialog = Show(Library().CreateLoadSavedGameDialog());
    EXPECT_EQ(dialog->GetName(), "LoadSavedGameDialog");
    EXPECT_EQ(dialog->GetTitle()->GetText(), "Load Last Game?");
    Button* fresh = dialog->GetButton("OkayButton");
    Button* resume = dialog->GetButton("ResumeButton");
    ASSERT_NE(resume, nullptr);
    EXPECT_EQ(fresh->GetLabel()->GetText(), "New");
    // The Okay button is labelled "New" and answers only to 'n'.
    EXPECT_EQ(fresh->GetShortcutKey(), 'n');
    EXPECT_EQ(resume->GetLabel()->GetText(), "Resume");
    EXPECT_EQ(resume->GetLabel()->GetFont()->GetPointSize(), 29);
    // Resume stands centred over New, 5 pixels above it.
    EXPECT_EQ(resume->GetX() + resume->GetWidth() / 2, fresh->GetX() + fresh->GetWidth() / 2);
    // Resume sits 5 pixels above New, whose bottom edge is 45 pixels above 420, at 375.
    EXPECT_EQ(resume->GetY() + resume->GetHeight() + 5, fresh->GetY());
    EXPECT_EQ(fresh->GetY() + fresh->GetHeight(), 420 - 45);
    EXPECT_THAT(LabelTexts(*dialog), ::testing::IsSupersetOf({std::string("Your last game was saved."),
                                                               std::string("Would you like to\nRESUME playing or\n"
                                                                           "begin a NEW game?")}));

    // Return selects Resume and not the Okay-named New button. Only 'n' gives "OkayButton".
    Stroke(SDLK_RETURN);
    Passes(20);
    EXPECT_THAT(screen->Take(), ElementsAre("stopped LoadSavedGameDialog ResumeButton", "delete LoadSavedGameDialog"));
    dialog = Show(Library().CreateLoadSavedGameDialog());
    Stroke('n');
    Passes(20);
    EXPECT_THAT(screen->Take(), ElementsAre("stopped LoadSavedGameDialog OkayButton", "delete LoadSavedGameDialog"));
}

TEST_F(CommonDialogsTest, TheEngineQuitDialogAsksWithoutTheSavedGameLine)
{
    auto* dialog = Show(Library().CreateAreYouSureQuitDialog());
    EXPECT_EQ(dialog->GetTitle()->GetText(), "Are You Sure\nYou Want To Quit?");
    EXPECT_THAT(LabelTexts(*dialog), ::testing::Not(::testing::Contains("Your game will be saved")));
    EXPECT_EQ(dialog->GetButton("OkayButton")->GetLabel()->GetText(), "Yes");
    EXPECT_EQ(dialog->GetButton("CancelButton")->GetLabel()->GetText(), "No");
    // Yes left of the middle, No right of it, both 35 pixels off the bottom.
    EXPECT_EQ(dialog->GetButton("OkayButton")->GetX() + dialog->GetButton("OkayButton")->GetWidth() / 2, 130);
    EXPECT_EQ(dialog->GetButton("CancelButton")->GetX() + dialog->GetButton("CancelButton")->GetWidth() / 2, 260);
    EXPECT_EQ(dialog->GetButton("CancelButton")->GetY() + dialog->GetButton("CancelButton")->GetHeight(), 265);
    Stroke(SDLK_ESCAPE);
    Passes(20);
    // Escape closes the dialog through Cancel, and the screen logs the stop and then the deletion.
    EXPECT_THAT(screen->Take(), ElementsAre("stopped QuitDialog CancelButton", "delete QuitDialog"));

    std::unique_ptr<AreYouSureQuitDialog> saving(new AreYouSureQuitDialog(true));
    Label* line = dynamic_cast<Label*>(saving->FindChild("SavedGameLabel"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetText(), "Your game will be saved");
    // The saving variant, built directly and never shown, centres its extra line at y 160.
    EXPECT_EQ(line->GetY() + line->GetHeight() / 2, 160);
}

TEST_F(CommonDialogsTest, CreditsTurnTheirPagesAndEnableOnlyTheWaysOnward)
{
    // The pages are set in Resources before the dialog is built, and CreditsDialog reads them when
    // constructed, here giving three named Actors.
    Lua("Resources.CreditsDialog = { pages = {"
        " { class = 'Actor', name = 'one' }, { class = 'Actor', name = 'two' }, { class = 'Actor', name = 'three' } } }");
    auto* credits = Show(new CreditsDialog);
    EXPECT_EQ(credits->GetName(), "CreditsDialog");
    EXPECT_EQ(credits->GetPageCount(), 3);
    Button* next = credits->GetButton("NextButton");
    Button* prev = credits->GetButton("PrevButton");
    Button* okay = credits->GetButton("OkayButton");
    ASSERT_NE(next, nullptr);
    ASSERT_NE(prev, nullptr);
    EXPECT_EQ(okay->GetY() + okay->GetHeight(), 540 - 50);
    // The row reads Prev, Okay, Next, with 5-pixel gaps, all on Okay's line. Okay's bottom edge is
    // at 490, 50 above 540.
    EXPECT_EQ(next->GetX(), okay->GetX() + okay->GetWidth() + 5);
    EXPECT_EQ(prev->GetX() + prev->GetWidth() + 5, okay->GetX());
    EXPECT_EQ(next->GetY(), okay->GetY());

    auto shows = [&](const char* name, bool prevOn, bool nextOn) {
        SCOPED_TRACE(name);
        ASSERT_NE(credits->GetPageActor(), nullptr);
        EXPECT_EQ(credits->GetPageActor()->GetName(), name);
        // The holder keeps exactly one child, so turning a page replaces the old page actor
        // instead of stacking a new one on it.
        EXPECT_EQ(credits->GetPageHolder()->GetNumChildren(), 1u);
        EXPECT_EQ(prev->IsEnabled(), prevOn);
        EXPECT_EQ(next->IsEnabled(), nextOn);
    };
    shows("one", false, true);
    Click(*next);
    shows("two", true, true);
    // 'n' turns to the next page like the Next button. On the third and last page Next is
    // disabled, and on the first page Prev is.
    Stroke('n');
    shows("three", true, false);
    Click(*prev);
    shows("two", true, true);
    // Return is Okay's, not a page turn.
    Stroke(SDLK_RETURN);
    Passes(20);
    EXPECT_THAT(screen->Take(), ElementsAre("stopped CreditsDialog OkayButton", "delete CreditsDialog"));
}

TEST_F(CommonDialogsTest, WithoutPagesTheCreditsShowTheConfiguredText)
{
    std::unique_ptr<CreditsDialog> credits(new CreditsDialog);
    // With no pages configured there is a single page: a Label with the configured text and font.
    // Both arrows stay disabled.
    EXPECT_EQ(credits->GetPageCount(), 1);
    auto* page = dynamic_cast<Label*>(credits->GetPageActor());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetText(), "Made by us");
    EXPECT_EQ(page->GetFont()->GetFontName(), "ComicNeue-Bold.otf");
    EXPECT_FALSE(credits->GetButton("PrevButton")->IsEnabled());
    EXPECT_FALSE(credits->GetButton("NextButton")->IsEnabled());

    // A page that makes no actor is refused.
    Lua("Resources.CreditsDialog = { pages = { { class = 'ActorGroup' } } }");
    try {
        // A page whose class makes no Actor fails an assertion inside the constructor, which
        // surfaces as an Exception. Reaching ADD_FAILURE means the constructor did not throw.
        CreditsDialog broken;
        ADD_FAILURE() << "a page that is no actor was shown";
    } catch (const Exception& e) {
        EXPECT_THAT(e.GetMessage(), HasSubstr("Assertion failed: (pageActor)"));
    }
}
