// The treasure boxes beside a board's lines: which boxes there are and where,
// which of them show, the opening of a box, and the checks on every look-up.

#include "BoardTestSupport.h"
#include "engine/core/Exception.h"
#include "game/rules/WoppleInfo.h"
#include "game/views/WoppleTreasureBox.h"

#include <memory>

using namespace boardtest;

namespace {

class Observer : public Object
{
public:
    // Only the finished event is counted; every other event goes on to the base handler.
    bool OnEvent(const EventRecord& e) override
    {
        if (e.type != WOPPLE_TREASUREBOXANIMATIONFINISHED)
            return Object::OnEvent(e);
        ++finished;
        return true;
    }
    int finished = 0;
};

class TreasureBoxTest : public BoardFixture
{
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        // The single-board layout gives the board whose cells and lines the boxes are checked
        // against.
        board = MakeBoard("WoppleSingleBoardResourceSet", 187, 18);
        Number(board);
        boxes = dynamic_cast<WoppleTreasureBoxManager*>(
            ClassManager::GetInstance()->InstantiateObjectFromResource("TreasureBoxManagerDefaults"));
        ASSERT_NE(boxes, nullptr);
        screen->AddChild(boxes);
    }

    // Row 3 of board 1 named by the level, as IncludeBoxes writes it.
    void Build(const std::string& details = "{ boxSpecifics = IncludeBoxes{ \"row 3\", \"downward\" } }")
    {
        // The order matters: properties first, then SetNumBoards once, then SetBoard, then
        // InitBoxes, which throws if a board is left unbound.
        boxes->ApplyProperties(Eval(details));
        boxes->SetNumBoards(1);
        boxes->SetBoard(1, board);
        boxes->InitBoxes();
    }

    // Builds a line on the fixture's board from its kind, column and row.
    WoppleLineInfo Line(int kind, int column, int row) const
    {
        WoppleLineInfo line;
        line.boardView = board;
        line.kind = kind;
        line.column = column;
        line.row = row;
        return line;
    }

    WoppleBoardView* board = nullptr;
    WoppleTreasureBoxManager* boxes = nullptr;
};

TEST_F(TreasureBoxTest, BoxIndexesRunDiagonalsThenRowsThenColumns)
{
    Build();
    WoppleTreasureBoxContainer* container = boxes->GetContainer(1);
    ASSERT_NE(container, nullptr);
    // The 12 boxes are 2 diagonals, 5 rows and 5 columns.
    EXPECT_EQ(container->GetNumBoxes(), 12);
    // Index order: 1 is the kind 3 diagonal, 2 the kind 4 diagonal, 3 to 7 are rows 1 to 5, and 8
    // to 12 are columns 1 to 5.
    EXPECT_EQ(boxes->GetTreasureBox(1, 1), boxes->GetTreasureBox(Line(3, 2, 2)));
    EXPECT_EQ(boxes->GetTreasureBox(1, 2), boxes->GetTreasureBox(Line(4, 2, 4)));
    // A row line is found by its row alone: column 4 is used here, yet row 1 still gives index 3.
    EXPECT_EQ(boxes->GetTreasureBox(1, 3), boxes->GetTreasureBox(Line(1, 4, 1)));
    EXPECT_EQ(boxes->GetTreasureBox(1, 7), boxes->GetTreasureBox(Line(1, 4, 5)));
    // A column line is found by its column alone: row 3 is used, yet column 1 gives index 8.
    EXPECT_EQ(boxes->GetTreasureBox(1, 8), boxes->GetTreasureBox(Line(2, 1, 3)));
    EXPECT_EQ(boxes->GetTreasureBox(1, 12), boxes->GetTreasureBox(Line(2, 5, 3)));
    // Bouncing diagonals and anything else have no box.
    for (int kind : {0, 5, 7, 9})
        EXPECT_EQ(boxes->GetTreasureBox(Line(kind, 2, 2)), nullptr) << kind;
}

TEST_F(TreasureBoxTest, OnlyTheLevelsBoxesShowAndTheyStartHidden)
{
    Build();
    // Box 5 is row 3, since 3 + (3 - 1) = 5.
    Actor* row3 = boxes->GetTreasureBox(1, 5);
    EXPECT_TRUE(row3->RetrieveBoolProperty("isBox", false));
    EXPECT_FALSE(row3->IsVisible()) << "the level-start script shows it, not InitBoxes";
    EXPECT_EQ(row3->GetImageName(), "butterfly1.png") << "a butterfly rests on it";
    EXPECT_EQ(row3->GetName(), "Butterfly");
    EXPECT_TRUE(boxes->SetBoxVisible(1, 5, true));
    EXPECT_TRUE(row3->IsVisible());
    EXPECT_TRUE(boxes->SetBoxVisible(1, 1, true));

    Actor* row2 = boxes->GetTreasureBox(1, 4);
    // Box 4 is row 2, which the level did not name: SetBoxVisible refuses it and it stays hidden.
    EXPECT_FALSE(boxes->SetBoxVisible(1, 4, true));
    EXPECT_FALSE(row2->IsVisible());

    boxes->CloseAllBoxes();
    EXPECT_FALSE(row3->IsVisible());
    EXPECT_FALSE(boxes->GetTreasureBox(1, 1)->IsVisible());
}

TEST_F(TreasureBoxTest, EachBoxStandsOnItsCellsAnchorPlusItsOffsetAndDrawsItsButterflyByItsKind)
{
    // The default container; the upward diagonal's offset moved to see it
    // count, and row 2's box given a picture before its layout, to see a box
    // with a size centred on its anchor.
    Build("{ boxContainerResources = { { resource = \"TreasureBoxContainerDefaults\", upwardDiagonalBoxOffset = { 5, -3 } } }, "
          "boxSpecifics = { { rows = { [2] = { image = \"butterfly2.png\" } } } } }");
    auto at = [](Actor* a) { return Point<int>(a->GetGlobalRect().x, a->GetGlobalRect().y); };
    auto drawOffset = [](Actor* a) { return Point<int>(a->RetrieveProperty("drawOffset")); };
    // Rows without their own picture keep the default place, the middle of the right edge of
    // column 5, and the same draw offset.
    for (int row : {1, 3, 5}) {
        const Rect last = board->GetCellView(5, row)->GetGlobalRect();
        Actor* box = boxes->GetTreasureBox(Line(1, 1, row));
        EXPECT_EQ(at(box), Point<int>(last.x + last.w, last.y + last.h / 2)) << "row " << row;
        EXPECT_EQ(drawOffset(box), Point<int>(-14, -25));
    }
    const Rect second = board->GetCellView(5, 2)->GetGlobalRect();
    // Row 2's box has a picture, so it sits up and to the left of the same anchor.
    EXPECT_EQ(at(boxes->GetTreasureBox(Line(1, 1, 2))), Point<int>(second.x + second.w - 18, second.y + second.h / 2 - 16));
    for (int column : {1, 4}) {
        const Rect top = board->GetCellView(column, 1)->GetGlobalRect();
        Actor* box = boxes->GetTreasureBox(Line(2, column, 3));
        // Column boxes anchor at the top middle of their row-1 cell.
        EXPECT_EQ(at(box), Point<int>(top.x + top.w / 2, top.y)) << "column " << column;
        EXPECT_EQ(drawOffset(box), Point<int>(-22, -33));
    }
    const Rect first = board->GetCellView(1, 1)->GetGlobalRect();
    EXPECT_EQ(at(boxes->GetTreasureBox(Line(3, 1, 1))), Point<int>(first.x, first.y));
    const Rect corner = board->GetCellView(5, 1)->GetGlobalRect();
    // The kind 4 diagonal anchors at the top-right corner of cell (5, 1), moved by the (5, -3)
    // offset set in the properties.
    EXPECT_EQ(at(boxes->GetTreasureBox(Line(4, 5, 1))), Point<int>(corner.x + corner.w + 5, corner.y - 3));
    for (int kind : {3, 4})
        EXPECT_EQ(drawOffset(boxes->GetTreasureBox(Line(kind, 1, 1))), Point<int>(-20, -27));
}

TEST_F(TreasureBoxTest, OpeningABoxShowsItsRewardAndTellsItsObserversALittleLater)
{
    Build();
    struct Case
    {
        std::int64_t reward;
        int multiplier;
        const char* text;
    };
    // With a multiplier of 1 the bare reward is shown; otherwise the product and "(Nx)" are shown.
    // 4,000,000,000 × 2 goes past 32-bit range, which the int64 reward holds.
    for (const Case& c : {Case{1000, 1, "1000"}, Case{1000, 3, "3000 (3x)"}, Case{4'000'000'000, 2,
                                                                                 "8000000000 (2x)"}}) {
        // Row 2's box is no box of the level: it opens all the same.
        std::unique_ptr<WoppleTreasureBoxAnimation> opening(boxes->CreateTreasureBoxAnimation(Line(1, 3, 2), c.multiplier));
        ASSERT_NE(opening, nullptr);
        EXPECT_EQ(opening->m_FlashParent, boxes);
        EXPECT_EQ(opening->lootCount, 5);
        opening->m_Reward = c.reward;
        EXPECT_EQ(opening->GetRewardText(), c.text);
        Observer observer;
        opening->AttachObserver(WOPPLE_TREASUREBOXANIMATIONFINISHED, &observer);
        const std::size_t before = boxes->GetNumChildren();
        opening->Start();
        // Starting the opening clears box 4's image and adds one flash child under the manager.
        EXPECT_EQ(boxes->GetTreasureBox(1, 4)->GetImageName(), "") << "the butterfly is off";
        EXPECT_EQ(boxes->GetNumChildren(), before + 1) << "the flash";
        Passes(2);
        // The finished event comes after more than 2 and at most 6 passes, and only once.
        EXPECT_EQ(observer.finished, 0);
        Passes(4);
        EXPECT_EQ(observer.finished, 1);
        Passes(10);
        EXPECT_EQ(observer.finished, 1);
        opening->DetachObserver(WOPPLE_TREASUREBOXANIMATIONFINISHED, &observer);
    }
    boxes->CloseAllBoxes();
    // CloseAllBoxes puts the butterfly image back on the opened box.
    EXPECT_EQ(boxes->GetTreasureBox(1, 4)->GetImageName(), "butterfly1.png");
}

TEST_F(TreasureBoxTest, LookUpsCheckTheirBoardAndBoxIndexes)
{
    // Any look-up before SetNumBoards throws, and zero boards are refused.
    EXPECT_THROW(boxes->GetTreasureBox(1, 1), Exception) << "not sized yet";
    EXPECT_THROW(boxes->SetNumBoards(0), Exception);
    Build();
    EXPECT_THROW(boxes->SetNumBoards(1), Exception) << "sized once";
    // With one board of 12 boxes, board 0, board 2 and -1 are out of range, and so are box 0, box
    // 13 and -1.
    for (auto [b, i] : {std::pair{0, 1}, {2, 1}, {-1, 1}, {1, 0}, {1, 13}, {1, -1}})
        EXPECT_THROW(boxes->GetTreasureBox(b, i), Exception) << b << ", " << i;
    EXPECT_THROW(boxes->SetBoxVisible(1, 13, true), Exception);

    // From a script: a clear error, never a box out of range.
    LuaState lua = app->GetLuaState();
    lua.GetGlobals().SetObject("boxes", boxes->GetLuaObject());
    for (const char* call : {"boxes:GetTreasureBox(1, 13)", "boxes:SetBoxVisible(1, 0, true)",
                             "boxes:GetTreasureBox(3, 1)", "boxes:GetTreasureBox(1, 1.5)",
                             "boxes:GetTreasureBox(1)"}) {
        // DoString returns nonzero when a script call errs, and each failure must leave a
        // non-empty message, including a fractional index and a missing one.
        EXPECT_NE(lua.DoString(std::string("return ") + call), 0) << call;
        const std::string error = lua.PopErrorMessage();
        EXPECT_FALSE(error.empty()) << call;
    }
    // A valid index from a script finds the box and shows it.
    EXPECT_EQ(lua.DoString("_found = boxes:GetTreasureBox(1, 5) ~= nil and boxes:SetBoxVisible(1, 5, true)"), 0);
    EXPECT_TRUE(lua.GetGlobal("_found").GetBoolean());
}

TEST_F(TreasureBoxTest, ABoardNeverBoundStopsTheBuildingOfTheBoxes)
{
    // The boards are counted but board 1 is never bound, so InitBoxes throws.
    boxes->SetNumBoards(1);
    EXPECT_THROW(boxes->InitBoxes(), Exception);
}

} // namespace
