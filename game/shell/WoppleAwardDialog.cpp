/*
 * Builds the stamp dialog from one entry of the script table WoppleAwardsList, and writes the
 * progress text that both the dialog and the award screen use. The constructor looks up the key
 * and fills the name label. Under the stamp picture it places the description, followed by either
 * the stamp count or AwardProgressText. It then raises the OK button and starts the stamping
 * script tagged "WoppleAwardDialog", which the destructor stops. StartAwardDialog, registered for
 * the tools, builds one on the current screen and returns its script object.
 */
#include "game/shell/WoppleAwardDialog.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScreenManager.h"
#include "game/shell/WopplePlayer.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/format.hpp>

#include <memory>

namespace {

// A field that is missing or not a string reads as the fallback instead of failing.
std::string StringOr(const LuaObject& value, const std::string& otherwise)
{
    return value.IsString() ? value.GetString() : otherwise;
}

// What the player has toward the award, or the stamp count when it is held.
std::string ProgressText(const LuaObject& award, const std::string& key)
{
    auto* player = dynamic_cast<WopplePlayer*>(PlayerManager::GetInstance()->GetCurrentPlayer(1));
    // With no Wopple player in slot 1, the dialog shows only the description.
    if (!player)
        return "";
    if (player->HasAward(key))
        return (boost::format("\nCongrats! (Stamp %d of 12)") % player->GetAchievementLevel("stamps")).str();
    return AwardProgressText(*player, award);
}

} // namespace

std::string AwardProgressText(WopplePlayer& player, const LuaObject& award)
{
    std::string text;
    LuaObject requirements = award["requirements"];
    if (!requirements.IsTable())
        return text;
    // Walks the requirements array from index 1 and stops at the first entry that is not a string,
    // so a gap ends the list. The k-th format of the singular or plural table goes with the k-th
    // requirement, and a missing format adds nothing. Example: level 3 with the plural format
    // "\n%1% wins" adds "\n3 wins".
    for (int k = 1; requirements[k].IsString(); ++k) {
        const std::int64_t n = player.GetAchievementLevel(requirements[k].GetString());
        LuaObject format = award[n == 1 ? "requirementFormatsSingular" : "requirementFormatsPlural"];
        if (format.IsTable() && format[k].IsString())
            text += boost::replace_all_copy(format[k].GetString(), "%1%", std::to_string(n));
    }
    return text;
}

namespace {

// StartAwardDialog(key) -> the dialog, on the current screen. The game goes on
// behind it, as after the rules' own. For the tools (the picture tour) only.
int Script_StartAwardDialog(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        // Any argument that is not a string becomes an empty key.
        const std::string key = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : "";
        auto dialog = std::make_unique<WoppleAwardDialog>(key);
        ScreenManager* screens = ScreenManager::GetInstance();
        Screen* screen = screens ? screens->GetCurrentScreen() : nullptr;
        VELK_ASSERT_MSG(screen, "There is no current screen to show a dialog on.");
        // The unique_ptr frees the dialog if the assertion above throws. From here the pointer is
        // handed to StartDialog.
        WoppleAwardDialog* shown = dialog.release();
        screen->StartDialog(shown, true);
        // The dialog's script object is the one value returned to the script.
        shown->GetLuaObject().Push(LuaState(L));
        return 1;
    });
}

ToolFunctionRegistration s_StartAwardDialog(Script_StartAwardDialog, "StartAwardDialog");

} // namespace

WoppleAwardDialog::WoppleAwardDialog(const std::string& awardKey) : Dialog("WoppleAwardDialog", 0)
{
    SetName("WoppleAwardDialog");
    LuaObject award = ObjectLuaState().GetGlobal("WoppleAwardsList");
    // Indexing a non-table would leave award as that non-table, so the assertion catches both a
    // missing list and a missing key.
    if (award.IsTable())
        award = award[awardKey];
    VELK_ASSERT_MSG(award.IsTable(), (boost::format("No award \"%1%\" in WoppleAwardsList.") % awardKey).str());

    auto* name = dynamic_cast<Label*>(FindChild("stampName", true));
    if (name && award["fullName"].IsString())
        name->SetText(award["fullName"].GetString(), true);

    const std::string message = StringOr(award["description"], "") + ProgressText(award, awardKey);

    Actor* stamp = FindChild("stampImage", true);
    if (stamp) {
        LuaObject looks = award["visualProperties"];
        if (looks.IsTable())
            stamp->ApplyPropertyTable(looks);
        // Its own alignment places it, not the award screen's position.
        stamp->UpdateAlignment();
    }
    if (auto* text = dynamic_cast<Label*>(FindChild("Text", true))) {
        text->SetText(message, true);
        // Puts the text kTextGap pixels below the stamp's bottom after its alignment. Example: a
        // stamp at y 40 that is 179 tall gives an offset of 229. With no stamp the offset is 0.
        const int below = stamp ? stamp->GetY() + stamp->GetHeight() + kTextGap : 0;
        text->SetAlignmentOffset(0, below);
        text->UpdateAlignment();
    }

    CreateButtons(BUTTONS_OKAY);
    if (Button* okay = GetButton("OkayButton"))
        okay->SetPosition(okay->GetX(), okay->GetY() - kOkayRaise);
    RunScript("WoppleAwardDialog", "WoppleAwardDialog");
}

WoppleAwardDialog::~WoppleAwardDialog()
{
    // Errors are logged instead of rethrown, because an exception must not leave a destructor.
    try {
        StopScriptsWithTag("WoppleAwardDialog");
    } catch (...) {
        LogWrite("WARNING: WoppleAwardDialog::~WoppleAwardDialog: %s\n", CurrentExceptionMessage().c_str());
    }
}
