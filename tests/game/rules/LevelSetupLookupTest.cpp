// Boards and cells looked up by numbers from event tables and scripts, on
// real boards: every index is checked, and a click is taken when it says its
// cell was selectable.

#include "../views/BoardTestSupport.h"
#include "game/rules/WoppleCellLookup.h"

#include <string>
#include <vector>

using namespace boardtest;

namespace {

// Each test gets fresh boards built from real resource sets, so lookups run against actual cell
// grids rather than counts alone.
class LevelSetupLookupTest : public BoardFixture
{
protected:
    // Slot 0 stays null so the list is indexed from 1 as event data and scripts number boards;
    // board 1 is five cells square and board 2 is seven cells square.
    WoppleBoardViews MakeBoards()
    {
        return {nullptr, MakeBoard("WoppleMultiBoardResourceSet", 0, 0, 1),
                MakeBoard("WoppleSevenBySevenBoardResourceSet", 220, 0, 2)};
    }
};

TEST_F(LevelSetupLookupTest, IndexesResolveOrAreRefused)
{
    struct Case
    {
        int index, count, expected;
    };
    // Indexes count from 1, and negative ones count back from the end: -1 of 5 is 5 and -5 of 5 is
    // 1. Zero, anything past either end, and every index into an empty range resolve to 0, which
    // means no cell.
    const Case cases[] = {{1, 5, 1},  {5, 5, 5},  {6, 5, 0},  {0, 5, 0},    {-1, 5, 5},
                          {-5, 5, 1}, {-6, 5, 0}, {1, 0, 0},  {-1, 0, 0},   {7, 7, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(ResolveCellIndex(c.index, c.count), c.expected) << c.index << " of " << c.count;
}

TEST_F(LevelSetupLookupTest, CellsByBoardColumnAndRow)
{
    WoppleBoardViews boards = MakeBoards();
    struct Case
    {
        int board, column, row;
        int expectBoard, expectColumn, expectRow; // 0: none
    };
    // Each axis resolves against its own board's size: -7 on the seven-wide board 2 is column 1,
    // and -1,-1 is the far corner of either board. A board index outside 1..2, or any axis out of
    // range, gives no cell.
    const Case cases[] = {
        {1, 1, 1, 1, 1, 1},    {1, 5, 5, 1, 5, 5},     {1, -1, -1, 1, 5, 5}, {2, -1, -1, 2, 7, 7},
        {2, 7, 1, 2, 7, 1},    {2, -7, 2, 2, 1, 2},    {1, 6, 1, 0, 0, 0},   {1, 1, 0, 0, 0, 0},
        {1, 0, 1, 0, 0, 0},    {1, -6, 1, 0, 0, 0},    {0, 1, 1, 0, 0, 0},   {3, 1, 1, 0, 0, 0},
        {-1, 1, 1, 0, 0, 0},   {2, 8, 8, 0, 0, 0},
    };
    for (const Case& c : cases) {
        WoppleCellView* cell = LookUpCellView(boards, c.board, c.column, c.row, "test");
        if (c.expectBoard == 0) {
            EXPECT_EQ(cell, nullptr) << c.board << " " << c.column << " " << c.row;
        } else {
            ASSERT_NE(cell, nullptr) << c.board << " " << c.column << " " << c.row;
            // Comparing with a direct lookup proves the resolved indexes reached the very cell,
            // not merely some cell.
            EXPECT_EQ(cell, boards[c.expectBoard]->GetCellView(c.expectColumn, c.expectRow));
        }
    }
    EXPECT_EQ(LookUpBoardView(boards, 2, "test"), boards[2]);
    EXPECT_EQ(LookUpBoardView(boards, 0, "test"), nullptr);
    EXPECT_EQ(LookUpBoardView({nullptr}, 1, "test"), nullptr);
    // The warning counts boards without the null slot 0, so this three-entry list reports 2.
    EXPECT_GE(CountInLog("WARNING: test: there is no board 3 of 2"), 1);
}

TEST_F(LevelSetupLookupTest, CellEventTablesMustNameAWholeCell)
{
    WoppleBoardViews boards = MakeBoards();
    struct Case
    {
        const char* data;
        int expectBoard, expectColumn, expectRow; // 0: none
    };
    // Only a cellPosition table with whole-number boardIndex, column and row fields names a cell.
    // Fractions, strings, positional entries, a table without cellPosition, or a bare number all
    // give none.
    const Case cases[] = {
        {"WoppleCellView_BuildCellClickEventData(1, 2, 3, true)", 1, 2, 3},
        {"WoppleCellView_BuildCellClickEventData(2, -1, 1, true)", 2, 7, 1},
        {"WoppleCellView_BuildCellClickEventData(1, 0, 3, true)", 0, 0, 0},
        {"WoppleCellView_BuildCellClickEventData(4, 1, 1, true)", 0, 0, 0},
        {"{ cellPosition = { boardIndex = 1, column = 2.5, row = 1 } }", 0, 0, 0},
        {"{ cellPosition = { boardIndex = '1', column = 2, row = 1 } }", 0, 0, 0},
        {"{ cellPosition = { 1, 2, 3 } }", 0, 0, 0},
        {"{ isCellSelectable = true }", 0, 0, 0},
        {"7", 0, 0, 0},
    };
    for (const Case& c : cases) {
        WoppleCellView* cell = LookUpCellFromEventData(boards, Eval(c.data), "test");
        if (c.expectBoard == 0)
            EXPECT_EQ(cell, nullptr) << c.data;
        else
            EXPECT_EQ(cell, boards[c.expectBoard]->GetCellView(c.expectColumn, c.expectRow)) << c.data;
    }
}

// The selectable flag must be present and true: a position without it is refused like one marked
// false. The position must also pass the index checks, so column 9 fails on the five-wide board.
TEST_F(LevelSetupLookupTest, AClickIsTakenWhenItSaysItsCellIsSelectable)
{
    WoppleBoardViews boards = MakeBoards();
    // Resolved indexes name the cell.
    EXPECT_EQ(AcceptClickedCell(boards, Eval("WoppleCellView_BuildCellClickEventData(1, -1, -2, true)")),
              boards[1]->GetCellView(5, 4));
    // Not selectable, not saying so, or outside the board: no cell.
    for (const char* click : {"WoppleCellView_BuildCellClickEventData(1, 2, 2, false)",
                              "{ cellPosition = { boardIndex = 1, column = 2, row = 2 } }",
                              "WoppleCellView_BuildCellClickEventData(1, 9, 2, true)"})
        EXPECT_EQ(AcceptClickedCell(boards, Eval(click)), nullptr) << click;
}

} // namespace
