// The screen's note manager: notes shown through its script methods, placed
// beside their spot, their button sets, closed by buttons and keys (and how
// lastButtonPressed tells which), reused, hidden with the manager, destroyed by
// their timer or on demand, and a help script that waits for the player.

#include "ButtonTestSupport.h"
#include "engine/core/TimerManager.h"
#include "engine/ui/Label.h"
#include "engine/ui/NoteBubble.h"
#include "engine/ui/NoteManager.h"
#include "engine/ui/BubbleParts.h"

#include <boost/format.hpp>

#include <gmock/gmock.h>

using namespace buttontest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One line of note: 260 x 54; its arrow is 28 x 28.
constexpr int kNoteWidth = 260;
// Half of this height centres a note on its spot: for a spot at y = 300 the note's top is 300 - 27
// = 273.
constexpr int kNoteHeight = 54;
// The gap between the spot and the near edge of the note. A note placed below a spot at y = 300
// starts at y = 328.
constexpr int kArrow = 28;

// Each test gets the screen's own note manager. It is published to Lua as the global `notes`, so
// Lua strings and C++ calls work on the same object.
class NoteManagerTest : public ButtonFixture
{
protected:
    // The base SetUp runs first because it supplies `screen` and `app`. A failed ASSERT here stops
    // the test before any body dereferences `notes`.
    void SetUp() override
    {
        ButtonFixture::SetUp();
        notes = screen->GetNoteManager();
        ASSERT_NE(notes, nullptr);
        // Without this global, every `notes:...` call in the Lua strings below would fail on a nil
        // value.
        app->GetLuaState().GetGlobals().SetObject("notes", notes->GetLuaObject());
    }

    // A nonzero status from DoString records a failure with the popped error message, but the test
    // keeps running so later checks still report.
    void Lua(const std::string& source)
    {
        LuaState lua = app->GetLuaState();
        if (lua.DoString(source) != 0)
            ADD_FAILURE() << lua.PopErrorMessage();
    }

    // DoString gives back only a status, so the value is carried out through the global `_result`
    // and read back.
    LuaObject Eval(const std::string& expression)
    {
        Lua("_result = " + expression);
        return app->GetLuaState().GetGlobal("_result");
    }

    // Null means no bubble exists at all. A hidden bubble stays non-null, which is how the tests
    // tell hiding from destroying.
    NoteBubble* Bubble() const { return notes->GetNoteBubble(); }
    // Null both when there is no bubble and when the bubble has no child of that name.
    Actor* ButtonSet() const { return Bubble() ? Bubble()->FindChild("NoteBubbleButtonSet") : nullptr; }
    Button* ButtonNamed(const std::string& name) const
    {
        Actor* set = ButtonSet();
        // The dynamic_cast yields null for a child that is not a Button, so one null check covers
        // both a missing child and a wrong type.
        return set ? dynamic_cast<Button*>(set->FindChild(name)) : nullptr;
    }

    // The press and release make one full click, and Pass() follows so the checks after a click
    // see the manager's response.
    void Click(Button& button)
    {
        button.ManuallyPressButton();
        button.ManuallyReleaseButton();
        Pass();
    }

    // Passes of 32 ms until that much time has gone by.
    void Wait(std::uint32_t milliseconds)
    {
        // The loop rounds up to whole 32 ms passes: Wait(4900) runs 154 passes (4928 ms), and
        // Wait(200) runs 7 (224 ms). The clock moves before each pass, so the pass sees the new
        // time.
        for (std::uint32_t waited = 0; waited < milliseconds; waited += 32) {
            clock.now += 32;
            Pass();
        }
    }

    // Runs the global script function on the manager under the tag.
    void RunOnManager(const std::string& function, const std::string& tag)
    {
        // The function is looked up among Lua globals by name. The tag is what FindScriptsWithTag
        // and DestroyNoteBubble select scripts by.
        notes->AddScript(app->GetLuaState().GetGlobal(function.c_str()), tag);
    }

    // Taken from the screen in SetUp; the fixture never creates or deletes it.
    NoteManager* notes = nullptr;
};

// The record is zero-initialised, so it has no modifiers. It is meant for calling OnKeyDown
// directly, without going through the screen.
EventRecord KeyDown(int sym)
{
    EventRecord record{};
    record.key.type = SDL_KEYDOWN;
    // The cast is needed because keysym.sym has the SDLKey enum type.
    record.key.keysym.sym = static_cast<SDLKey>(sym);
    return record;
}

} // namespace

TEST_F(NoteManagerTest, EveryScreenHasAVisibleNoteManagerOverItOnLayer1001)
{
    EXPECT_EQ(notes->GetParent(), screen);
    EXPECT_TRUE(notes->HasLayer());
    EXPECT_EQ(notes->GetLayer(), 1001);
    EXPECT_TRUE(notes->IsVisible());
    EXPECT_EQ(notes->GetClass()->GetName(), "NoteManager");
    EXPECT_EQ(notes->GetClass()->GetParentName(), "Actor");
    // The manager covers the whole 800 x 600 screen.
    EXPECT_EQ(notes->GetWidth(), 800);
    EXPECT_EQ(notes->GetHeight(), 600);
    // No bubble exists until the first note is shown.
    EXPECT_EQ(Bubble(), nullptr);
    EXPECT_FALSE(Eval("notes:IsNoteBubbleVisible()").GetBoolean());
    // The Lua name describes the arrow (on top, pointing up), while the C++ name describes the
    // note's place (below the spot).
    EXPECT_EQ(Eval("BUBBLE_POINT_TOP").GetInteger(), NoteManager::PLACE_BELOW);
    EXPECT_EQ(Eval("BUBBLE_ALL_BUTTONS_OFF").GetInteger(), NoteManager::BUTTONS_NONE);
}

TEST_F(NoteManagerTest, PointOutShowsANoteWithoutButtonsThatItsTimerDestroys)
{
    Lua("notes:PointOut('Look here', {400, 300}, BUBBLE_POINT_TOP)");
    NoteBubble* bubble = Bubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->GetParent(), notes);
    // The z order is checked among the manager's children.
    EXPECT_EQ(bubble->GetZOrder(), 100);
    EXPECT_EQ(bubble->GetText(), "Look here");
    EXPECT_EQ(bubble->GetStyle(), "White");
    EXPECT_EQ(bubble->GetDirection(), NoteBubble::ARROW_ABOVE);
    EXPECT_FALSE(bubble->GetShowCloseBox());
    // 400 - 260 / 2 = 270 and 300 + 28 = 328: the note is centred across the spot and hangs one
    // arrow length below it.
    EXPECT_EQ(bubble->GetPosition(), Point<int>(400 - kNoteWidth / 2, 300 + kArrow));
    EXPECT_EQ(ButtonSet(), nullptr);
    EXPECT_TRUE(Eval("notes:IsNoteBubbleVisible()").GetBoolean());
    // PointOut arms a timer; the buttoned calls tested further down do not.
    EXPECT_TRUE(notes->HasAutoCloseTimer());

    // 5000 ms when no duration is given.
    Wait(4900);
    // After 4928 ms the same bubble is still present.
    EXPECT_EQ(Bubble(), bubble);
    Wait(200);
    // After 5152 ms the bubble is destroyed, not merely hidden, and the timer is gone with it.
    EXPECT_EQ(Bubble(), nullptr);
    EXPECT_FALSE(notes->HasAutoCloseTimer());
    EXPECT_FALSE(Eval("notes:IsNoteBubbleVisible()").GetBoolean());

    // A duration of its own; what is not a number or a colour name counts as none.
    Lua("notes:PointOut('Quick', {400, 300}, BUBBLE_POINT_NONE, 1000)");
    // A 1000 ms duration is gone after 35 passes, which is 1120 ms.
    Wait(1100);
    EXPECT_EQ(Bubble(), nullptr);
    // Neither 'soon' nor 7 is a number duration or a colour name, so the note keeps the White
    // style and the default 5000 ms.
    Lua("notes:PointOut('Slow', {400, 300}, BUBBLE_POINT_NONE, 'soon', 7)");
    ASSERT_NE(Bubble(), nullptr);
    EXPECT_EQ(Bubble()->GetStyle(), "White");
    Wait(4900);
    EXPECT_NE(Bubble(), nullptr);
    Wait(200);
    EXPECT_EQ(Bubble(), nullptr);
}

TEST_F(NoteManagerTest, TheNoteSitsBesideItsSpotItsArrowsLengthAway)
{
    struct Case
    {
        int direction;
        Point<int> at;
    };
    const Point<int> spot(400, 300);
    // Each case gives the expected top-left corner for the spot (400, 300). Left gives x = 400 -
    // 28 - 260 = 112, and above gives y = 300 - 28 - 54 = 218.
    const std::vector<Case> cases = {
        {NoteManager::PLACE_CENTERED, {spot.x - kNoteWidth / 2, spot.y - kNoteHeight / 2}},
        {NoteManager::PLACE_RIGHT, {spot.x + kArrow, spot.y - kNoteHeight / 2}},
        {NoteManager::PLACE_LEFT, {spot.x - kArrow - kNoteWidth, spot.y - kNoteHeight / 2}},
        // Its bottom edge an arrow's height above the spot.
        {NoteManager::PLACE_ABOVE, {spot.x - kNoteWidth / 2, spot.y - kArrow - kNoteHeight}},
        {NoteManager::PLACE_BELOW, {spot.x - kNoteWidth / 2, spot.y + kArrow}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        // The same bubble is reused and moved by each case rather than rebuilt.
        notes->PointOutNoButton("A note", spot, c.direction);
        ASSERT_NE(Bubble(), nullptr);
        EXPECT_EQ(Bubble()->GetDirection(), c.direction);
        // The manager keeps its own record of the last direction.
        EXPECT_EQ(notes->GetNoteBubbleDirection(), c.direction);
        EXPECT_EQ(Bubble()->GetPosition(), c.at);
        // One line of text keeps the height at 54 on every side.
        EXPECT_EQ(Bubble()->GetHeight(), kNoteHeight);
    }

    // An unknown side leaves the note where it stands.
    const Point<int> before = Bubble()->GetPosition();
    // Direction 7 matches no side, so even the new spot (10, 10) is ignored and the bubble stays
    // where the below case left it.
    notes->PointOutNoButton("A note", Point<int>(10, 10), 7);
    EXPECT_EQ(Bubble()->GetPosition(), before);
}

TEST_F(NoteManagerTest, AnotherPointOutReusesTheShownNoteWithItsNewTextSideAndPlace)
{
    Lua("notes:PointOut('First', {400, 300}, BUBBLE_POINT_RIGHT)");
    NoteBubble* bubble = Bubble();
    ASSERT_NE(bubble, nullptr);
    Lua("notes:PointOut('Second', {100, 200}, BUBBLE_POINT_LEFT)");
    EXPECT_EQ(Bubble(), bubble);
    EXPECT_EQ(bubble->GetText(), "Second");
    // A note placed left of its spot carries its arrow on its right side.
    EXPECT_EQ(bubble->GetDirection(), NoteBubble::ARROW_RIGHT);
    // 100 - 28 - 260 = -188, so the note is placed past the left edge rather than moved back onto
    // the screen. Its y is 200 - 27 = 173.
    EXPECT_EQ(bubble->GetPosition(), Point<int>(100 - kArrow - kNoteWidth, 200 - kNoteHeight / 2));
    // The label held in the bubble's pieces gets the new text as well.
    EXPECT_EQ(bubble->GetPieces().GetLabel()->GetText(), "Second");
    // The timer starts again with the new note.
    Wait(4900);
    EXPECT_EQ(Bubble(), bubble);
}

TEST_F(NoteManagerTest, EachKindOfPointOutCarriesItsButtons)
{
    struct Expected
    {
        std::string name;
        std::string caption;
        int key;
        bool visible;
    };
    struct Case
    {
        const char* call;
        std::vector<Expected> buttons;
        bool hasSet;
    };
    // hasSet separates an empty button set, which PointOutNoButton still builds, from no set at
    // all.
    const std::vector<Case> cases = {
        {"notes:PointOutNoButton('Note', {400, 300}, 0)", {}, true},
        {"notes:PointOutWithOkay('Note', {400, 300}, 0)", {{"okayButton", "Okay", 'o', true}}, true},
        {"notes:PointOutWithNext('Note', {400, 300}, 0, BUBBLE_ALL_BUTTONS_ON)",
         {{"backButton", "Back", 'b', true}, {"nextButton", "Next", 'n', true}},
         true},
        {"notes:PointOutWithNext('Note', {400, 300}, 0, BUBBLE_NEXT_BUTTON_OFF)",
         {{"backButton", "Back", 'b', true}, {"closeButton", "Close", 'c', true}},
         true},
        {"notes:PointOutWithNext('Note', {400, 300}, 0, BUBBLE_BACK_BUTTON_OFF)",
         {{"backButton", "Back", 'b', false}, {"nextButton", "Next", 'n', true}},
         true},
        {"notes:PointOutWithNext('Note', {400, 300}, 0, BUBBLE_ALL_BUTTONS_OFF)", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Each showing starts from a hidden note.
        notes->HideNoteBubble();
        Lua(c.call);
        ASSERT_NE(Bubble(), nullptr);
        EXPECT_TRUE(notes->IsNoteBubbleVisible());
        // None of these calls arms the auto-close timer.
        EXPECT_FALSE(notes->HasAutoCloseTimer());
        Actor* set = ButtonSet();
        // ASSERT rather than EXPECT, so a mismatch stops the loop before `set` is dereferenced.
        ASSERT_EQ(set != nullptr, c.hasSet);
        if (!set)
            continue;
        EXPECT_EQ(set->GetParent(), Bubble());
        EXPECT_EQ(set->GetWidth(), 155);
        EXPECT_EQ(set->GetHeight(), 40);
        // Only children that are Buttons are counted; any other actor in the set is ignored.
        std::size_t buttons = 0;
        for (Actor* child : set->GetChildren())
            buttons += dynamic_cast<Button*>(child) != nullptr;
        EXPECT_EQ(buttons, c.buttons.size());
        for (const Expected& e : c.buttons) {
            SCOPED_TRACE(e.name);
            Button* button = ButtonNamed(e.name);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->GetImageName(), "btnPin.png");
            EXPECT_EQ(button->GetLabel()->GetText(), e.caption);
            EXPECT_EQ(button->GetShortcutKey(), e.key);
            EXPECT_EQ(button->IsVisible(), e.visible);
            // Each button reports to the manager alone, which is how a click reaches the note's
            // handling.
            EXPECT_EQ(button->GetReceivers(), std::vector<EventReceiver*>{notes});
        }
    }
}

TEST_F(NoteManagerTest, ButtonsSitUnderTheLastLineOfTheTextAndANoteWithoutThemIsNoTaller)
{
    // The text wraps to two lines at the note's width. It has no quote marks, so it can be pasted
    // into the Lua string literals below.
    const std::string two = "A Super Joker! Click any square you like, on any board, any board at all.";
    // The label is fetched again on each call because showing a new note may rebuild the pieces.
    const auto labelOf = [&] { return bubble::HeldActor(Bubble()->GetPieces().label); };
    Lua("notes:PointOutNoButton('" + two + "', {400, 300}, 0)");
    ASSERT_NE(labelOf(), nullptr);
    const int plainHeight = Bubble()->GetHeight();
    // A label taller than 30 is taken as two lines.
    ASSERT_GT(labelOf()->GetHeight(), 30) << "two lines";
    for (const char* call : {"notes:PointOutWithOkay('%s', {400, 300}, 0)",
                             "notes:PointOutWithNext('%s', {400, 300}, 0, BUBBLE_ALL_BUTTONS_ON)"}) {
        SCOPED_TRACE(call);
        notes->HideNoteBubble();
        // boost::format puts the long text in place of %s.
        Lua((boost::format(call) % two).str());
        const Rect text = labelOf()->GetGlobalRect();
        for (Actor* child : ButtonSet()->GetChildren())
            if (auto* button = dynamic_cast<Button*>(child); button && button->IsVisible()) {
                // The top of each visible button sits at or below the bottom of the text.
                EXPECT_GE(button->GetGlobalRect().y, text.y + text.h) << button->GetName();
            }
        // The button row makes the bubble taller than the same text shown plainly.
        EXPECT_GT(Bubble()->GetHeight(), plainHeight);
        // The text stays inside the bubble.
        EXPECT_GE(text.y, Bubble()->GetGlobalRect().y);
    }
    notes->HideNoteBubble();
    Lua("notes:PointOutNoButton('" + two + "', {400, 300}, 0)");
    // The same text shown plainly returns to the plain height, so no room is kept from the earlier
    // button rows.
    EXPECT_EQ(Bubble()->GetHeight(), plainHeight);
}

TEST_F(NoteManagerTest, AButtonHidesTheNoteAndSaysWhichItWas)
{
    // The close box is set before the note is shown; a later showing picks it up.
    notes->SetShowCloseBox(true);
    Lua("notes:PointOutWithNext('Step one', {400, 300}, BUBBLE_POINT_RIGHT, BUBBLE_ALL_BUTTONS_ON)");
    NoteBubble* bubble = Bubble();
    ASSERT_NE(bubble, nullptr);
    Pass();

    Click(*ButtonNamed("nextButton"));
    // The name is readable both from C++ and as the Lua field lastButtonPressed.
    EXPECT_EQ(notes->GetLastButtonPressed(), "nextButton");
    EXPECT_EQ(Eval("notes.lastButtonPressed").GetString(), "nextButton");
    EXPECT_FALSE(notes->IsNoteBubbleVisible());
    // The bubble survives the click, but its button set is removed.
    EXPECT_EQ(Bubble(), bubble) << "hidden, kept for the next note";
    EXPECT_EQ(ButtonSet(), nullptr);
    auto* close = dynamic_cast<Button*>(bubble->FindChild("BubbleCloseButton"));
    ASSERT_NE(close, nullptr);
    // The close box is disabled while the note is hidden.
    EXPECT_FALSE(close->IsEnabled());

    // Shown again with the same words: a fresh set, a live close box.
    Lua("notes:PointOutWithNext('Step one', {400, 300}, BUBBLE_POINT_RIGHT, BUBBLE_ALL_BUTTONS_ON)");
    EXPECT_TRUE(notes->IsNoteBubbleVisible());
    EXPECT_TRUE(close->IsEnabled());
    Pass();
    Click(*close);
    // The close box reports the same name as the close button in a next-off set.
    EXPECT_EQ(notes->GetLastButtonPressed(), "closeButton");
    EXPECT_FALSE(notes->IsNoteBubbleVisible());

    // Shown twice while visible: still one set.
    Lua("notes:PointOutWithOkay('Done', {400, 300}, 0)");
    Lua("notes:PointOutWithOkay('Done', {400, 300}, 0)");
    // Sets already marked for destruction are left out, so only live sets are counted.
    std::size_t sets = 0;
    for (Actor* child : Bubble()->GetChildren())
        sets += child->GetName() == "NoteBubbleButtonSet" && !child->IsBeingDestroyed();
    EXPECT_EQ(sets, 1u);
    Pass();

    // The buttons' own keys work too: Alt with the letter, Enter for the right one.
    Stroke('o', KMOD_LALT);
    EXPECT_EQ(notes->GetLastButtonPressed(), "okayButton");
    Lua("notes:PointOutWithNext('Step two', {400, 300}, 0, BUBBLE_ALL_BUTTONS_ON)");
    Pass();
    Stroke('b', KMOD_LALT);
    EXPECT_EQ(notes->GetLastButtonPressed(), "backButton");
    Lua("notes:PointOutWithNext('Step three', {400, 300}, 0, BUBBLE_NEXT_BUTTON_OFF)");
    Pass();
    // Enter answers for the close button in the back-and-close layout.
    Stroke(SDLK_RETURN);
    EXPECT_EQ(notes->GetLastButtonPressed(), "closeButton");
    EXPECT_FALSE(notes->IsNoteBubbleVisible());
}

TEST_F(NoteManagerTest, ArrowsSpaceAndBackspaceAnswerUnlessTheNoteHasNoButtonsAndF1AlwaysCloses)
{
    struct Case
    {
        int mode;
        int key;
        const char* pressed;  // null: the key is not the note's
    };
    const std::vector<Case> cases = {
        {NoteManager::BUTTONS_ALL, SDLK_RIGHT, "nextButton"},    {NoteManager::BUTTONS_ALL, SDLK_SPACE, "nextButton"},
        {NoteManager::BUTTONS_ALL, SDLK_LEFT, "backButton"},     {NoteManager::BUTTONS_ALL, SDLK_BACKSPACE, "backButton"},
        {NoteManager::BUTTONS_ALL, SDLK_F1, "closeButton"},      {NoteManager::BUTTONS_ALL, SDLK_q, nullptr},
        {NoteManager::BUTTONS_NONE, SDLK_RIGHT, nullptr},        {NoteManager::BUTTONS_NONE, SDLK_SPACE, nullptr},
        {NoteManager::BUTTONS_NONE, SDLK_LEFT, nullptr},         {NoteManager::BUTTONS_NONE, SDLK_BACKSPACE, nullptr},
        {NoteManager::BUTTONS_NONE, SDLK_F1, "closeButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.key));
        notes->PointOutWithNext("Note", Point<int>(400, 300), 0, c.mode);
        Pass();
        // The name is reset through Lua, so a name left from an earlier case cannot satisfy the
        // check.
        Lua("notes.lastButtonPressed = ''");
        // Through the screen, as the player's keys come.
        Stroke(c.key);
        EXPECT_EQ(notes->GetLastButtonPressed(), c.pressed ? c.pressed : "");
        // The note hides exactly when the key was taken.
        EXPECT_EQ(notes->IsNoteBubbleVisible(), c.pressed == nullptr);
        // Hiding here makes each case start from a hidden note.
        notes->HideNoteBubble();
    }

    // With no note showing, no key is the manager's.
    EXPECT_FALSE(notes->OnKeyDown(KeyDown(SDLK_F1)));
    notes->DestroyNoteBubble();
    // The same holds once the bubble is destroyed.
    EXPECT_FALSE(notes->OnKeyDown(KeyDown(SDLK_RIGHT)));
}

TEST_F(NoteManagerTest, TheNoteIsShownAndHiddenWithTheManager)
{
    notes->SetVisible(false);
    Lua("notes:PointOutNoButton('Hidden', {400, 300}, 0)");
    ASSERT_NE(Bubble(), nullptr);
    EXPECT_FALSE(Bubble()->IsVisible());
    // A note shown under a hidden manager does not count as visible.
    EXPECT_FALSE(Eval("notes:IsNoteBubbleVisible()").GetBoolean());
    notes->SetVisible(true);
    EXPECT_TRUE(notes->IsVisible());
    // Showing the manager shows the note again.
    EXPECT_TRUE(Bubble()->IsVisible());
    notes->SetVisible(false);
    EXPECT_FALSE(Bubble()->IsVisible());
}

TEST_F(NoteManagerTest, DestroyingTheNoteStopsThePointOutScriptsAndTheTimer)
{
    // The function yields on every pass and never ends, so its scripts stay alive until something
    // removes them.
    Lua("function WaitForever(manager) while true do ScriptBreak() end end");
    RunOnManager("WaitForever", "PointOut");
    // One script is tagged "PointOut" and one is untagged, so the two can be told apart below.
    RunOnManager("WaitForever", "");
    Lua("notes:PointOut('Soon gone', {400, 300}, 0)");
    Pass();
    ASSERT_NE(Bubble(), nullptr);

    notes->HideNoteBubble();
    EXPECT_NE(Bubble(), nullptr) << "hiding keeps the note";
    // Hiding stops the timer but keeps the tagged script.
    EXPECT_FALSE(notes->HasAutoCloseTimer());
    EXPECT_EQ(notes->FindScriptsWithTag("PointOut", nullptr), 1);

    notes->DestroyNoteBubble();
    EXPECT_EQ(Bubble(), nullptr);
    // Destroying removes the scripts tagged "PointOut" along with the bubble.
    EXPECT_EQ(notes->FindScriptsWithTag("PointOut", nullptr), 0);
    EXPECT_EQ(notes->GetScripts().size(), 1u) << "other scripts go on";
    // The bubble was the manager's only child.
    EXPECT_EQ(notes->GetNumChildren(), 0u);
    // A second time finds nothing to do.
    notes->DestroyNoteBubble();

    // The next note is a new one.
    Lua("notes:PointOut('Back again', {400, 300}, 0)");
    // A fresh bubble is built after the destroy.
    ASSERT_NE(Bubble(), nullptr);
    EXPECT_EQ(Bubble()->GetText(), "Back again");
}

TEST_F(NoteManagerTest, AHelpScriptWaitsForThePlayerAndReadsWhatWasPressed)
{
    // Each loop yields with ScriptBreak until the player closes the note, then reads which button
    // did it.
    Lua(R"lua(
        function ShowTwoTips(manager)
            manager:PointOutWithNext("First tip", {200, 200}, BUBBLE_POINT_RIGHT, BUBBLE_ALL_BUTTONS_ON)
            while manager:IsNoteBubbleVisible() do ScriptBreak() end
            _first = manager.lastButtonPressed
            manager:PointOutWithNext("Last tip", {200, 200}, BUBBLE_POINT_RIGHT, BUBBLE_NEXT_BUTTON_OFF)
            while manager:IsNoteBubbleVisible() do ScriptBreak() end
            _last = manager.lastButtonPressed
        end
    )lua");
    RunOnManager("ShowTwoTips", "PointOut");
    // Two passes are given before the first note is expected.
    Pass();
    Pass();
    ASSERT_TRUE(notes->IsNoteBubbleVisible());
    EXPECT_EQ(Bubble()->GetText(), "First tip");
    Stroke(SDLK_RIGHT);
    Pass();
    EXPECT_EQ(app->GetLuaState().GetGlobal("_first").GetString(), "nextButton");
    // A single pass lets the script read the first answer and show the second note.
    ASSERT_TRUE(notes->IsNoteBubbleVisible());
    EXPECT_EQ(Bubble()->GetText(), "Last tip");
    Click(*ButtonNamed("closeButton"));
    Pass();
    EXPECT_EQ(app->GetLuaState().GetGlobal("_last").GetString(), "closeButton");
    // Once the function returns, its script is removed.
    EXPECT_THAT(notes->GetScripts(), IsEmpty());
}

TEST_F(NoteManagerTest, ScriptsReadAndWriteTheManagersSettings)
{
    // These are the defaults for the settings.
    EXPECT_EQ(Eval("notes.noteBubbleDirection").GetInteger(), 0);
    EXPECT_FALSE(Eval("notes.showCloseBox").GetBoolean());
    EXPECT_EQ(Eval("notes.lastButtonPressed").GetString(), "");
    EXPECT_EQ(Eval("notes.noteBubbleAlignment").GetString(), "Center");
    EXPECT_EQ(Eval("notes.noteBubbleAlignTo").GetString(), "Center");
    EXPECT_EQ(Point<int>(Eval("notes.noteBubbleAlignmentOffset")), Point<int>(0, 0));

    // Direction 3 is stored as given, and lastButtonPressed can be written from scripts as well.
    Lua("notes.noteBubbleDirection = 3; notes.showCloseBox = true; notes.lastButtonPressed = 'skipButton'; "
        "notes.noteBubbleAlignment = 'MidTop'; notes.noteBubbleAlignTo = 'BottomLeft'; "
        "notes.noteBubbleAlignmentOffset = {4, -2}");
    EXPECT_EQ(notes->GetNoteBubbleDirection(), 3);
    EXPECT_EQ(Eval("notes.noteBubbleAlignment").GetString(), "MidTop");
    EXPECT_EQ(Eval("notes.noteBubbleAlignTo").GetString(), "BottomLeft");
    EXPECT_EQ(Point<int>(Eval("notes.noteBubbleAlignmentOffset")), Point<int>(4, -2));
    EXPECT_EQ(notes->GetLastButtonPressed(), "skipButton");

    // A new note takes the close box.
    Lua("notes:PointOut('With a box', {400, 300}, 0)");
    ASSERT_NE(Bubble(), nullptr);
    // showCloseBox set earlier applies to the next note.
    EXPECT_TRUE(Bubble()->GetShowCloseBox());
    EXPECT_NE(Bubble()->FindChild("BubbleCloseButton"), nullptr);
}

TEST_F(NoteManagerTest, ANoteWearsTheIconItsTemplatePlacesWhileTheIconIsOn)
{
    // The template's position is an offset from the note's corner, and its zorder places the icon
    // among the note's children.
    Lua("Resources.TestNoteIcon = { class = 'Actor', size = { 20, 16 }, position = { 10, -12 }, zorder = 50 }");
    auto icon = [this]() { return notes->GetNoteIconActor(); };
    // Off by default: no icon, even with one named.
    EXPECT_FALSE(notes->IsNoteIconOn());
    // Naming an icon is not enough while the icon is off.
    Lua("notes.noteIcon = 'TestNoteIcon'; notes:PointOutWithOkay('Plain', {400, 300}, BUBBLE_POINT_RIGHT)");
    ASSERT_NE(Bubble(), nullptr);
    EXPECT_EQ(icon(), nullptr);

    notes->SetNoteIconOn(true);
    ASSERT_NE(icon(), nullptr) << "a note already shown takes it at once";
    EXPECT_EQ(icon()->GetParent(), Bubble());
    // Each later note wears it where its template puts it, from the note's
    // corner, over the pieces; a new text rebuilds the note and it comes back.
    Lua("notes:PointOutWithNext('A second note, long enough to take two lines of the bubble', {200, 400}, "
        "BUBBLE_POINT_LEFT, BUBBLE_ALL_BUTTONS_ON)");
    ASSERT_NE(icon(), nullptr);
    const Rect note = Bubble()->GetGlobalRect();
    const Rect worn = icon()->GetGlobalRect();
    // The offset (10, -12) puts the icon 10 px right of the note's left edge and 12 px above its
    // top.
    EXPECT_EQ(Point<int>(worn.x, worn.y), Point<int>(note.x + 10, note.y - 12));
    EXPECT_EQ(icon()->GetZOrder(), 50);
    EXPECT_TRUE(icon()->IsVisible());
    int icons = 0;
    for (Actor* child : Bubble()->GetChildren())
        icons += child->GetName() == "noteIcon" ? 1 : 0;
    // The rebuild leaves exactly one icon, not a second copy.
    EXPECT_EQ(icons, 1);

    // Hidden with its note, and gone from the next note once turned off.
    notes->HideNoteBubble();
    EXPECT_FALSE(notes->IsNoteBubbleVisible());
    // Turning the icon off through the Lua field keeps it off the next note.
    Lua("notes.noteIconOn = false; notes:PointOut('Off', {400, 300}, 0)");
    EXPECT_EQ(icon(), nullptr);
    // No template named: nothing to wear.
    notes->SetNoteIcon("");
    notes->SetNoteIconOn(true);
    EXPECT_EQ(icon(), nullptr);
}

TEST_F(NoteManagerTest, AManagerThatGoesFreesItsTimer)
{
    // This second manager belongs to the screen once added; the screen's own manager is left
    // alone.
    auto* own = new NoteManager;
    screen->AddChild(own);
    // Shown with a 3000 ms duration and the White style, which arms a timer.
    own->PointOut("Timed", Point<int>(400, 300), 0, 3000, "White");
    const std::uint32_t id = own->GetAutoCloseTimerID();
    ASSERT_NE(id, 0u);
    TimerManager* timers = TimerManager::GetInstance();
    // One signal is still pending on the new timer.
    EXPECT_EQ(timers->GetTimer(id).m_RemainingSignals, 1);
    screen->DestroyChild(own);
    Pass();
    // Destroying the manager, followed by a pass, leaves the timer's id marked TIMER_FREED.
    EXPECT_NE(timers->GetTimer(id).m_Flags & TIMER_FREED, 0u);
}
