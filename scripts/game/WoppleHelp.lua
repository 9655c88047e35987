-- The game's help: each screen's tour, step by step, and the one-time tips
-- that introduce a feature the first time it turns up. A section is a list of
-- steps in tour order; each step is also found by its name. A step has the
-- text of its note, the spot it points at (800 x 600) and the side of the
-- spot the note sits on. A step that speaks of the boards has its words for a
-- round of one board too (oneBoardText).

-- The map's selected island: the one whose ring shows.
local function SelectedIsland(screen)
    for n = 1, 10 do
        local island = screen:FindChild("Island_" .. n, true)
        local ring = island and island:FindChild("selectHilight", true)
        if ring and ring.visible then
            return island
        end
    end
    return nil
end

local function Section(steps)
    for _, step in ipairs(steps) do
        steps[step.name] = step
    end
    return steps
end

HelpScripts = {
    MenuScreen = Section{
        { name = "play", spot = { 400, 330 }, direction = BUBBLE_POINT_RIGHT,
          text = "Pick a game to play: sail the islands in the Quest, or try a Classic round." },
        { name = "player", spot = { 130, 120 }, direction = BUBBLE_POINT_RIGHT,
          text = "Click your name card to change players or to make a new one." },
        { name = "options", spot = { 726, 544 }, at = "optionsButton", direction = BUBBLE_POINT_BOTTOM,
          text = "The Options button sets the music, the sounds and the screen." },
        { name = "scores", spot = { 640, 200 }, direction = BUBBLE_POINT_LEFT,
          text = "Here are the best scores. Can you get your name on the list?" },
    },

    MapScreen = Section{
        { name = "islands", spot = { 220, 300 }, at = SelectedIsland, direction = BUBBLE_POINT_RIGHT,
          text = "Each island has five rounds. Finish them to sail on to the next island." },
        { name = "levels", spot = { 600, 160 }, direction = BUBBLE_POINT_LEFT,
          text = "Click a round to choose it. Rounds you have played show their stars." },
        { name = "stars", spot = { 600, 420 }, direction = BUBBLE_POINT_LEFT,
          text = "Score well, find the secret key, play fast and fill the card to earn up to five stars." },
        { name = "bonus", spot = { 600, 300 }, direction = BUBBLE_POINT_LEFT,
          text = "Find the secret keys of all five rounds of an island and its bonus round opens up." },
        { name = "play", spot = { 610, 530 }, direction = BUBBLE_POINT_LEFT,
          text = "Press Play to start the chosen round. The arrow keys move you around the map too." },
    },

    AwardScreen = Section{
        { name = "stamps", spot = { 360, 250 }, direction = BUBBLE_POINT_RIGHT,
          text = "These are your stamps. You earn one each time you reach a special goal." },
        { name = "requirements", spot = { 580, 320 }, direction = BUBBLE_POINT_LEFT,
          text = "Click a stamp to see here what it takes to earn it." },
    },

    GameScreen = Section{
        { name = "lever", spot = { 660, 500 }, at = "cocoDropButton", direction = BUBBLE_POINT_LEFT,
          text = "Pull the lever to spin the reels." },
        { name = "reels", spot = { 400, 500 }, at = "reelFrame", direction = BUBBLE_POINT_BOTTOM,
          text = "Each reel shows a number. Find it on your boards and click it to mark it.",
          oneBoardText = "Each reel shows a number. Find it on your board and click it to mark it." },
        { name = "boards", spot = { 300, 330 }, direction = BUBBLE_POINT_RIGHT,
          text = "Mark five in a row, across, down or corner to corner, to make a Wopple!" },
        { name = "score", spot = { 612, 85 }, at = "scoreLabelContainer_0", direction = BUBBLE_POINT_LEFT,
          text = "Your score. Quick Wopples and combos are worth the most." },
        { name = "spins", spot = { 686, 50 }, at = "spinCountContainer", direction = BUBBLE_POINT_TOP,
          text = "This shows the spin you are on, of the round's twenty: when they are used up, the round ends." },
    },

    gameIntroduceFeature = Section{
        { name = "joker", spot = { 400, 90 }, direction = BUBBLE_POINT_BOTTOM,
          text = "A Joker! Click any square in that reel's column on any board.",
          oneBoardText = "A Joker! Click any square in that reel's column on the board." },
        { name = "superjoker", spot = { 400, 90 }, direction = BUBBLE_POINT_BOTTOM,
          text = "A Super Joker! Click any square you like, on any board.",
          oneBoardText = "A Super Joker! Click any square you like on the board." },
        { name = "bonusSquare", spot = { 300, 330 }, direction = BUBBLE_POINT_RIGHT,
          text = "Mark a bonus square for extra points." },
        { name = "bonusTimer", spot = { 700, 140 }, direction = BUBBLE_POINT_LEFT,
          text = "Make a Wopple before this runs out for a big bonus!" },
        { name = "treasureBox", spot = { 560, 330 }, direction = BUBBLE_POINT_LEFT,
          text = "Finish the row beside a treasure box to open it and win what is inside." },
        { name = "powerUp", spot = { 400, 560 }, direction = BUBBLE_POINT_TOP,
          text = "You won a power-up! Click it down here when you want to use it." },
        { name = "combo", spot = { 120, 120 }, direction = BUBBLE_POINT_RIGHT,
          text = "Wopples one after another make a combo, worth more each time." },
        { name = "pattern", spot = { 300, 330 }, direction = BUBBLE_POINT_RIGHT,
          text = "Mark every square of the pattern for a pattern bonus." },
        { name = "multiplier", spot = { 400, 90 }, direction = BUBBLE_POINT_BOTTOM,
          text = "A multiplier! It multiplies the points of every Wopple you make with this spin." },
        { name = "lastSpins", spot = { 686, 50 }, at = "spinCountContainer", direction = BUBBLE_POINT_TOP,
          text = "Only %1% spins left. Make them count!" },
        { name = "waitForReels", spot = { 400, 90 }, direction = BUBBLE_POINT_BOTTOM,
          text = "The reels are spinning..." },
        { name = "goldcoin", spot = { 400, 90 }, direction = BUBBLE_POINT_BOTTOM,
          text = "A gold coin! It adds 1,000 points to your score." },
        { name = "wopplevision", spot = { 400, 90 }, direction = BUBBLE_POINT_BOTTOM,
          text = "Wopple Vision! For five turns the best squares to mark light up." },
        { name = "celljoker", spot = { 300, 330 }, direction = BUBBLE_POINT_BOTTOM,
          text = "A joker was hiding in that square! Click any number on any board to mark it.",
          oneBoardText = "A joker was hiding in that square! Click any number on the board to mark it." },
        { name = "cellmultiplier", spot = { 300, 330 }, direction = BUBBLE_POINT_BOTTOM,
          text = "A multiplier square! Mark it and your points are multiplied." },
        { name = "secret", spot = { 300, 330 }, direction = BUBBLE_POINT_BOTTOM,
          text = "You found a secret key! Find every key on an island to open its bonus round." },
        { name = "multiboard1", spot = { 300, 330 }, direction = BUBBLE_POINT_BOTTOM,
          text = "Each reel serves every board: mark its number on each board that has it." },
        { name = "multiboard2", spot = { 300, 330 }, direction = BUBBLE_POINT_BOTTOM,
          text = "The boards are linked: a line can run from one board into the next." },
    },
}

-- The round's own tips: the lever at the start, and what a power-up or a reel
-- means when the player clicks it ("%1%" is the count it shows).
local function Tips(spot, direction, texts)
    local steps = {}
    for name, text in texts do
        table.insert(steps, { name = name, spot = spot, direction = direction, text = text })
    end
    return Section(steps)
end

HelpScripts.gameWalkthrough = Section{
    -- Beside the lever, on its left: the screen ends on its right.
    { name = "spin", spot = { 640, 500 }, direction = BUBBLE_POINT_LEFT,
      text = "Pull the lever to spin the reels and start the game!" },
    -- Over the board's left half, pointing down at the row it sits on.
    { name = "match", spot = { 330, 250 }, direction = BUBBLE_POINT_BOTTOM,
      text = "Find the reels' numbers on the board and click them to mark them!" },
}

HelpScripts.powerupHelp = Tips({ 100, 200 }, BUBBLE_POINT_LEFT, {
    DevilProtection = "Devil protection: the next devil cannot take any of your points.",
    FreeSpin = "A free spin: use it when you run out of spins.",
    AllSpinsFree = "Every spin in this round is free.",
    BounceWopples = "Bounce Wopples: rows that bounce off an edge count too.",
    woppleVision = "Wopple Vision shows you the best cells for %1% more turns.",
    woppleVisionSingular = "Wopple Vision shows you the best cells for one more turn.",
    BonusFrog = "Find the frogs hiding under the board for bonus points.",
    Multiplier = "Your points are multiplied by %1%.",
})

HelpScripts.wheelHelp = Tips({ 400, 120 }, BUBBLE_POINT_TOP, {
    WheelTypeNumber = "Find this number in the reel's column to mark it.",
    WheelTypeFreeSpin = "A free spin for later.",
    WheelTypeJoker = "A joker: mark any number in this column.",
    WheelTypeSuperJoker = "A super joker: mark any number on the board.",
    WheelTypeDevil = "A devil! He may take some of your points.",
    WheelTypeDevilCherub = "A cherub chases the devil away.",
    WheelTypeCherub = "A cherub: she may double your points.",
    WheelTypeCoin = "A gold coin for bonus points.",
    WheelTypeGem = "A gem for bonus points.",
    WheelTypeWoppleVision = "Wopple Vision: the best cells light up.",
    WheelTypeMultiplier = "This reel multiplies your points by %1%.",
    WheelTypeSpinning = "The reel is spinning. Watch where it stops!",
    WheelTypeBlank = "Pull the lever to spin the reels.",
})

-- The help button of a round: the game screen's tour with a first step for
-- the mode's own goal.
local function RoundHelp(first)
    local steps = { first }
    for _, step in ipairs(HelpScripts.GameScreen) do
        table.insert(steps, step)
    end
    return Section(steps)
end

HelpScripts["gameHelp.Classic"] = RoundHelp(
    { name = "goal", spot = { 300, 330 }, direction = BUBBLE_POINT_RIGHT,
      text = "Make as many Wopples as you can before your spins run out." })
HelpScripts["gameHelp.Two Board"] = RoundHelp(
    { name = "goal", spot = { 400, 330 }, direction = BUBBLE_POINT_TOP,
      text = "Two boards side by side: a line may run from one into the other. The goal shows how many lines are left to make." })
HelpScripts["gameHelp.Three Board"] = RoundHelp(
    { name = "goal", spot = { 400, 330 }, direction = BUBBLE_POINT_TOP,
      text = "Three linked boards: lines that cross from one board into the next are Super Wopples. The goal shows what is left." })
HelpScripts["gameHelp.Four Board"] = RoundHelp(
    { name = "goal", spot = { 400, 330 }, direction = BUBBLE_POINT_TOP,
      text = "Four linked boards: lines that cross from one board into the next are Super Wopples. The goal shows what is left." })
HelpScripts["gameHelp.Patterns"] = RoundHelp(
    { name = "goal", spot = { 120, 90 }, direction = BUBBLE_POINT_RIGHT,
      text = "Mark every square of the pattern shown on the board to win the round." })
HelpScripts["gameHelp.SevenBySeven"] = RoundHelp(
    { name = "goal", spot = { 300, 330 }, direction = BUBBLE_POINT_RIGHT,
      text = "The big board: seven reels and seven in a row. Each Wopple is worth twice the one before." })
HelpScripts["gameHelp.Pirate's Fortune"] = RoundHelp(
    { name = "goal", spot = { 400, 330 }, direction = BUBBLE_POINT_TOP,
      text = "You and the pirate take turns on your own boards. After twenty spins the higher score wins; a tie goes to the pirate." })

-- The step, or an error that names what is missing.
function HelpStep(section, tip)
    local steps = HelpScripts[section]
    assert(steps, "No help section \"" .. tostring(section) .. "\".")
    local step = steps[tip]
    assert(step, "No tip \"" .. tostring(tip) .. "\" in the help section \"" .. tostring(section) .. "\".")
    return step
end

-- ---------------------------------------------------------------- placing the note
--
-- A note goes on the side of its spot that the step names when it fits
-- there; else on the opposite side, then on the other two. A step may name
-- what it points at ("at": an actor's name, or a function of the screen that
-- finds it): its spot is then that actor's edge on the note's side, wherever
-- the layout put it. A note fits when it lies inside the window, slid along
-- its arrow's side if need be, and covers no number of a board; when no side
-- keeps it off the numbers, a spot on them moves to the edge of the boards,
-- and at last the note slides wholly into the window.

local WindowWidth, WindowHeight = 800, 600

local Opposite = {
    [BUBBLE_POINT_RIGHT] = BUBBLE_POINT_LEFT, [BUBBLE_POINT_LEFT] = BUBBLE_POINT_RIGHT,
    [BUBBLE_POINT_BOTTOM] = BUBBLE_POINT_TOP, [BUBBLE_POINT_TOP] = BUBBLE_POINT_BOTTOM,
}

-- x, y, w, h of an actor on the screen.
local function RectOf(actor)
    local at, size = actor.globalPosition, actor.size
    return { at.x, at.y, size.x, size.y }
end

local function Overlap(a, b)
    return a[1] < b[1] + b[3] and b[1] < a[1] + a[3] and a[2] < b[2] + b[4] and b[2] < a[2] + a[4]
end

local function Inside(r)
    return r[1] >= 0 and r[2] >= 0 and r[1] + r[3] <= WindowWidth and r[2] + r[4] <= WindowHeight
end

-- The area of each board's numbers on the screen.
local function NumberAreas(screen)
    local areas = {}
    if screen == nil then
        return areas
    end
    for _, name in ipairs{ "theBoard", "board_1", "board_2", "board_3", "board_4" } do
        local board = screen:FindChild(name, true)
        if board and board.visible and board.GetCellView then
            local first = board:GetCellView(1, 1)
            local last = board:GetCellView(board:GetNumColumns(), board:GetNumRows())
            if first and last then
                local a, b = RectOf(first), RectOf(last)
                table.insert(areas, { a[1], a[2], b[1] + b[3] - a[1], b[2] + b[4] - a[2] })
            end
        end
    end
    return areas
end

local function Target(step, screen)
    if screen == nil or step.at == nil then
        return nil
    end
    local actor
    if type(step.at) == "function" then
        actor = step.at(screen)
    else
        actor = screen:FindChild(step.at, true)
    end
    if actor and actor.visible then
        return actor
    end
    return nil
end

-- The middle of the target's edge on the note's side.
local function EdgeSpot(r, direction)
    if direction == BUBBLE_POINT_RIGHT then
        return { r[1] + r[3], r[2] + math.floor(r[4] / 2) }
    elseif direction == BUBBLE_POINT_LEFT then
        return { r[1], r[2] + math.floor(r[4] / 2) }
    elseif direction == BUBBLE_POINT_BOTTOM then
        return { r[1] + math.floor(r[3] / 2), r[2] }
    elseif direction == BUBBLE_POINT_TOP then
        return { r[1] + math.floor(r[3] / 2), r[2] + r[4] }
    end
    return { r[1] + math.floor(r[3] / 2), r[2] + math.floor(r[4] / 2) }
end

local function Note(notes)
    return notes:FindChild("NoteBubble", false)
end

-- The note with its icon, which stands out over its top edge: all of it
-- must stay in the window. Also where the note lies inside that area.
local function NoteRect(note)
    local r = RectOf(note)
    local icon = note:FindChild("noteIcon", false)
    if icon == nil or not icon.visible then
        return r, 0, 0, r[3], r[4]
    end
    local i = RectOf(icon)
    local x, y = math.min(r[1], i[1]), math.min(r[2], i[2])
    local right = math.max(r[1] + r[3], i[1] + i[3])
    local bottom = math.max(r[2] + r[4], i[2] + i[4])
    return { x, y, right - x, bottom - y }, r[1] - x, r[2] - y, r[3], r[4]
end

-- Shows the note through show(spot, direction) where it fits best.
local function ShowPlaced(notes, screen, step, spot, show)
    local target = Target(step, screen)
    local first = step.direction
    local directions = { first }
    if Opposite[first] then
        table.insert(directions, Opposite[first])
        for _, d in ipairs{ BUBBLE_POINT_LEFT, BUBBLE_POINT_RIGHT, BUBBLE_POINT_BOTTOM, BUBBLE_POINT_TOP } do
            if d ~= first and d ~= Opposite[first] then
                table.insert(directions, d)
            end
        end
    end
    local numbers = NumberAreas(screen)
    local function SpotFor(direction)
        if target then
            return EdgeSpot(RectOf(target), direction)
        end
        return spot
    end
    -- A spot on the numbers moves to the left or right edge of all the
    -- boards, at its own height, the nearer first.
    local beside = {}
    local over, left, right = false, WindowWidth, 0
    for _, area in ipairs(numbers) do
        left = math.min(left, area[1])
        right = math.max(right, area[1] + area[3])
        if spot[1] >= area[1] and spot[1] < area[1] + area[3] and spot[2] >= area[2] and spot[2] < area[2] + area[4] then
            over = true
        end
    end
    if over then
        local toLeft = { { left, spot[2] }, BUBBLE_POINT_LEFT }
        local toRight = { { right, spot[2] }, BUBBLE_POINT_RIGHT }
        if spot[1] - left <= right - spot[1] then
            beside = { toLeft, toRight }
        else
            beside = { toRight, toLeft }
        end
    end
    local function Try(at, direction, clear)
        show(at, direction)
        local note = Note(notes)
        if note == nil then
            return true
        end
        -- It may slide along the side its arrow is on, by up to half its
        -- length, so that the arrow still faces the spot: into the window,
        -- and off the numbers it would cover.
        local r, inX, inY, noteW, noteH = NoteRect(note)
        local across = direction == BUBBLE_POINT_LEFT or direction == BUBBLE_POINT_RIGHT
        local along = across and 2 or 1
        local length = r[along + 2]
        local limit = across and WindowHeight or WindowWidth
        local places = { math.max(0, math.min(r[along], limit - length)) }
        if clear then
            -- The note's own edge against the numbers', its icon free to stand over them.
            local inside = across and inY or inX
            for _, area in ipairs(numbers) do
                table.insert(places, area[along] + area[along + 2] - inside)
                table.insert(places, area[along] - length)
            end
        end
        local best
        for _, place in ipairs(places) do
            local moved = { r[1], r[2], r[3], r[4] }
            moved[along] = place
            local fits = Inside(moved) and math.abs(place - r[along]) <= length / 2
            -- Only the note keeps off the numbers: its icon may stand over a board's edge.
            local own = { moved[1] + inX, moved[2] + inY, noteW, noteH }
            for _, area in ipairs(clear and fits and numbers or {}) do
                if Overlap(own, area) then
                    fits = false
                end
            end
            if fits and (best == nil or math.abs(place - r[along]) < math.abs(best - r[along])) then
                best = place
            end
        end
        if best == nil then
            return false
        end
        if best ~= r[along] then
            local moved = { x = r[1] + inX, y = r[2] + inY }
            if across then
                moved.y = best + inY
            else
                moved.x = best + inX
            end
            note.position = moved
        end
        return true
    end
    for _, clear in ipairs{ true, false } do
        for _, direction in ipairs(directions) do
            if Try(SpotFor(direction), direction, clear) then
                return
            end
        end
        if clear and target == nil then
            for _, side in ipairs(beside) do
                if Try(side[1], side[2], true) then
                    return
                end
            end
        end
    end
    -- Nowhere whole: the first side, slid into the window.
    show(SpotFor(first), first)
    local note = Note(notes)
    if note then
        local r, inX, inY = NoteRect(note)
        note.position = { x = math.max(0, math.min(r[1], WindowWidth - r[3])) + inX,
                          y = math.max(0, math.min(r[2], WindowHeight - r[4])) + inY }
    end
end

-- The step's words for the round on the screen, by the boards it shows.
local function TextOf(step, screen)
    if step.oneBoardText ~= nil and table.getn(NumberAreas(screen)) == 1 then
        return step.oneBoardText
    end
    return step.text
end

local function WaitForNote(notes)
    while notes:IsNoteBubbleVisible() do
        ScriptBreak()
    end
    return notes.lastButtonPressed
end

local function SpotOf(step, x, y)
    if x == nil or x == -1 then
        return step.spot
    end
    return { x, y }
end

Scripts = Scripts or {}

-- The screen's tour: Next and Back walk the steps, Close or F1 ends it.
function Scripts.PointOutScreen(notes, section, screen)
    local steps = HelpScripts[section]
    assert(steps, "No help section \"" .. tostring(section) .. "\".")
    local i = 1
    while i >= 1 and i <= table.getn(steps) do
        local step = steps[i]
        local mode = BUBBLE_ALL_BUTTONS_ON
        if i == table.getn(steps) then
            mode = BUBBLE_NEXT_BUTTON_OFF
        elseif i == 1 then
            mode = BUBBLE_BACK_BUTTON_OFF
        end
        ShowPlaced(notes, screen, step, step.spot, function(spot, direction)
            notes:PointOutWithNext(TextOf(step, screen), spot, direction, mode)
        end)
        local pressed = WaitForNote(notes)
        if pressed == "nextButton" then
            i = i + 1
        elseif pressed == "backButton" then
            i = i - 1
        else
            break
        end
    end
end

-- The screen of the note manager.
local function ScreenOf(notes)
    return notes:GetParent()
end

-- A tip given its own spot points there, else at the step's target.
local function TipStep(step, x, y)
    if x == nil or x == -1 then
        return step
    end
    local placed = {}
    for key, value in pairs(step) do
        placed[key] = value
    end
    placed.at = nil
    return placed
end

function Scripts.PointOutOneThing(notes, section, tip, x, y)
    local step = HelpStep(section, tip)
    local text = TextOf(step, ScreenOf(notes))
    ShowPlaced(notes, ScreenOf(notes), TipStep(step, x, y), SpotOf(step, x, y), function(spot, direction)
        notes:PointOutWithOkay(text, spot, direction)
    end)
    WaitForNote(notes)
end

function Scripts.PointOutFormatted(notes, section, tip, x, y, argument)
    local step = HelpStep(section, tip)
    local text = string.gsub(TextOf(step, ScreenOf(notes)), "%%1%%", function() return tostring(argument) end)
    ShowPlaced(notes, ScreenOf(notes), TipStep(step, x, y), SpotOf(step, x, y), function(spot, direction)
        notes:PointOutWithOkay(text, spot, direction)
    end)
    WaitForNote(notes)
end

-- Stays until the program closes it (ClosePointOut).
function Scripts.PointOutNoButtonOneThing(notes, section, tip)
    local step = HelpStep(section, tip)
    local text = TextOf(step, ScreenOf(notes))
    ShowPlaced(notes, ScreenOf(notes), step, step.spot, function(spot, direction)
        notes:PointOutNoButton(text, spot, direction)
    end)
    WaitForNote(notes)
end
