/*
 * Keeps a set of bonus-square actors on a board view, one per chosen cell, in two parallel vectors
 * of cell positions and actors that every add, remove and clear keeps equal in length and order.
 * m_NumSquares is the target count: adding and removing never leave it below the squares placed,
 * ClearAllSquares leaves it alone, and RearrangeAllSquares clears and then refills up to it,
 * preferring cells that held no square before. Rearrange starts a tagged script that
 * StopRearranging can halt, and RearrangeAllSquares is also callable from scripts.
 */
#include "game/views/WoppleBonusSquares.h"

#include "engine/core/Class.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/core/TypeConversion.h"
#include "engine/runtime/Utility.h"
#include "game/views/WoppleBoardView.h"
#include "game/views/WoppleCellView.h"

#include <boost/format.hpp>

#include <algorithm>
#include <memory>

namespace {

// Tag shared by Rearrange and StopRearranging, so stopping ends only the scripts this actor
// started under it.
const char* const kRearrangeTag = "rearrange";

// Script entry: argument 1 must be a bonus squares object, and nothing is returned to the script.
int Script_RearrangeAllSquares(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        RequireScriptObject<WoppleBonusSquares>(L, 1, "a bonus squares actor")->RearrangeAllSquares();
        return 0;
    });
}

// A null list means nothing is excluded, so the result is false without any search.
bool Contains(const WoppleBonusSquares::Cells* cells, const WoppleBonusSquares::Cell& cell)
{
    return cells && std::find(cells->begin(), cells->end(), cell) != cells->end();
}

} // namespace

void WoppleBonusSquaresClassHook(Class* c)
{
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&WoppleBonusSquares::m_NumSquares), "numSquares");
    RegisterMemberProperty(c, TYPE_LUAOBJECT, MemberOf(&WoppleBonusSquares::squareTemplate), "squareTemplate");
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&WoppleBonusSquares::rearrangeDelayTime), "rearrangeDelayTime");
    // The getter and setter pair puts RearrangeAllSquares on the class as a callable script
    // member.
    c->RegisterPropertyGetter(PropertyAccessor::CreateScriptFunctionGetter("RearrangeAllSquares",
                                                                           Script_RearrangeAllSquares));
    c->RegisterPropertySetter(PropertyAccessor::CreateScriptFunctionSetter("RearrangeAllSquares"));
}

VELK_REGISTER_CLASS(WoppleBonusSquares, "Actor", WoppleBonusSquaresClassHook,
                    InstantiateObjectOfClass<WoppleBonusSquares>);

WoppleBonusSquares::WoppleBonusSquares() = default;

WoppleBonusSquares::~WoppleBonusSquares() = default;

void WoppleBonusSquares::Rearrange()
{
    // With no squares wanted there is nothing to move, so no script starts and nothing is logged.
    if (m_NumSquares == 0)
        return;
    Log(3, "WoppleBonusSquares::Rearrange: %d squares on board %d\n", m_NumSquares,
        boardView ? boardView->boardIndex : 0);
    RunScript("RearrangeBonusSquares", kRearrangeTag);
}

void WoppleBonusSquares::StopRearranging()
{
    StopScriptsWithTag(kRearrangeTag);
}

// Counts free cells, scanning columns then rows from 1, and appends them to out when given. A cell
// is skipped if a square stands on it, it is in excluded, the board has no view for it, or it is
// selected. Example: a 3 by 2 board with a square at {1, 1} and {2, 2} selected gives 4. With no
// board the count is 0 and out is untouched.
int WoppleBonusSquares::CountPossibleSquares(Cells* out, const Cells* excluded) const
{
    if (!boardView)
        return 0;
    const int columns = boardView->GetNumColumns();
    const int rows = boardView->GetNumRows();
    if (out)
        out->reserve(out->size() + static_cast<std::size_t>(columns * rows));
    int count = 0;
    for (int c = 1; c <= columns; ++c)
        for (int r = 1; r <= rows; ++r) {
            if (IsSquareAtPosition(c, r) || Contains(excluded, Cell(c, r)))
                continue;
            const WoppleCellView* cell = boardView->GetCellView(c, r);
            if (!cell || cell->isSelected)
                continue;
            ++count;
            if (out)
                out->push_back(Cell(c, r));
        }
    return count;
}

void WoppleBonusSquares::AddSquare(int column, int row)
{
    // Preconditions: the cell is empty, the two vectors agree, a board exists and it has a view
    // for this cell.
    VELK_ASSERT(!IsSquareAtPosition(column, row));
    VELK_ASSERT(m_SelectedSquares.size() == m_SquareActors.size());
    VELK_ASSERT_MSG(boardView != 0, "The bonus squares have no board.");
    const WoppleCellView* cell = boardView->GetCellView(column, row);
    VELK_ASSERT_MSG(cell != 0, (boost::format("No cell at {%1%, %2%} for a bonus square.") % column % row).str());

    // The unique_ptr frees the new object if the cast check fails; once it is known to be an Actor
    // the pointer is released and AddChild takes it.
    std::unique_ptr<Object> made(ClassManager::GetInstance()->InstantiateObject(squareTemplate));
    auto* squareActor = dynamic_cast<Actor*>(made.get());
    VELK_ASSERT(squareActor != 0);
    made.release();

    // Centres the square on the cell: the cell's global centre is moved into this actor's space
    // and half the square's size is taken off. Example: a 60 by 60 cell at {100, 40} has centre
    // {130, 70}; with this actor at the global origin, a 20 by 20 square goes to {120, 60}.
    const Rect r = cell->GetGlobalRect();
    const Point<int> centre = GlobalToLocal(Point<int>(r.x + r.w / 2, r.y + r.h / 2));
    squareActor->SetPosition(centre.x - squareActor->GetWidth() / 2, centre.y - squareActor->GetHeight() / 2);
    AddChild(squareActor);
    m_SquareActors.push_back(squareActor);
    m_SelectedSquares.push_back(Cell(column, row));
    // The count never says fewer squares than stand on the board.
    m_NumSquares = std::max(m_NumSquares, static_cast<int>(m_SquareActors.size()));
}

void WoppleBonusSquares::AddRandomSquare(const Cells* excluded)
{
    Cells possibleSquares;
    const int count = CountPossibleSquares(&possibleSquares, excluded);
    // Precondition: at least one free cell. The list starts empty, so count equals its size and
    // the random index runs from 0 to count - 1.
    VELK_ASSERT(!possibleSquares.empty());
    const Cell& at = possibleSquares[static_cast<std::size_t>(RandomIntInRange(0, count - 1))];
    AddSquare(at.x, at.y);
}

Point<int> WoppleBonusSquares::RemoveSquare(std::size_t index)
{
    // The entry at index leaves both vectors together so they stay paired.
    VELK_ASSERT(m_SelectedSquares.size() == m_SquareActors.size());
    VELK_ASSERT(index < m_SquareActors.size());
    Actor* square = m_SquareActors[index];
    m_SquareActors.erase(m_SquareActors.begin() + static_cast<std::ptrdiff_t>(index));
    m_SelectedSquares.erase(m_SelectedSquares.begin() + static_cast<std::ptrdiff_t>(index));
    // The target drops by one but never below the squares left. Example: 3 squares with a target
    // of 5 become 2 squares with a target of 4; with a target of 3 it becomes 2.
    m_NumSquares = std::max(m_NumSquares - 1, static_cast<int>(m_SquareActors.size()));
    // The rect is read before DestroyChild; the returned point is the removed square's global
    // centre.
    const Rect r = square->GetGlobalRect();
    DestroyChild(square);
    return Point<int>(r.x + r.w / 2, r.y + r.h / 2);
}

Point<int> WoppleBonusSquares::RemoveSquare(int column, int row)
{
    const auto found = std::find(m_SelectedSquares.begin(), m_SelectedSquares.end(), Cell(column, row));
    // A cell with no square is an error, raised as an Exception carrying assertion text.
    if (found == m_SelectedSquares.end())
        VELK_THROW(Exception,
                   AssertionText("false", (boost::format("Could not find a square to remove at cellPosition, "
                                                         "{%1%, %2%}.") % column % row).str()));
    return RemoveSquare(static_cast<std::size_t>(found - m_SelectedSquares.begin()));
}

void WoppleBonusSquares::ClearAllSquares()
{
    // Returns early when nothing is placed; otherwise the vectors must agree before each actor is
    // destroyed.
    if (m_SelectedSquares.empty() && m_SquareActors.empty())
        return;
    VELK_ASSERT(m_SelectedSquares.size() == m_SquareActors.size());
    for (Actor* square : m_SquareActors)
        DestroyChild(square);
    m_SquareActors.clear();
    m_SelectedSquares.clear();
}

// Linear search over the cell list; returns the paired actor, or nullptr when no square stands
// there.
Actor* WoppleBonusSquares::GetSquareActor(int column, int row) const
{
    VELK_ASSERT(m_SelectedSquares.size() == m_SquareActors.size());
    for (std::size_t i = 0; i < m_SelectedSquares.size(); ++i)
        if (m_SelectedSquares[i] == Cell(column, row))
            return m_SquareActors[i];
    return nullptr;
}

void WoppleBonusSquares::RearrangeAllSquares()
{
    // Copied because ClearAllSquares empties m_SelectedSquares, while the old cells are still
    // needed as exclusions.
    const Cells oldPositions = m_SelectedSquares;
    ClearAllSquares();
    // i advances only when a square is placed; on a full board the target shrinks instead, so the
    // loop ends once i meets the target.
    for (int i = 0; i < m_NumSquares;) {
        if (CountPossibleSquares(nullptr) == 0) {
            // No free cell for this one: the board carries one square fewer.
            --m_NumSquares;
            continue;
        }
        // Avoids the old cells only while the free cells outside them cover every square still to
        // place. Example: target 3, i 0 and 2 such cells gives 2 < 3, so this square may land
        // anywhere.
        if (CountPossibleSquares(nullptr, &oldPositions) >= m_NumSquares - i)
            AddRandomSquare(&oldPositions);
        else
            AddRandomSquare();
        ++i;
    }
}
