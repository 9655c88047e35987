/*
 * Runs the scoring side of an old-school round as a state machine. Matched cells enter a queue
 * through QueueMatch, and the states made in CreateStates pull them out one at a time with
 * TakeNextMatch, reading the current cell through GetCurrentMatch. IsIdle links the two sides: it
 * holds only in WaitForMatch with nothing queued, and a match that arrives while idle posts
 * WOPPLE_MATCHQUEUED to wake the machine.
 */
#include "game/rules/WoppleOutputBaseLogic.h"

#include "engine/core/CoreHost.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "game/rules/OutputStates.h"
#include "game/rules/WoppleGameEvents.h"
#include "game/rules/WoppleOldSchoolBaseLogic.h"

// Named for scripts; only a game logic makes one, as it has to be its owner.
VELK_REGISTER_CLASS(WoppleOutputBaseLogic, "Object", nullptr, nullptr);

WoppleOutputBaseLogic::WoppleOutputBaseLogic(WoppleOldSchoolBaseLogic& logic) : m_Logic(logic)
{
    // Called with its class qualifier, so only these base states are made here; a subclass adds
    // its own states later, in its own constructor.
    WoppleOutputBaseLogic::CreateStates();
}

WoppleOutputBaseLogic::~WoppleOutputBaseLogic()
{
    // A throw from ReleaseTables is caught and logged, because an exception must not leave a
    // destructor.
    try {
        // The states hold this logic and its timers: they go while it is whole.
        ReleaseTables();
    } catch (...) {
        LogWrite("WARNING: WoppleOutputBaseLogic::~WoppleOutputBaseLogic: %s\n", CurrentExceptionMessage().c_str());
    }
}

void WoppleOutputBaseLogic::CreateStates()
{
    using namespace OutputStates;
    AddState(new InitialState(*this), true);
    AddState(new ProcessCellBonuses(*this), true);
    AddState(new ProcessIndividualFullBoard(*this), true);
    AddState(new ProcessMatch(*this), true);
    AddState(new ProcessWopples(*this), true);
    AddState(new ProcessSuperWopples(*this), true);
    AddState(new WaitForMatch(*this), true);
    // The machine starts in InitialState once every state is registered.
    SetState("InitialState");
}

void WoppleOutputBaseLogic::SetState(const std::string& name)
{
    Log(3, "output Logic SetState: %s\n", name.c_str());
    Object::SetState(name);
}

bool WoppleOutputBaseLogic::IsIdle() const
{
    return m_Queue.empty() && GetStateName() == "WaitForMatch";
}

void WoppleOutputBaseLogic::QueueMatch(WoppleCellView* cell)
{
    // Idleness is read before the push. Only a match that arrives while idle posts the wake-up;
    // one that arrives during work waits for TakeNextMatch. Example: two matches queued back to
    // back post one event.
    const bool wasIdle = IsIdle();
    m_Queue.push_back(cell);
    if (wasIdle)
        PostNewEvent(WOPPLE_MATCHQUEUED, this, this, nullptr);
}

bool WoppleOutputBaseLogic::TakeNextMatch()
{
    if (m_Queue.empty())
        return false;
    m_CurrentMatch = m_Queue.front();
    m_Queue.pop_front();
    return true;
}
