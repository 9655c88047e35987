-- Treasure boxes beside the boards' lines: one beside every row, one by
-- every column and one at an end of each diagonal, each a butterfly resting
-- there. Completing a line opens its box: the butterfly is set free and the
-- box's reward flashes pink. A level names its boxes in
-- "treasureBoxManagerDetails" (IncludeBoxes in the level list); the others
-- stay hidden.

-- Every box: a resting butterfly. It has no picture until the boxes close
-- after their layout, so each box stands on its anchor and its drawOffset
-- centres the picture there.
Resources.TreasureBoxDefaults = Resources.StaticButterfly:new{
    resource = "StaticButterfly",
    image = "",
    boxSpecifics = {},
    layer = 5,
    visible = false,
}

local function Box(drawOffset)
    return Resources.TreasureBoxDefaults:new{
        resource = "TreasureBoxDefaults",
        drawOffset = drawOffset,
        closedBoxProperties = { image = "butterfly1.png" },
        openedBoxProperties = { image = "" },
        isBox = false,
    }
end

Resources.HorizontalTreasureBoxDefaults = Box({ -14, -25 })
Resources.VerticalTreasureBoxDefaults = Box({ -22, -33 })
Resources.DiagonalTreasureBoxDefaults = Box({ -20, -27 })

Resources.TreasureBoxLootPiece = Resources.Actor:new{ class = "Actor", image = "sparkle_pi.png" }
Resources.TreasureBoxOpeningFlash = Resources.PinkScoreFlash

Resources.TreasureBoxAnimationDefaults = {
    class = "WoppleTreasureBoxAnimation",
    lootSlideTime = 250,
    lootCount = 5,
    lootCreationInterval = 150,
    lootResourceName = "TreasureBoxLootPiece",
    layer = 5,
}

-- Row boxes sit on the right edge of the last column, column boxes on the
-- top edge of the first row, the diagonals' boxes on the board's top corners.
Resources.TreasureBoxContainerDefaults = Resources.Actor:new{
    class = "WoppleTreasureBoxContainer",
    horizontalBoxDefaults = "HorizontalTreasureBoxDefaults",
    verticalBoxDefaults = "VerticalTreasureBoxDefaults",
    diagonalBoxDefaults = "DiagonalTreasureBoxDefaults",
    openedBoxAnimationDefaults = "TreasureBoxAnimationDefaults",
}

Resources.SevenBySevenTreasureBoxContainerDefaults = Resources.TreasureBoxContainerDefaults:new{
    resource = "TreasureBoxContainerDefaults",
    rowBoxAlignment = "MidRight",
    rowBoxOffset = { 5, 0 },
    upwardDiagonalBoxAlignment = "TopRight",
    upwardDiagonalBoxOffset = { 5, 0 },
}

Resources.MultiBoardTreasureBoxContainerDefaults = Resources.TreasureBoxContainerDefaults:new{
    resource = "TreasureBoxContainerDefaults",
    rowBoxOffset = { 4, 0 },
}

Resources.MultiBoardTreasureBoxes_ColumnsOnBottom = {
    cellRowForColumnBoxes = -1,
    columnBoxAlignment = "MidBottom",
    columnBoxOffset = { 0, 18 },
}

Resources.MultiBoardTreasureBoxes_RowsOnLeft = {
    cellColumnForRowBoxes = 1,
    rowBoxAlignment = "MidLeft",
    rowBoxOffset = { -14, 0 },
}

Resources.MultiBoardTreasureBoxes_AllDiagonalsOnBottom = {
    cellRowForDownwardDiagonalBoxes = -1,
    downwardDiagonalBoxAlignment = "BottomLeft",
    downwardDiagonalBoxOffset = { -7, 14 },
    cellRowForUpwardDiagonalBoxes = -1,
    upwardDiagonalBoxAlignment = "BottomRight",
    upwardDiagonalBoxOffset = { 5, 14 },
}

-- The game screen's manager (child "treasureBoxManager" of a layout) and the
-- jar that the opened boxes' butterflies go to ("butterflyBox").
Resources.TreasureBoxManagerDefaults = Resources.Actor:new{
    class = "WoppleTreasureBoxManager",
    layer = 5,
}

-- At the start of a level the level's boxes pop up one after another; a
-- level without boxes goes on at once.
function Scripts.DisplayTreasureBoxes(manager, logic, screen)
    local shown = {}
    for b = 1, logic:GetNumBoards() do
        local board = logic:GetBoardView(b)
        local boxes = board and (board:GetNumColumns() + board:GetNumRows() + 2) or 0
        for i = 1, boxes do
            if manager:GetTreasureBox(b, i).isBox then
                table.insert(shown, { b, i })
            end
        end
    end
    if table.getn(shown) == 0 then
        return
    end
    ScriptDelay(200)
    for _, place in ipairs(shown) do
        if manager:SetBoxVisible(place[1], place[2], true) then
            PlaySound("pop3.ogg")
            local at = GetGlobalCenterPoint(manager:GetTreasureBox(place[1], place[2]))
            if screen and screen.StartParticleEmitter then
                screen:StartParticleEmitter("PinkSmallBurstEffect", { (at.x or at[1]) - 20, (at.y or at[2]) - 20 })
            end
            ScriptDelay(200)
        end
    end
    ScriptDelay(200)
end

-- The Classic layout's board: the rows' boxes on the left, clear of the score
-- sign, and the columns' a little lower, so that their butterflies stay inside
-- the window above the board.
Resources.ClassicTreasureBoxContainer = Resources.TreasureBoxContainerDefaults:new{
    resource = "TreasureBoxContainerDefaults",
    cellColumnForRowBoxes = 1,
    rowBoxAlignment = "MidLeft",
    rowBoxOffset = { -12, 0 },
    columnBoxOffset = { 0, 4 },
}
