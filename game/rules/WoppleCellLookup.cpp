/*
 * Turns board, column and row numbers, given directly or taken from a Lua event's data, into board
 * and cell views, logging a warning with the caller's name and returning null when any is out of
 * range. AcceptClickedCell checks the selectable flag, LookUpCellFromEventData reads
 * "cellPosition", LookUpCellView resolves column and row, and LookUpBoardView checks the board.
 * Boards count from 1, so slot 0 is never returned.
 */
#include "game/rules/WoppleCellLookup.h"

#include "engine/core/Log.h"
#include "game/views/WoppleBoardView.h"
#include "game/views/WoppleCellView.h"
#include "platform/lua/LuaObject.h"

int ResolveCellIndex(int index, int count)
{
    // Negative indexes count back from the end: with count 5, -1 gives 5 and -5 gives 1, while -6,
    // 0 and 6 give 0, meaning no cell.
    const int resolved = index < 0 ? count + index + 1 : index;
    return resolved >= 1 && resolved <= count ? resolved : 0;
}

WoppleBoardView* LookUpBoardView(const WoppleBoardViews& boards, int boardIndex, const char* caller)
{
    // Slot 0 is not a board, so a vector of 3 holds boards 1 and 2; an empty vector gives -1,
    // logged as 0.
    const int numBoards = static_cast<int>(boards.size()) - 1;
    if (boardIndex < 1 || boardIndex > numBoards || !boards[static_cast<std::size_t>(boardIndex)]) {
        LogWrite("WARNING: %s: there is no board %d of %d\n", caller, boardIndex, numBoards < 0 ? 0 : numBoards);
        return nullptr;
    }
    return boards[static_cast<std::size_t>(boardIndex)];
}

WoppleCellView* LookUpCellView(const WoppleBoardViews& boards, int boardIndex, int column, int row, const char* caller)
{
    WoppleBoardView* board = LookUpBoardView(boards, boardIndex, caller);
    if (!board)
        return nullptr;
    const int c = ResolveCellIndex(column, board->GetNumColumns());
    const int r = ResolveCellIndex(row, board->GetNumRows());
    if (c == 0 || r == 0) {
        LogWrite("WARNING: %s: board %d has no cell at column %d, row %d\n", caller, boardIndex, column, row);
        return nullptr;
    }
    return board->GetCellView(c, r);
}

WoppleCellView* LookUpCellFromEventData(const WoppleBoardViews& boards, const LuaObject& data, const char* caller)
{
    LuaObject position = data.IsTable() ? data["cellPosition"] : LuaObject();
    const LuaObject b = position.IsTable() ? position["boardIndex"] : LuaObject();
    const LuaObject c = position.IsTable() ? position["column"] : LuaObject();
    const LuaObject r = position.IsTable() ? position["row"] : LuaObject();
    if (!b.IsInteger() || !c.IsInteger() || !r.IsInteger()) {
        LogWrite("WARNING: %s: a cell event without a whole \"cellPosition\" {boardIndex, column, row}\n", caller);
        return nullptr;
    }
    return LookUpCellView(boards, b.GetInteger(), c.GetInteger(), r.GetInteger(), caller);
}

WoppleCellView* AcceptClickedCell(const WoppleBoardViews& boards, const LuaObject& data)
{
    // A missing or false "isCellSelectable" rejects the click silently, with no warning.
    if (!data.IsTable() || !data["isCellSelectable"].IsBoolean() || !data["isCellSelectable"].GetBoolean())
        return nullptr;
    return LookUpCellFromEventData(boards, data, "AcceptClickedCell");
}
