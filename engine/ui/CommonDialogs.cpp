/*
 * Builds the engine's stock dialogs and the library that creates them for the application and for
 * scripts. The name dialog, the load-game question and the quit question are defined here;
 * options, credits and the player choice come from their own classes. The library is created and
 * destroyed through hooks registered during static initialisation. Tool scripts reach the library
 * through StartCommonDialog, which builds a dialog by kind name and starts it modal on the current
 * screen. EnterNameDialog writes the trimmed name into the subject player's table before the base
 * class handles Okay.
 */
#include "engine/ui/CommonDialogs.h"

#include "engine/core/ButtonTemplate.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/core/VelkLuaState.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/runtime/ScreenHost.h"
#include "engine/runtime/Sound.h"
#include "engine/ui/Button.h"
#include "engine/ui/CardViewDialog.h"
#include "engine/ui/CreditsDialog.h"
#include "engine/ui/Label.h"
#include "engine/ui/OptionsDialog.h"
#include "engine/ui/ScreenManager.h"
#include "engine/ui/TextBox.h"

#include <memory>

namespace {

// Passed to the name box's SetLimit.
constexpr int kNameLimit = 9;
constexpr int kNameBoxWidth = 180;
constexpr int kNameBoxHeight = 24;
// Width in pixels of the frame on each side of the name box, so a 180 by 24 box gets a 184 by 28
// frame.
constexpr int kNameFrame = 2;

// The left button of a pair is centred this far left of the middle, the right one this far right.
constexpr int kLeftButtonCentre = -70;
// With a dialog 300 wide the middle is 150, so Okay is centred at 80 and Cancel at 210.
constexpr int kRightButtonCentre = 60;

// Puts the button's centre at x and its bottom at bottom.
void PlaceByBottomCentre(Actor* actor, int x, int bottom)
{
    // A null actor is ignored. A button 100 by 40 placed at x = 80, bottom = 265 gets its top-left
    // corner at (30, 225).
    if (actor)
        actor->SetPosition(x - actor->GetWidth() / 2, bottom - actor->GetHeight());
}

void PlacePair(Dialog& dialog, int bottom)
{
    const int middle = dialog.GetWidth() / 2;
    // Either button may be missing; a name that is not found leaves nothing to place.
    PlaceByBottomCentre(dialog.GetButton("OkayButton"), middle + kLeftButtonCentre, bottom);
    PlaceByBottomCentre(dialog.GetButton("CancelButton"), middle + kRightButtonCentre, bottom);
}

// The title in its own look, centred across the dialog.
void StyleTitle(Dialog& dialog, const std::string& resourceName)
{
    Label* title = dialog.GetTitle();
    if (!title)
        return;
    // A new resource can change the font, so the title is rendered again before its width is read.
    title->ApplyNamedResource(resourceName);
    // Measured in its new font before it is centred.
    title->Render();
    title->SetPosition(dialog.GetWidth() / 2 - title->GetWidth() / 2, title->GetY());
}

Label* AddTextLabel(Dialog& dialog, const std::string& resourceName, const std::string& text)
{
    std::unique_ptr<Label> label(Label::CreateWithText(resourceName, text));
    Label* raw = label.get();
    // The dialog takes the label; the raw pointer is returned only so the caller can position it.
    dialog.AddChild(label.release());
    return raw;
}

// ---------------------------------------------------------------- the console's way in

Dialog* MakeCommonDialog(lua_State* L, const std::string& kind)
{
    Application* app = Application::GetInstance();
    CommonDialogLibrary* library = app ? app->GetCommonDialogs() : nullptr;
    // Throws before any kind is looked at when the application has no library.
    if (!library)
        VELK_THROW(Exception, "There is no dialog library yet.");
    if (kind == "Options")
        return library->CreateOptionsDialog();
    // Argument 2 is the starting name for EnterName and the card name for ChooseActivePlayer; a
    // value that is not a string becomes empty.
    if (kind == "EnterName")
        return library->CreateEnterNameDialog(lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "");
    if (kind == "LoadSavedGame")
        return library->CreateLoadSavedGameDialog();
    if (kind == "AreYouSureQuit")
        return library->CreateAreYouSureQuitDialog();
    if (kind == "ChooseActivePlayer")
        return library->CreateChooseActivePlayerDialog(lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "",
                                                       lua_type(L, 3) == LUA_TNUMBER ? lua_tointeger(L, 3) : 2);
    if (kind == "Credits")
        return new CreditsDialog();
    // An unknown kind throws, and the message lists the accepted kinds.
    VELK_THROW(Exception, (boost::format("There is no common dialog \"%1%\" (Options, EnterName, LoadSavedGame, "
                                         "AreYouSureQuit, ChooseActivePlayer, Credits).") %
                           kind)
                              .str());
}

// StartCommonDialog(kind, ...) -> the dialog, started modal on the current
// screen. For the tools: the game opens its dialogs from its own buttons.
int Script_StartCommonDialog(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        const std::string kind = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : "";
        ScreenManager* screens = ScreenManager::GetInstance();
        Screen* screen = screens ? screens->GetCurrentScreen() : nullptr;
        // The screen is checked before the dialog is made, so a missing screen never builds a
        // dialog.
        if (!screen)
            VELK_THROW(Exception, "There is no current screen to show a dialog on.");
        std::unique_ptr<Dialog> dialog(MakeCommonDialog(L, kind));
        // A library call that returns no dialog gives the script nil instead of an error.
        if (!dialog) {
            lua_pushnil(L);
            return 1;
        }
        Dialog* shown = dialog.release();
        screen->StartDialog(shown, true);
        // The script receives the dialog's own script object, which the screen now holds.
        shown->GetLuaObject().Push(LuaState(L));
        return 1;
    });
}

// Registers the function under the name scripts call.
ToolFunctionRegistration s_StartCommonDialog(Script_StartCommonDialog, "StartCommonDialog");

// The application makes the engine's library at start-up and frees whichever it holds at exit.
const bool s_DialogLibraryHooks = (SetDialogLibraryHooks({[]() -> CommonDialogLibrary* { return new CommonDialogLibrary; },
                                                          [](CommonDialogLibrary* library) { delete library; }}),
                                   true);

} // namespace

Color DialogTextColor()
{
    // Uses the named colour "Ink" when it is defined and plain black otherwise.
    return Colors::Exists("Ink") ? Colors::ByName("Ink") : Colors::Black;
}

// ---------------------------------------------------------------- the library

Dialog* CommonDialogLibrary::CreateEnterNameDialog(const std::string& initialName)
{
    // Each create method returns a new heap dialog that the caller owns, usually by handing it to
    // a screen.
    return new EnterNameDialog(initialName);
}

Dialog* CommonDialogLibrary::CreateOptionsDialog()
{
    return new OptionsDialog();
}

Dialog* CommonDialogLibrary::CreateLoadSavedGameDialog()
{
    return new LoadSavedGameDialog();
}

Dialog* CommonDialogLibrary::CreateChooseActivePlayerDialog(const std::string& cardName, int cardMode)
{
    return new ChooseActivePlayerDialog(cardName, cardMode);
}

Dialog* CommonDialogLibrary::CreateAreYouSureQuitDialog()
{
    // The library's quit dialog never shows the saved-game line.
    return new AreYouSureQuitDialog(false);
}

// ---------------------------------------------------------------- EnterNameDialog

EnterNameDialog::EnterNameDialog(const std::string& initialName) : Dialog("bkgAreYouSureDlg.png", 0)
{
    SetName("EnterNameDialog");
    CreateTitle("Enter Name", -1);
    StyleTitle(*this, "EnterNameTitleLabel");
    CreateButtons(BUTTONS_OKAY_CANCEL);
    // The letters belong to the name box; the buttons take theirs with Alt.
    for (Button* button : GetLowerButtons())
        button->SetUseAltShortcutKey(true);
    // Okay and Cancel sit with their bottoms 35 pixels above the dialog's bottom edge.
    PlacePair(*this, GetHeight() - 35);

    auto box = std::make_unique<TextBox>(kNameBoxWidth, kNameBoxHeight, initialName);
    box->SetLimit(kNameLimit);
    box->SetPosition(GetWidth() / 2 - box->GetWidth() / 2, GetHeight() / 2 - box->GetHeight() / 2);
    // An ink frame round the white box, so that it reads as a field on the paper.
    std::unique_ptr<Actor> frame(Actor::CreateRectangle(DialogTextColor(), box->GetX() - kNameFrame,
                                                        box->GetY() - kNameFrame, box->GetWidth() + 2 * kNameFrame,
                                                        box->GetHeight() + 2 * kNameFrame, 0, nullptr));
    // The frame is added as a child before the box and is centred on the same point.
    frame->SetName("NameFrame");
    AddChild(frame.release());
    // Held as a script handle, like the cards, so GetTextBox resolves it again each time it is
    // called.
    m_TextBox = box->GetLuaObject();
    AddChild(box.release());

    // The subject is fixed when the dialog is built: it is whoever is current player 1 at that
    // moment.
    if (PlayerManager* players = PlayerManager::GetInstance())
        SetSubjectPlayer(players->GetCurrentPlayer(1));
}

TextBox* EnterNameDialog::GetTextBox() const
{
    // Gives null when the handle's object is not a TextBox.
    return dynamic_cast<TextBox*>(Object::FromLuaObject(m_TextBox));
}

std::string EnterNameDialog::GetEnteredName() const
{
    TextBox* box = GetTextBox();
    return box ? box->GetText() : std::string();
}

void EnterNameDialog::SetSubjectPlayer(Player* player)
{
    m_SubjectTable = player ? player->GetTable() : LuaObject();
}

bool EnterNameDialog::OnButtonClick(const EventRecord& event)
{
    auto* button = static_cast<Actor*>(event.user.data1);
    // Acts only on this dialog's own Okay, only once while it is not already stopping, and only
    // with a subject table.
    if (button && button->GetParent() == this && button->GetName() == "OkayButton" && !IsStopping() &&
        m_SubjectTable.IsTable()) {
        const std::string text = GetEnteredName();
        const auto first = text.find_first_not_of(' ');
        if (first != std::string::npos) {
            // Strips leading and trailing spaces: "  Ann " gives first = 2 and last = 4, so
            // substr(2, 3) = "Ann". Empty or all-space text leaves the old name.
            const std::string name = text.substr(first, text.find_last_not_of(' ') - first + 1);
            m_SubjectTable.SetString("Name", name);
            Log(2, "EnterNameDialog: the player is now named \"%s\"\n", name.c_str());
        }
    }
    return Dialog::OnButtonClick(event);
}

// ---------------------------------------------------------------- LoadSavedGameDialog

LoadSavedGameDialog::LoadSavedGameDialog() : Dialog("dlgSquare.png", 0)
{
    SetName("LoadSavedGameDialog");
    CreateTitle("Load Last Game?", -1);
    StyleTitle(*this, "LoadGameTitleLabel");
    CreateButtons(BUTTONS_OKAY_CANCEL);
    // The New and Cancel pair sits 45 pixels above the bottom, leaving room for Resume above New.
    PlacePair(*this, GetHeight() - 45);
    SetButtonText("OkayButton", "New");
    SetButtonShortcutKey("OkayButton", 'n');
    // Enter goes to Resume instead; New keeps only its 'n' key.
    if (Button* fresh = GetButton("OkayButton"))
        fresh->SetEnterKey(false);

    Label* saved = AddTextLabel(*this, "LoadGameText", "Your last game was saved.");
    // With no title, the first line is placed 5 pixels from the top.
    const int titleBottom = GetTitle() ? GetTitle()->GetY() + GetTitle()->GetHeight() : 0;
    saved->SetPosition(GetWidth() / 2 - saved->GetWidth() / 2, titleBottom + 5);
    Label* question = AddTextLabel(*this, "LoadGameText", "Would you like to\nRESUME playing or\nbegin a NEW game?");
    question->SetPosition(GetWidth() / 2 - question->GetWidth() / 2, GetHeight() / 2 - 10 - question->GetHeight() / 2);

    std::unique_ptr<Button> resume(
        Button::MakeFromTemplate(ButtonTemplateRegistration::Find("OkayButton").front(), this));
    resume->SetName("ResumeButton");
    resume->SetText("Resume");
    resume->SetShortcutKey('r');
    resume->SetEnterKey(true);
    // Makes Resume close the dialog like the stock buttons do.
    resume->ApplyBoolProperty("buttonClosesDialog", true);
    if (Button* fresh = GetButton("OkayButton"))
        resume->SetPosition(fresh->GetX() + fresh->GetWidth() / 2 - resume->GetWidth() / 2,
                            fresh->GetY() - 5 - resume->GetHeight());
    AddChild(resume.release(), "ResumeButton");
    SetButtonFontSize("ResumeButton", 29);
    SetButtonText("ResumeButton", "Resume");

    Sound::Play("attention4.ogg");
}

// ---------------------------------------------------------------- AreYouSureQuitDialog

AreYouSureQuitDialog::AreYouSureQuitDialog(bool showSavedLine) : Dialog("bkgAreYouSureDlg.png", 0)
{
    SetName("QuitDialog");
    CreateTitle("Are You Sure\nYou Want To Quit?", -1);
    StyleTitle(*this, "AreYouSureTitleLabel");
    CreateButtons(BUTTONS_YES_NO);
    // The saved-game line is optional and is centred 10 pixels below the dialog's middle.
    if (showSavedLine) {
        Label* saved = AddTextLabel(*this, "AreYouSureText", "Your game will be saved");
        saved->SetName("SavedGameLabel");
        saved->SetPosition(GetWidth() / 2 - saved->GetWidth() / 2, GetHeight() / 2 + 10 - saved->GetHeight() / 2);
    }
    PlacePair(*this, GetHeight() - 35);
}
