/*
 * Registers the layout manager base and the grid layout, which places a container's children in
 * the cells of a grid. LayoutContainer turns the column widths and row heights (even shares of the
 * container when set to auto) into pixel offsets. It then walks a copy of the children, giving
 * each the next cell, either across each row or down each column by the orientation, and stops
 * when the grid is full; children beyond it are not moved.
 */
#include "engine/ui/LayoutManager.h"

#include "engine/core/Exception.h"
#include "engine/core/TypeConversion.h"
#include "engine/core/VelkLuaState.h"
#include "engine/ui/Actor.h"

#include <memory>
#include <vector>

namespace {

// Entries 1..count of the table each as the running sum of the sizes before
// them, truncated; an entry that is not a number counts as the default.
std::vector<int> Offsets(const LuaObject& sizes, int count, int defaultSize)
{
    // Index 0 is unused so entries line up with the 1-based Lua table; a count of zero or less
    // gives a single 0.
    std::vector<int> offsets(static_cast<std::size_t>(count > 0 ? count + 1 : 1), 0);
    double sum = 0.0;
    for (int i = 1; i <= count; ++i) {
        // The running sum is truncated, not each size: sizes 33.5 and 33.5 give offsets 0 and 33,
        // and a third would start at 67.
        offsets[static_cast<std::size_t>(i)] = static_cast<int>(sum);
        // A value that is not a table gives the default size to every entry.
        LuaObject entry = sizes.IsTable() ? sizes.GetByIndex(i) : LuaObject();
        sum += entry.IsNumber() ? entry.GetNumber() : defaultSize;
    }
    return offsets;
}

// A new table with entries 1..count all total / count.
LuaObject EvenSizes(int total, int count)
{
    LuaObject sizes;
    sizes.AssignNewTable(ObjectLuaState());
    for (int i = 1; i <= count; ++i)
        sizes.SetNumber(i, static_cast<double>(total) / count);
    return sizes;
}

} // namespace

// Only its kinds (a grid layout and the like) are made from scripts.
VELK_REGISTER_CLASS(LayoutManager, "Object", nullptr, nullptr);

LayoutManager* LayoutManager::CreateFromTable(const LuaObject& table)
{
    // Ownership passes to the caller only for a LayoutManager; any other object is deleted here
    // and null is returned.
    std::unique_ptr<Object> object(ClassManager::GetInstance()->InstantiateObject(table));
    auto* manager = dynamic_cast<LayoutManager*>(object.get());
    if (manager)
        object.release();
    return manager;
}

void GridLayoutClassHook(Class* c)
{
    RegisterMemberProperty(c, TYPE_BOOL, MemberOf(&GridLayout::m_AutoColumnWidths), "autoColumnWidths");
    RegisterMemberProperty(c, TYPE_BOOL, MemberOf(&GridLayout::m_AutoRowHeights), "autoRowHeights");
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&GridLayout::m_Columns), "columns");
    RegisterMemberProperty(c, TYPE_LUAOBJECT, MemberOf(&GridLayout::m_ColumnWidths), "columnWidths");
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&GridLayout::m_DefaultColumnWidth), "defaultColumnWidth");
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&GridLayout::m_DefaultRowHeight), "defaultRowHeight");
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&GridLayout::m_Orientation), "orientation");
    RegisterMemberProperty(c, TYPE_LUAOBJECT, MemberOf(&GridLayout::m_RowHeights), "rowHeights");
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&GridLayout::m_Rows), "rows");
}

namespace {

Object* InstantiateGridLayout(const LuaObject& params)
{
    auto layout = std::make_unique<GridLayout>();
    // Properties are applied before OnPostSpawn runs.
    layout->ApplyProperties(params);
    layout->OnPostSpawn();
    return layout.release();
}

} // namespace

VELK_REGISTER_CLASS(GridLayout, "LayoutManager", GridLayoutClassHook, InstantiateGridLayout);

GridLayout::GridLayout(const std::string& resourceName)
{
    // Fresh tables mean Offsets always reads a table, even before any sizes are set.
    m_ColumnWidths.AssignNewTable(ObjectLuaState());
    m_RowHeights.AssignNewTable(ObjectLuaState());
    if (!resourceName.empty())
        ApplyNamedResource(resourceName);
}

void GridLayout::LayoutContainer(Actor* container)
{
    // Auto sizes are recomputed from the container at every layout and replace any table set by
    // script.
    if (m_AutoColumnWidths)
        m_ColumnWidths = EvenSizes(container->GetWidth(), m_Columns);
    if (m_AutoRowHeights)
        m_RowHeights = EvenSizes(container->GetHeight(), m_Rows);
    const std::vector<int> columnX = Offsets(m_ColumnWidths, m_Columns, m_DefaultColumnWidth);
    const std::vector<int> rowY = Offsets(m_RowHeights, m_Rows, m_DefaultRowHeight);

    int column = 1;
    int row = 1;
    bool placedAny = false;
    // A copy: moving children does not change the list, but a child may go.
    const Actor::ChildList children = container->GetChildren();
    for (Actor* child : children) {
        if (column > m_Columns) {
            // Down the columns, a full table ends like the rows do across.
            if (placedAny && m_Orientation == LAYOUT_RIGHT_TO_LEFT_BOTTOM_TO_TOP)
                return;
            VELK_ASSERT(column <= m_Columns);
        }
        // Filling across, the grid is full once the row runs past m_Rows; on a 2x2 grid the fifth
        // child stops the layout.
        if (row > m_Rows)
            return;
        child->SetPosition(columnX[static_cast<std::size_t>(column)], rowY[static_cast<std::size_t>(row)]);
        placedAny = true;
        // Across fills (1,1), (2,1), (1,2), (2,2) as (column, row); the other orientation fills a
        // column top to bottom before moving right.
        if (m_Orientation == LAYOUT_LEFT_TO_RIGHT_TOP_TO_BOTTOM) {
            if (++column > m_Columns) {
                column = 1;
                ++row;
            }
        } else if (m_Orientation == LAYOUT_RIGHT_TO_LEFT_BOTTOM_TO_TOP) {
            if (++row > m_Rows) {
                row = 1;
                ++column;
            }
        } else {
            VELK_ASSERT(false);
        }
    }
}
