/*
 * Builds the human participant's states and implements how each one turns player input into
 * answers for the game logic. CreateStates registers one state per request. Several of them are
 * Questions that share one class but differ in message, buttons, motive and whether a spin price
 * is shown. A Question says its message on entry, usually with an attention sound, maps a clicked
 * button to an action, and withdraws the message on exit. CellRequest states forward cell clicks,
 * enters and leaves with the event's table. TellUserAboutCell runs in two steps, the message
 * script and then the reaction script. It recognises each step's end by the Lua object of the
 * script it noted, then answers "finished".
 */
#include "game/rules/WoppleHumanParticipantLogic.h"

#include "engine/core/Log.h"
#include "engine/core/Script.h"
#include "engine/runtime/Sound.h"
#include "engine/ui/Actor.h"
#include "game/rules/WoppleGameMessages.h"
#include "game/rules/WoppleOldSchoolBaseLogic.h"
#include "game/shell/WoppleScreen.h"

VELK_REGISTER_CLASS(WoppleHumanParticipantLogic, "WoppleParticipantLogic", nullptr,
                    InstantiateObjectOfClass<WoppleHumanParticipantLogic>);

namespace {

int MessageId(const char* name)
{
    return WoppleGameMessages::GetMessageId(name);
}

} // namespace

void WoppleHumanParticipantLogic::CreateStates()
{
    // The states share their names with the requests: say whose.
    namespace S = WoppleHumanParticipantLogicStates;
    using S::CellRequest;
    using S::Question;
    using S::TellUserAboutCell;
    // The states take the base participant type; the cast only changes the static type.
    auto* self = static_cast<WoppleParticipantLogic*>(this);
    AddState(new CommonParticipantLogic::Idle(*self), true);
    // The final argument says whether the question's message carries the spin price and percent
    // texts.
    AddState(new Question(*self, "PassOrKeepPirateOrTreasure", "KEEP_OR_PASS_PIRATE_OR_TREASURE",
                          "PassOrKeepPirateOrTreasure", {{"passButton", "pass"}, {"openButton", "keep"}}, false),
             true);
    // Both free-spin questions answer as "PromptForFreeSpin".
    AddState(new Question(*self, "PromptForFreeSpinWithCashOut", "BUY_OR_USE_FREE_SPIN_OR_CASH_OUT",
                          "PromptForFreeSpin",
                          {{"buyButton", "buy spin"}, {"useFreeSpinButton", "use free spin"}, {"cashOutButton", "cash out"}},
                          true),
             true);
    // The buy-with-cash-out prompt is the shared state, not a Question of this file.
    AddState(new CommonParticipantLogic::PromptForBuyWithCashOut(*self), true);
    AddState(new Question(*self, "PromptForFreeSpin", "BUY_OR_USE_FREE_SPIN", "PromptForFreeSpin",
                          {{"buyButton", "buy spin"}, {"useFreeSpinButton", "use free spin"}}, true),
             true);
    AddState(new Question(*self, "PromptForImmediateFreeSpinUsage", "ASK_ABOUT_IMMEDIATE_FREE_SPIN_USAGE",
                          "PromptForImmediateFreeSpinUsage",
                          {{"YesButton", "use free spin"}, {"NoButton", "don't use free spin"}}, false),
             true);
    AddState(new TellUserAboutCell(*self, "TellUserAboutCellPirate", "HUMAN_RECEIVED_CELL_PIRATE",
                                   "HumanReceivesCellPirateMessage", "AI_REACTS_PLAYER_GOT_DEVIL"),
             true);
    AddState(new TellUserAboutCell(*self, "TellUserAboutCellTreasure", "HUMAN_RECEIVED_CELL_TREASURE",
                                   "HumanReceivesCellTreasureMessage", "AI_REACTS_PLAYER_GOT_TREASURE"),
             true);
    // The plain cell request is named "WaitForMatch", and its answers carry that name as their
    // motive.
    AddState(new CellRequest(*self, "WaitForMatch"), true);
    AddState(new S::WaitForSpin(*self), true);
    AddState(new S::WaitForSuperJokerMatch(*self), true);
    AddState(new S::WaitForCellJokerMatch(*self), true);
}

namespace WoppleHumanParticipantLogicStates {

// ---------------------------------------------------------------- questions

void Question::OnEnterState()
{
    // Price and percent texts are computed only for priced questions; the others pass empty
    // strings.
    const std::string price = m_WithPrice ? SpinPriceText(Logic()) : std::string();
    const std::string percent = m_WithPrice ? SpinPercentText(Logic()) : std::string();
    Logic().SayGameMessage(MessageId(m_Message), &m_Owner, price, percent, "");
    // The immediate free spin is a plain question, without the call for attention.
    if (std::string(m_Name) != "PromptForImmediateFreeSpinUsage")
        Sound::Play("attention4.ogg");
}

void Question::OnExitState()
{
    // The pirate's question ends with the treasure's scripts, not here.
    if (std::string(m_Name) != "PassOrKeepPirateOrTreasure")
        Logic().KillMessage(MessageId(m_Message), nullptr);
}

bool Question::OnButtonClick(const EventRecord& event)
{
    // Buttons are matched by name in the order of the answers, and only the first match is
    // signalled.
    const std::string name = NameOfEventButton(event);
    for (const Answer& answer : m_Answers)
        if (name == answer.button) {
            m_Owner.SignalGameLogic(m_Motive, answer.action);
            return true;
        }
    // A click on any other button is left for other handlers.
    return false;
}

// ---------------------------------------------------------------- the lever

bool WaitForSpin::OnButtonPress(const EventRecord& event)
{
    // The participant logic's lever check goes first. Only a press it does not take reaches the
    // shared WaitForSpin handling.
    return Logic().PullSpinLeverFor(event) || CommonParticipantLogic::WaitForSpin::OnButtonPress(event);
}

bool WaitForSpin::OnKeyDown(const EventRecord& event)
{
    // Keys and mouse buttons go only to the lever check. Whatever it refuses stays unhandled.
    return Logic().PullSpinLeverFor(event);
}

bool WaitForSpin::OnMouseButtonDown(const EventRecord& event)
{
    return Logic().PullSpinLeverFor(event);
}

// ---------------------------------------------------------------- cells

bool CellRequest::Answer(const char* action, Event* event)
{
    // The extra table carries the cell event's payload as "cellSelectionData". Without a payload
    // the table is sent empty.
    LuaState lua = ObjectLuaState();
    LuaObject extra(lua);
    extra.AssignNewTable(lua);
    if (event && event->payload)
        extra.SetObject("cellSelectionData", *event->payload);
    m_Owner.SignalGameLogic(m_Name, action, extra);
    return true;
}

bool CellRequest::OnCountdownFinished(Event*)
{
    m_Owner.SignalGameLogic(m_Name, "timer expired");
    // The game logic's own countdown handling sees it too.
    return false;
}

void WaitForSuperJokerMatch::OnEnterState()
{
    Logic().SayGameMessage(MessageId("PROMPT_FOR_SUPER_JOKER_USAGE"), nullptr, "", "", "");
}

void WaitForSuperJokerMatch::OnExitState()
{
    Logic().KillMessage(MessageId("PROMPT_FOR_SUPER_JOKER_USAGE"), nullptr);
}

void WaitForCellJokerMatch::OnEnterState()
{
    WoppleOldSchoolBaseLogic& logic = Logic();
    // If either cast fails, the tip is skipped and the prompt is said instead.
    auto* screen = dynamic_cast<WoppleScreen*>(logic.GetTargetScreen());
    auto* joker = dynamic_cast<Actor*>(logic.GetActiveCellJoker());
    // The tip replaces the spoken prompt, and only in level 2 while that tip has not yet been
    // shown.
    if (logic.levelNumber == 2 && screen && joker && screen->IsTipNotShown("gameIntroduceFeature", "celljoker")) {
        const Rect r = joker->GetGlobalRect();
        // The tip points a little left of the joker's centre. Example: with rect x 100 and w 40, x
        // is 100 + 20 - 5 = 115.
        screen->PointOutOneThing("gameIntroduceFeature", "celljoker", r.x + r.w / 2 - 5, r.y + r.h / 2, true);
        return;
    }
    logic.SayGameMessage(MessageId("PROMPT_FOR_CELL_JOKER_USAGE"), nullptr, "", "", "");
}

void WaitForCellJokerMatch::OnExitState()
{
    Logic().KillMessage(MessageId("PROMPT_FOR_CELL_JOKER_USAGE"), nullptr);
}

// ---------------------------------------------------------------- pirate and treasure

void TellUserAboutCell::Say(const char* message, const char* script)
{
    // m_Running is cleared first, so a script noted in the earlier step can never match this one.
    m_Speaker = Logic().SayGameMessage(MessageId(message), &m_Owner, "", "", "");
    m_Running = LuaObject();
    // The finished script reaches us only by its Lua self: note it while it runs.
    std::vector<Script*> scripts;
    // The last script carrying the given tag is taken as the one now running. If the speaker is
    // null or has no such script, nothing is noted.
    if (m_Speaker && m_Speaker->FindScriptsWithTag(script, &scripts) > 0)
        m_Running = scripts.back()->GetLuaObject();
}

void TellUserAboutCell::OnEnterState()
{
    // Every entry starts at the message step, not the reaction.
    m_Reacting = false;
    Say(m_Message, m_Script);
}

void TellUserAboutCell::OnExitState()
{
    // When something was said, both the message and the reaction are withdrawn, whichever step was
    // reached.
    if (m_Speaker) {
        Logic().KillMessage(MessageId(m_Message), &m_Owner);
        Logic().KillMessage(MessageId(m_Reaction), &m_Owner);
    }
    m_Speaker = nullptr;
    m_Running = LuaObject();
}

bool TellUserAboutCell::OnActorScriptFinished(Event* event)
{
    if (!event || !event->payload)
        return false;
    const LuaObject& payload = *event->payload;
    auto* actor = dynamic_cast<Actor*>(Object::FromLuaObject(payload["actor"]));
    if (std::string(m_Name) == "TellUserAboutCellPirate")
        Log(3, "TellUserAboutCellPirate:OnActorScriptFinished: %s\n", actor ? actor->GetName().c_str() : "");
    // Only the end of the noted script on the noted speaker counts. Any other finish passes on to
    // other handlers.
    if (!actor || actor != m_Speaker || m_Running.IsNil() || !(payload["script"] == m_Running))
        return false;
    if (!m_Reacting) {
        // The message is over; the speaker's reaction follows.
        m_Reacting = true;
        // The reaction's script is found by the tag "AI_REACTS", not by the reaction message's
        // name.
        Say(m_Reaction, "AI_REACTS");
        return true;
    }
    // This is the second matching finish: the reaction is over.
    m_Owner.SignalGameLogic(m_Name, "finished");
    return true;
}

} // namespace WoppleHumanParticipantLogicStates
