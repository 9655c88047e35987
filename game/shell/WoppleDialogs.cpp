/*
 * Builds the game's help, save-failed and game-complete dialogs, and gives the tool scripts three
 * Lua functions that start them modal on the current screen. The help dialogs wrap their text so
 * that no paragraph ends in a lone word. The save-failed dialog builds its message from the folder
 * and the system's reason. While it is still arriving it holds back key and mouse presses, and
 * their later releases, and hands them to WoppleApp once it is destroyed. The game-complete dialog
 * reads its texts from the Lua table WoppleGameCompleteList and runs a tagged script, which its
 * destructor stops.
 */
#include "game/shell/WoppleDialogs.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/DrawableImageCollection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScreenManager.h"
#include "game/shell/WoppleApp.h"

#include <SDL.h>
#include <boost/format.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// A missing child or one that is not a Label is left alone.
void SetLabelText(Actor& parent, const std::string& childName, const std::string& text)
{
    if (auto* label = dynamic_cast<Label*>(parent.FindChild(childName)))
        label->SetText(text, true);
}

// Whether a paragraph of the wrapped text ends in a word alone on its line.
bool EndsAParagraphInALoneWord(const std::string& wrapped)
{
    // Splits on '\n'; a text ending in a newline gives a last empty line.
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = wrapped.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(wrapped.substr(from, at - from));
    lines.push_back(wrapped.substr(from));
    // Starts at 1 because a lone word needs a full line above it. A line ends its paragraph when
    // it is the last line or the next one is blank. "a b c\nit." gives true, but a one-word
    // paragraph on its own does not, since the line before it is blank or absent.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const bool lastOfParagraph = i + 1 == lines.size() || lines[i + 1].empty();
        if (lastOfParagraph && !lines[i].empty() && !lines[i - 1].empty() &&
            lines[i].find(' ') == std::string::npos)
            return true;
    }
    return false;
}

// A help text wrapped at its label's limit, or a little shorter where that
// leaves the last word of a paragraph alone ("it." under three full lines).
void SetHelpText(Actor& parent, const std::string& text)
{
    auto* label = dynamic_cast<Label*>(parent.FindChild("Text"));
    if (!label)
        return;
    const int limit = label->GetWrapLimit();
    label->SetText(text, false);
    // Tries up to ten limits below the original, down to no less than 1, and stops at the first
    // wrapping with no lone word: a limit of 40 tries 39 to 30. Each pass tests the text as
    // wrapped by the previous limit before shrinking again, and a limit of 0 or less skips the
    // search.
    for (int shorter = limit - 1; limit > 0 && shorter >= limit - 10 && shorter > 0; --shorter) {
        if (!EndsAParagraphInALoneWord(label->GetText()))
            break;
        label->SetWrapLimit(shorter, false);
        label->SetText(text, false);
    }
    // If even the narrowest try still leaves a lone word, the original limit is restored, so the
    // text is not narrowed for nothing.
    if (EndsAParagraphInALoneWord(label->GetText())) {
        label->SetWrapLimit(limit, false);
        label->SetText(text, false);
    }
}

std::string StringArgument(lua_State* L, int index)
{
    // A number argument also gives "", since only the type string is accepted.
    return lua_type(L, index) == LUA_TSTRING ? lua_tostring(L, index) : "";
}

// Started modal on the current screen; the dialog is the result.
int StartOnCurrentScreen(lua_State* L, std::unique_ptr<Dialog> dialog, bool pauseGame)
{
    ScreenManager* screens = ScreenManager::GetInstance();
    Screen* screen = screens ? screens->GetCurrentScreen() : nullptr;
    // Throwing here, before release, lets the unique_ptr free the dialog.
    if (!screen)
        VELK_THROW(Exception, "There is no current screen to show a dialog on.");
    // Released only once a screen exists to take it. The dialog's Lua object is pushed as the
    // single return value.
    Dialog* shown = dialog.release();
    screen->StartDialog(shown, pauseGame);
    shown->GetLuaObject().Push(LuaState(L));
    return 1;
}

// The tools' way to these dialogs (the picture tour): the game opens its own
// from the rules and the screens.

// StartHelpDialog(heading, text, [big]) -> the dialog.
int Script_StartHelpDialog(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        const std::string heading = StringArgument(L, 1);
        const std::string text = StringArgument(L, 2);
        // A third argument that is neither nil nor false picks the larger sheet; both kinds pause
        // the game.
        if (lua_toboolean(L, 3))
            return StartOnCurrentScreen(L, std::make_unique<WoppleBigHelpDialog>(heading, text), true);
        return StartOnCurrentScreen(L, std::make_unique<WoppleHelpDialog>(heading, text), true);
    });
}

// StartGameCompleteDialog(key) -> the dialog. The game goes on behind it: its
// celebration waits on the game's timers.
int Script_StartGameCompleteDialog(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        return StartOnCurrentScreen(L, std::make_unique<WoppleGameCompleteDialog>(StringArgument(L, 1)), false);
    });
}

// StartSaveFailedDialog(path, reason) -> the dialog that tells of a failed save.
int Script_StartSaveFailedDialog(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        return StartOnCurrentScreen(
            L, std::unique_ptr<Dialog>(CreateSaveFailedDialog(StringArgument(L, 1), StringArgument(L, 2))), true);
    });
}

ToolFunctionRegistration s_StartHelpDialog(Script_StartHelpDialog, "StartHelpDialog");
ToolFunctionRegistration s_StartSaveFailedDialog(Script_StartSaveFailedDialog, "StartSaveFailedDialog");
ToolFunctionRegistration s_StartGameCompleteDialog(Script_StartGameCompleteDialog, "StartGameCompleteDialog");

} // namespace

WoppleHelpDialog::WoppleHelpDialog(const std::string& heading, const std::string& text)
    : WoppleHelpDialog("WoppleHelpDialog", heading, text, kOkayRaise)
{
}

// The caller picks the template, but the name is always "WoppleHelpDialog". The text and heading
// are set only when non-empty, so empty ones keep the template's.
WoppleHelpDialog::WoppleHelpDialog(const std::string& templateName, const std::string& heading,
                                   const std::string& text, int okayRaise)
    : Dialog(templateName, 0)
{
    SetName("WoppleHelpDialog");
    if (!text.empty())
        SetHelpText(*this, text);
    if (!heading.empty())
        SetLabelText(*this, "Header", heading);
    CreateTitle("", -1);
    CreateButtons(BUTTONS_OKAY);
    // The OK button moves up by okayRaise pixels: 16 for the help sheet, 14 for the big one.
    if (Button* okay = GetButton("OkayButton"))
        okay->SetPosition(okay->GetX(), okay->GetY() - okayRaise);
}

WoppleBigHelpDialog::WoppleBigHelpDialog(const std::string& heading, const std::string& text)
    : WoppleHelpDialog("WoppleBigHelpDialog", heading, text, kOkayRaise)
{
}

namespace {

// A path on lines of at most limit characters, broken after its slashes: the
// label wraps only at spaces, and a folder may have none for a long way.
std::string PathOnLines(const std::string& path, std::size_t limit)
{
    // Breaks the path into parts that each start at a slash (the search starts at from + 1, so a
    // leading slash does not make an empty part). A part goes on a new line when it would push a
    // non-empty line past the limit. "/usr/local/share/games" with limit 10 gives
    // "/usr/local\n/share\n/games". A part longer than the limit stays whole on a line of its own.
    std::string lines;
    std::string line;
    std::size_t from = 0;
    while (from < path.size()) {
        std::size_t slash = path.find('/', from + 1);
        std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (!line.empty() && line.size() + part.size() > limit) {
            lines += line + "\n";
            line.clear();
        }
        line += part;
        from = slash == std::string::npos ? path.size() : slash;
    }
    return lines + line;
}

std::string SaveFailedText(const std::string& path, const std::string& reason)
{
    const std::string::size_type slash = path.rfind('/');
    // The folder is everything before the last slash. A path with no slash gives ".", and a file
    // directly under the root gives "/", because slash 0 keeps one character.
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    // The system's own words end the message: "...: Read-only file system".
    const std::string::size_type colon = reason.rfind(": ");
    // The text after the last ": " of the reason, if any; with none, the parenthesis is left out.
    const std::string why = colon == std::string::npos ? std::string() : reason.substr(colon + 2);
    // The folder is wrapped at 36 characters, and both the folder and the reason pass through
    // PlainLabelText before they go into the label.
    return "Your progress cannot be saved: the game cannot write to the folder\n\n" +
           PlainLabelText(PathOnLines(folder, 36)) + (why.empty() ? std::string() : "\n(" + PlainLabelText(why) + ")") +
           ".\n\nYou can play on, but what you do from now on will be lost when the game ends.";
}

} // namespace

WoppleSaveFailedDialog::WoppleSaveFailedDialog(const std::string& path, const std::string& reason)
    : WoppleBigHelpDialog("Cannot Save!", SaveFailedText(path, reason))
{
    SetName("WoppleSaveFailedDialog");
}

bool WoppleSaveFailedDialog::Keeps(const EventRecord& event)
{
    // Arriving means the intro is running and no stop has begun.
    const bool arriving = IsIntroducing() && !IsStopping();
    switch (event.type) {
    case SDL_KEYDOWN:
        // A press during arrival is kept and remembered; once the dialog is at rest, presses go to
        // the dialog.
        if (arriving)
            m_KeysDown.insert(event.key.keysym.sym);
        return arriving;
    case SDL_MOUSEBUTTONDOWN:
        if (arriving)
            m_ButtonsDown.insert(event.button.button);
        return arriving;
    // A release during the drop may end a press the screen took before it.
    case SDL_KEYUP:
        // A release is kept when its press was kept, even after arrival has ended, so each press
        // goes back with its release. The erase matches each release once.
        return m_KeysDown.erase(event.key.keysym.sym) > 0 || arriving;
    case SDL_MOUSEBUTTONUP:
        return m_ButtonsDown.erase(event.button.button) > 0 || arriving;
    default:
        return false;
    }
}

bool WoppleSaveFailedDialog::OnEvent(const EventRecord& event)
{
    // Kept events never reach the dialog itself.
    if (Keeps(event)) {
        m_Kept.push_back(event);
        return true;
    }
    return WoppleBigHelpDialog::OnEvent(event);
}

void WoppleSaveFailedDialog::Destroy()
{
    // Guards against a second Destroy, so the kept events are given back only once.
    if (IsBeingDestroyed())
        return;
    // The base Destroy runs first, then the kept events are handed on. The swap leaves m_Kept
    // empty, and the events are dropped when the application is not a WoppleApp.
    WoppleBigHelpDialog::Destroy();
    std::vector<EventRecord> kept;
    kept.swap(m_Kept);
    if (auto* app = dynamic_cast<WoppleApp*>(Application::GetInstance()); app && !kept.empty())
        app->GiveBackInput(std::move(kept));
}

WoppleSaveFailedDialog* CreateSaveFailedDialog(const std::string& path, const std::string& reason)
{
    // The caller owns the result; the script path wraps it in a unique_ptr at once.
    return new WoppleSaveFailedDialog(path, reason);
}

WoppleGameCompleteDialog::WoppleGameCompleteDialog(const std::string& key)
    : Dialog("WoppleGameCompleteDialog", 0)
{
    SetName("WoppleGameCompleteDialog");
    // Star1 to Star5 get the blending shader; missing ones are skipped.
    for (int n = 1; n <= 5; ++n)
        if (Actor* star = FindChild((boost::format("Star%1%") % n).str()))
            star->SetShaderType(SHADERTYPE_BLENDCOMBINEDALPHA);

    // A missing global or key fails the assertion below. A title or text that is not a string
    // becomes empty.
    LuaObject entry = ObjectLuaState().GetGlobal("WoppleGameCompleteList");
    if (entry.IsTable())
        entry = entry[key.c_str()];
    VELK_ASSERT_MSG(entry.IsTable(), (boost::format("No game-complete texts for \"%1%\".") % key).str());
    SetLabelText(*this, "Title", entry["title"].IsString() ? entry["title"].GetString() : "");
    SetLabelText(*this, "Text", entry["text"].IsString() ? entry["text"].GetString() : "");

    if (auto* okay = dynamic_cast<Button*>(FindChild("okayButton")))
        okay->SetBlink(true, Colors::Green);
    // The script is tagged with the dialog's name, which the destructor uses to stop it.
    RunScript("WoppleGameCompleteDialog", "WoppleGameCompleteDialog");
}

WoppleGameCompleteDialog::~WoppleGameCompleteDialog()
{
    // Exceptions are logged rather than let out of the destructor.
    try {
        StopScriptsWithTag("WoppleGameCompleteDialog");
    } catch (...) {
        LogWrite("WARNING: WoppleGameCompleteDialog::~WoppleGameCompleteDialog: %s\n",
                 CurrentExceptionMessage().c_str());
    }
}
