/*
 * A board actor that builds a square grid of cell views from its "gridSize" property, links each
 * cell to its eight neighbours and adds a hidden highlight actor for each column. Cells are stored
 * 1-based in cells[column][row], with index 0 unused in both dimensions. GetCellView also accepts
 * negative indices, counted from the end. GetCellView, GetNumColumns and GetNumRows are registered
 * as class properties, while SetWoppleVision is registered only through the tool hook. Board-wide
 * operations visit every cell and skip null slots: summing and flashing the multipliers of
 * selected cells, enabling buttons and switching the vision aura.
 */
#include "game/views/WoppleBoardView.h"

#include "engine/core/Class.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "game/views/WoppleCellView.h"

#include <boost/format.hpp>

#include <memory>

namespace {

WoppleBoardView* RequireBoard(lua_State* L)
{
    // Argument 1 must be a board view.
    return RequireScriptObject<WoppleBoardView>(L, 1, "a board view");
}

// GetCellView(board, column, row) -> the cell, or nil outside the board.
int Script_GetCellView(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        WoppleBoardView* board = RequireBoard(L);
        // luaL_checkinteger raises a Lua error on non-integer arguments; negative values are
        // resolved by GetCellView.
        const int column = static_cast<int>(luaL_checkinteger(L, 2));
        const int row = static_cast<int>(luaL_checkinteger(L, 3));
        LuaState state(L);
        if (WoppleCellView* cell = board->GetCellView(column, row))
            cell->GetLuaObject().Push(state);
        else
            state.PushNil();
        return 1;
    });
}

// SetWoppleVision(board, on, [animate])
int Script_SetWoppleVision(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        // A missing animate argument reads as false.
        RequireBoard(L)->SetWoppleVision(lua_toboolean(L, 2) != 0, lua_toboolean(L, 3) != 0);
        return 0;
    });
}

int Script_GetNumColumns(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        lua_pushinteger(L, RequireBoard(L)->GetNumColumns());
        return 1;
    });
}

int Script_GetNumRows(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        lua_pushinteger(L, RequireBoard(L)->GetNumRows());
        return 1;
    });
}

std::string HiliteName(int column)
{
    // Column 3 gives "ColumnHilite_3"; SetColumnHiliteVisible finds each highlight by this name.
    return (boost::format("ColumnHilite_%1%") % column).str();
}

} // namespace

void WoppleBoardViewClassHook(Class* c)
{
    const struct
    {
        const char* name;
        lua_CFunction function;
    } methods[] = {
        {"GetCellView", Script_GetCellView},
        {"GetNumColumns", Script_GetNumColumns},
        {"GetNumRows", Script_GetNumRows},
    };
    // Each name gets a getter bound to its Lua function and a setter of the same name.
    for (const auto& method : methods) {
        c->RegisterPropertyGetter(PropertyAccessor::CreateScriptFunctionGetter(method.name, method.function));
        c->RegisterPropertySetter(PropertyAccessor::CreateScriptFunctionSetter(method.name));
    }
}

VELK_REGISTER_CLASS(WoppleBoardView, "Actor", WoppleBoardViewClassHook, InstantiateObjectOfClass<WoppleBoardView>);

namespace {

// The rules switch the vision on the board itself; the picture tour shows it lit.
void WoppleBoardViewToolHook(Class* c)
{
    c->RegisterPropertyGetter(PropertyAccessor::CreateScriptFunctionGetter("SetWoppleVision", Script_SetWoppleVision));
    c->RegisterPropertySetter(PropertyAccessor::CreateScriptFunctionSetter("SetWoppleVision"));
}

ToolClassHookRegistration s_WoppleBoardViewTools("WoppleBoardView", WoppleBoardViewToolHook);

} // namespace

bool WoppleBoardView::OnEvent(const EventRecord& event)
{
    // WoppleEventHandler sees each event first; only events it does not claim reach Actor.
    if (WoppleEventHandler::RouteEvent(event))
        return true;
    return Actor::OnEvent(event);
}

void WoppleBoardView::OnPostSpawn()
{
    Actor::OnPostSpawn();
    const LuaObject size = RetrieveProperty("gridSize");
    // A missing or non-integer "gridSize" gives a 5 by 5 board.
    const int gridSize = size.IsInteger() ? size.GetInteger() : 5;
    BuildGrid(gridSize, gridSize);
}

void WoppleBoardView::BuildGrid(int columns, int rows)
{
    Actor* container = FindChild("cellContainer", true);
    numColumns = columns;
    numRows = rows;
    // The size is columns + 1 so that indices run from 1 to columns; 5 columns give 6 slots, and
    // slot 0 stays empty.
    cells.assign(static_cast<std::size_t>(columns) + 1, {});
    for (int c = 1; c <= columns; ++c) {
        cells[c].assign(static_cast<std::size_t>(rows) + 1, nullptr);
        for (int r = 1; r <= rows; ++r) {
            // numRows is set beforehand because CreateCellView uses it for the z-order.
            WoppleCellView* cell = CreateCellView(c, r);
            cells[c][r] = cell;
            // Without a container the cells are still stored and linked, but no actor holds them.
            if (container)
                container->AddChild(cell);
        }

        auto hilite = std::make_unique<Actor>();
        const LuaObject params = RetrieveProperty("columnHiliteParameters");
        if (params.IsTable())
            hilite->ApplyProperties(params);
        hilite->SetName(HiliteName(c));
        hilite->SetVisible(false);
        const WoppleCellView* top = cells[c][1];
        // The highlight is centred over the column's top cell, after its parameters have set its
        // width. For example, a top cell at x 40 with width 60, in a container at x 100, and a
        // highlight of width 20 give 140 + 30 - 10 = 160.
        if (top) {
            // The cell's place on the board: the container may stand inside a frame.
            const int left = top->GetX() + (container ? container->GetX() : 0);
            const int y = top->GetY() + (container ? container->GetY() : 0);
            hilite->SetPosition(left + top->GetWidth() / 2 - hilite->GetWidth() / 2, y);
        }
        AddChild(hilite.release());
    }

    // Linking waits for this second pass because neighbours in later columns do not exist until
    // every column is built. Row + 1 is south and column + 1 is east; outside the grid the link is
    // null.
    for (int c = 1; c <= columns; ++c) {
        for (int r = 1; r <= rows; ++r) {
            WoppleCellView* cell = cells[c][r];
            if (!cell)
                continue;
            auto at = [&](int dc, int dr) -> WoppleCellView* {
                const int nc = c + dc;
                const int nr = r + dr;
                if (nc < 1 || nc > columns || nr < 1 || nr > rows)
                    return nullptr;
                return cells[nc][nr];
            };
            cell->neighbours[CELL_SOUTH] = at(0, 1);
            cell->neighbours[CELL_NORTH] = at(0, -1);
            cell->neighbours[CELL_EAST] = at(1, 0);
            cell->neighbours[CELL_WEST] = at(-1, 0);
            cell->neighbours[CELL_NORTHEAST] = at(1, -1);
            cell->neighbours[CELL_NORTHWEST] = at(-1, -1);
            cell->neighbours[CELL_SOUTHEAST] = at(1, 1);
            cell->neighbours[CELL_SOUTHWEST] = at(-1, 1);
        }
    }
}

WoppleCellView* WoppleBoardView::CreateCellView(int column, int row)
{
    Object* made = ClassManager::GetInstance()->InstantiateObject(RetrieveProperty("cellViewParameters"));
    auto* cell = dynamic_cast<WoppleCellView*>(made);
    // An object of the wrong class is deleted before the throw.
    if (!cell) {
        delete made;
        VELK_THROW(Exception, "The board's \"cellViewParameters\" do not make a WoppleCellView.");
    }
    // This gives each cell its own order, column by column: on a 5 by 5 board, column 2 row 3 gets
    // 8.
    cell->SetZOrder((column - 1) * numRows + row);
    cell->column = column;
    cell->row = row;
    cell->boardView = this;
    return cell;
}

int WoppleBoardView::ResolveIndex(int index, int count)
{
    // With count 5: -1 gives 5, -5 gives 1, and -6, 0 or 6 give 0, which means out of range.
    const int resolved = index < 0 ? count + index + 1 : index;
    return resolved >= 1 && resolved <= count ? resolved : 0;
}

WoppleCellView* WoppleBoardView::GetCellView(int column, int row) const
{
    const int c = ResolveIndex(column, numColumns);
    const int r = ResolveIndex(row, numRows);
    // An out-of-range cell is logged and returns null, which the script function turns into nil.
    if (c == 0 || r == 0) {
        LogWrite("WARNING: WoppleBoardView::GetCellView: no cell at column %d, row %d of a %d by %d board\n", column, row,
                 numColumns, numRows);
        return nullptr;
    }
    return cells[c][r];
}

int WoppleBoardView::GetTotalMultiplier() const
{
    // Only selected cells with a multiplier above 1 count, and their multipliers are added:
    // selected cells of 2 and 3 give 5, and none gives 0.
    int total = 0;
    for (int c = 1; c <= numColumns; ++c)
        for (int r = 1; r <= numRows; ++r)
            if (const WoppleCellView* cell = cells[c][r])
                if (cell->isSelected && cell->multiplier > 1)
                    total += cell->multiplier;
    return total;
}

void WoppleBoardView::FlashMultipliers()
{
    for (int c = 1; c <= numColumns; ++c)
        for (int r = 1; r <= numRows; ++r)
            if (WoppleCellView* cell = cells[c][r])
                if (cell->isSelected && cell->multiplier >= 2)
                    cell->RunScript("FlashMultiplier", std::string());
}

void WoppleBoardView::EnableCellButtons()
{
    for (int c = 1; c <= numColumns; ++c)
        for (int r = 1; r <= numRows; ++r)
            if (WoppleCellView* cell = cells[c][r])
                cell->SetEnableCellButton(true);
}

void WoppleBoardView::DisableCellButtons()
{
    for (int c = 1; c <= numColumns; ++c)
        for (int r = 1; r <= numRows; ++r)
            if (WoppleCellView* cell = cells[c][r])
                cell->SetEnableCellButton(false);
}

void WoppleBoardView::SetWoppleVision(bool on, bool animate)
{
    for (int c = 1; c <= numColumns; ++c)
        for (int r = 1; r <= numRows; ++r) {
            WoppleCellView* cell = cells[c][r];
            // Cells already in the requested state are skipped so their aura does not replay. The
            // flag is set on every other cell, but the aura shows only on selectable ones.
            if (!cell || cell->isWoppleVisionOn == on)
                continue;
            cell->isWoppleVisionOn = on;
            cell->ShowWoppleVisionAura(on && cell->isSelectable, animate);
        }
}

void WoppleBoardView::SetColumnHiliteVisible(int column, bool visible)
{
    // A column with no highlight actor is ignored.
    if (Actor* hilite = FindChild(HiliteName(column), true))
        hilite->SetVisible(visible);
}

void WoppleBoardView::ShowColumnHilite(int column)
{
    SetColumnHiliteVisible(column, true);
}

void WoppleBoardView::HideColumnHilite(int column)
{
    SetColumnHiliteVisible(column, false);
}
