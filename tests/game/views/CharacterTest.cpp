// The talking character: its bubble on the screen's bubble layer, where the
// bubble stands, the close timer, the reply buttons and the close box, and
// the scripts that make it talk.

#include "CharacterTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/CommonDialogs.h"
#include "engine/ui/Label.h"
#include "engine/ui/SpeechBubble.h"
#include "game/views/WoppleCharacter.h"

#include <set>

using namespace viewtest;

namespace {

// Adds an 800 by 600 stage at the screen's origin and places the cherub girl from her template on
// it at 300, 340. One pass lets her settle before each test.
class CharacterTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        stage = new Actor();
        stage->SetPosition(0, 0);
        stage->SetSize(800, 600);
        screen->AddChild(stage, "stage");
        girl = dynamic_cast<WoppleCharacter*>(
            ClassManager::GetInstance()->InstantiateObjectFromResource("CherubGirlCharacter"));
        ASSERT_NE(girl, nullptr);
        girl->SetPosition(300, 340);
        stage->AddChild(girl, "cherubGirl");
        Pass();
    }

    // The bubble may be null, for example after the close timer destroys it.
    SpeechBubble* Bubble() { return girl->GetBubble(); }
    std::string Text() { return Bubble() ? Bubble()->GetText() : "<none>"; }

    // Looks for the named button anywhere in the bubble's tree, and gives nullptr when there is no
    // bubble.
    Button* BubbleButton(const std::string& name)
    {
        return Bubble() ? dynamic_cast<Button*>(Bubble()->FindChild(name, true)) : nullptr;
    }

    Actor* stage = nullptr;
    WoppleCharacter* girl = nullptr;
};

} // namespace

TEST_F(CharacterTest, TheBubbleStandsOnTheCharactersHeadInTheBubbleLayer)
{
    // The second argument is how long the bubble stays, in milliseconds; a 0 leaves it open, as
    // the tests below show.
    girl->Say("Hello there!", 2000, "White", nullptr, false);
    SpeechBubble* bubble = Bubble();
    ASSERT_NE(bubble, nullptr);
    // The bubble goes on the fixture's bubble layer at z-order 100, not under the character.
    EXPECT_EQ(bubble->GetParent(), bubbleLayer);
    EXPECT_EQ(bubble->GetZOrder(), 100);
    EXPECT_EQ(bubble->GetDirection(), SpeechBubble::TAIL_BELOW);
    // The template fixes the bubble style, so "Narrow" is used even though "White" is passed.
    EXPECT_EQ(bubble->GetStyle(), "Narrow") << "the template's own, whatever colour the caller names";
    // Bottom centre of the bubble on the top centre of the girl.
    const Rect b = bubble->GetGlobalRect(), g = girl->GetGlobalRect();
    // The template aligns the bubble's MidBottom to the character's MidTop. The centres line up,
    // and the bubble's bottom meets her top.
    EXPECT_EQ(b.x + b.w / 2, g.x + g.w / 2);
    EXPECT_EQ(b.y + b.h, g.y);
    EXPECT_TRUE(girl->IsBubbleVisible());
}

TEST_F(CharacterTest, AFixedPositionAndAnOffsetPlaceTheBubble)
{
    // An offset of { 3, -7 } moves the aligned bubble 3 pixels right and 7 pixels up.
    girl->ApplyProperty("bubbleAlignmentOffset", Eval("{ 3, -7 }"));
    girl->Say("Here", 0, "White", nullptr, false);
    const Rect b = Bubble()->GetGlobalRect(), g = girl->GetGlobalRect();
    EXPECT_EQ(b.x + b.w / 2, g.x + g.w / 2 + 3);
    EXPECT_EQ(b.y + b.h, g.y - 7);

    // A fixed bubblePosition places the bubble at those coordinates, overriding the alignment.
    girl->ApplyProperty("bubblePosition", Eval("{ 40, 50 }"));
    girl->Say("There", 0, "White", nullptr, false);
    EXPECT_EQ(Bubble()->GetX(), 40);
    EXPECT_EQ(Bubble()->GetY(), 50);
}

TEST_F(CharacterTest, ALongSpeechNearAnEdgeStaysInsideTheScreen)
{
    const std::string speech = "One line\nand another\nand a third\nand a fourth\nand a fifth\nand a sixth";
    const struct
    {
        int x, y;
    } places[] = {{300, 60}, {-40, 340}, {720, 340}, {300, 590}};
    for (const auto& at : places) {
        SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
        girl->SetPosition(at.x, at.y);
        girl->Say(speech, 0, "White", nullptr, false);
        const Rect b = Bubble()->GetGlobalRect();
        EXPECT_GE(b.x, 0);
        EXPECT_GE(b.y, 0);
        EXPECT_LE(b.x + b.w, 800);
        EXPECT_LE(b.y + b.h, 600);
    }
    // Where it fits, it stands where its alignment puts it.
    girl->SetPosition(300, 340);
    girl->Say(speech, 0, "White", nullptr, false);
    // At 300, 340 there is room, so the bubble is not moved and its bottom meets her top.
    EXPECT_EQ(Bubble()->GetGlobalRect().y + Bubble()->GetHeight(), girl->GetGlobalRect().y);
}

TEST_F(CharacterTest, TheCloseTimerDestroysTheBubbleAndTheNextSpeechMakesANewOne)
{
    girl->Say("Hi", 1000, "White", nullptr, false);
    // 29 passes, about 928 ms, leave the 1000 ms bubble showing. Four more, about 1056 ms in all,
    // close it.
    Passes(1000 / 32 - 2);
    EXPECT_TRUE(girl->IsBubbleVisible());
    Passes(4);
    EXPECT_FALSE(girl->IsBubbleVisible());
    // The close timer destroys the bubble rather than hiding it, and the pointer is cleared.
    EXPECT_EQ(Bubble(), nullptr);
    EXPECT_FALSE(girl->IsCloseTimerActive());
    Passes(2);
    // The layer is empty only after two more passes.
    EXPECT_EQ(bubbleLayer->GetNumChildren(), 0u);

    // The old bubble is gone from the layer; the one there now is new.
    girl->Say("Again", 1000, "White", nullptr, false);
    ASSERT_NE(Bubble(), nullptr);
    EXPECT_EQ(bubbleLayer->GetNumChildren(), 1u);
    EXPECT_EQ(Text(), "Again");
    EXPECT_TRUE(girl->IsBubbleVisible());
}

TEST_F(CharacterTest, ASpeechWithoutTimeCancelsThePendingClose)
{
    girl->Say("Hi", 2000, "White", nullptr, false);
    Passes(10);
    // A time of 0 cancels the pending close from the 2000 ms speech. After 72 more passes, well
    // past that time, the bubble and its new text remain.
    girl->Say("Ho", 0, "White", nullptr, false);
    Passes(2000 / 32 + 10);
    EXPECT_TRUE(girl->IsBubbleVisible());
    EXPECT_EQ(Text(), "Ho");
}

TEST_F(CharacterTest, ClosingKeepsTheBubbleForTheNextSpeech)
{
    girl->SayWithButtons("Play again?", "Yes", "yesButton", 'y', "No", "noButton", 'n', nullptr, 0, "White");
    SpeechBubble* bubble = Bubble();
    ASSERT_NE(BubbleButton("yesButton"), nullptr);
    // CloseBubble only hides the bubble; it keeps the same object but removes its button set.
    girl->CloseBubble();
    Pass();
    EXPECT_FALSE(girl->IsBubbleVisible());
    EXPECT_EQ(Bubble(), bubble);
    EXPECT_EQ(bubble->FindChild("BubbleButtonSet"), nullptr);

    girl->Say("Play again?", 0, "White", nullptr, false);
    EXPECT_EQ(Bubble(), bubble);
    EXPECT_TRUE(girl->IsBubbleVisible());
}

TEST_F(CharacterTest, TwoReplyButtonsReportTheChosenOneAndTheBubbleClosesOnItsTimer)
{
    ClickRecorder rules;
    girl->SayWithButtons("Use your free spin now?", "Now", "useNowButton", 'w', "Later", "laterButton", 'l', &rules,
                         1500, "White");
    Pass();
    Button* later = BubbleButton("laterButton");
    Button* now = BubbleButton("useNowButton");
    ASSERT_NE(later, nullptr);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(later->GetLabel()->GetText(), "Later");
    EXPECT_EQ(now->GetLabel()->GetText(), "Now");
    EXPECT_EQ(now->GetShortcutKey(), 'w');
    // The label's width limit is the button's width less 5.
    EXPECT_EQ(later->GetLabel()->GetWidthLimit(), later->GetWidth() - 5);
    // Both inside the bubble's own picture, left then right.
    EXPECT_LT(now->GetGlobalRect().x, later->GetGlobalRect().x);

    // One click is reported once, with the button's name. The bubble then stays until its 1500 ms
    // timer, which is 48 passes, about 1536 ms.
    ClickOn(*later);
    EXPECT_EQ(rules.clicks, (std::vector<std::string>{"laterButton"}));
    EXPECT_TRUE(girl->IsBubbleVisible());
    Passes(1500 / 32 + 2);
    EXPECT_FALSE(girl->IsBubbleVisible());
    EXPECT_EQ(rules.clicks.size(), 1u);
}

TEST_F(CharacterTest, RepliesBehindAnOpenDialogTakeNoClickAndNoKey)
{
    ClickRecorder rules;
    girl->SayWithButtons("Use your free spin now?", "Now", "useNowButton", 'w', "Later", "laterButton", 'l', &rules,
                         0, "White");
    Pass();
    // With a modal dialog open, neither a click on a reply nor its shortcut key reaches the group.
    screen->StartDialog(app->GetCommonDialogs()->CreateAreYouSureQuitDialog(), true);
    Passes(30);
    ASSERT_TRUE(screen->HasDialogs());
    ClickOn(*BubbleButton("laterButton"));
    Key('w');
    Passes(2);
    EXPECT_TRUE(rules.clicks.empty());

    // "No, go on playing": the question is the girl's again.
    auto* no = dynamic_cast<Button*>(screen->GetDialogs().back()->FindChild("CancelButton", true));
    ASSERT_NE(no, nullptr);
    ClickOn(*no);
    // The cancel button closes the dialog, and the reply buttons take clicks again.
    Passes(30);
    ASSERT_FALSE(screen->HasDialogs());
    ClickOn(*BubbleButton("laterButton"));
    EXPECT_EQ(rules.clicks, (std::vector<std::string>{"laterButton"}));
}

TEST_F(CharacterTest, OneAndThreeButtonSetsNameTheirButtonsAsAsked)
{
    ClickRecorder rules;
    girl->SayWithOneButton("Off you go.", "Okay", "okayButton", 'o', &rules, 0, "White");
    Pass();
    ASSERT_NE(BubbleButton("okayButton"), nullptr);
    EXPECT_EQ(BubbleButton("okayButton")->GetLabel()->GetText(), "Okay");
    ClickOn(*BubbleButton("okayButton"));

    girl->SayWithThreeButtons("Which one?", "Red", "redButton", 'r', "Green", "greenButton", 'g', "Blue",
                              "blueButton", 'b', &rules, 0, "White");
    Pass();
    for (const char* name : {"redButton", "greenButton", "blueButton"})
        ASSERT_NE(BubbleButton(name), nullptr) << name;
    // Red left, green in the middle, blue right; only one set at a time.
    EXPECT_LT(BubbleButton("redButton")->GetGlobalRect().x, BubbleButton("greenButton")->GetGlobalRect().x);
    EXPECT_LT(BubbleButton("greenButton")->GetGlobalRect().x, BubbleButton("blueButton")->GetGlobalRect().x);
    EXPECT_EQ(BubbleButton("okayButton"), nullptr);
    ClickOn(*BubbleButton("blueButton"));
    // A new button set replaces the old one. Both clicks go to the same recorder, in order.
    EXPECT_EQ(rules.clicks, (std::vector<std::string>{"okayButton", "blueButton"}));
}

TEST_F(CharacterTest, TheCloseBoxWorksAgainWhenTheSameTextIsShownAfterClosing)
{
    ClickRecorder rules;
    girl->SayWithCloseButton("Match the numbers on the board.", &rules, 0, "White");
    Pass();
    Button* close = BubbleButton("SpeechBubbleCloseButton");
    ASSERT_NE(close, nullptr);
    // The text is shown with a leading newline added to what was passed.
    EXPECT_EQ(Text(), "\nMatch the numbers on the board.");
    ClickOn(*close);
    EXPECT_EQ(rules.clicks, (std::vector<std::string>{"SpeechBubbleCloseButton"}));

    girl->CloseBubble();
    // CloseBubble disables the close box. Showing the same text again enables the same button, and
    // the bubble is not rebuilt.
    EXPECT_FALSE(close->IsEnabled());
    girl->SayWithCloseButton("Match the numbers on the board.", &rules, 0, "White");
    Pass();
    // The same bubble, not rebuilt: the same box, enabled for the new speech.
    ASSERT_EQ(BubbleButton("SpeechBubbleCloseButton"), close);
    EXPECT_TRUE(close->IsEnabled());
    ClickOn(*close);
    EXPECT_EQ(rules.clicks.size(), 2u);
}

TEST_F(CharacterTest, AClickOnTheFigureReachesTheRules)
{
    ClickRecorder rules;
    girl->AddToGroup(&rules);
    // Her layers have no picture of hers: her rectangle takes the click, to
    // its last pixel and not one past it.
    const Rect r = girl->GetGlobalRect();
    // The click at the last pixel inside her rectangle reaches the group under her name. The one
    // just past her right edge does not.
    ClickAt(r.x + r.w - 1, r.y + r.h - 1);
    EXPECT_EQ(rules.clicks, (std::vector<std::string>{"cherubGirl"}));
    ClickAt(r.x + r.w, r.y + r.h / 2);
    EXPECT_EQ(rules.clicks.size(), 1u);
}

TEST_F(CharacterTest, HidingTheCharacterHidesItsBubble)
{
    girl->Say("Peekaboo", 0, "White", nullptr, false);
    // The bubble's visibility follows hers: hidden with her and shown again with her.
    girl->SetVisible(false);
    EXPECT_FALSE(girl->IsBubbleVisible());
    girl->SetVisible(true);
    EXPECT_TRUE(girl->IsBubbleVisible());
    // A hidden character's new speech stays hidden with it.
    girl->SetVisible(false);
    // A speech made while she is hidden stays hidden.
    girl->Say("Shh", 0, "White", nullptr, false);
    EXPECT_FALSE(girl->IsBubbleVisible());
}

TEST_F(CharacterTest, SayAndBabbleTalksUntilTheBubbleHasGone)
{
    // The character is set as a Lua global so the script's effects can be read back. _done shows
    // when SayAndBabble has returned.
    Global("_girl", *girl);
    Lua("_done = false");
    Lua("Scripts.TestSpeech = function(character)\n"
        "    SayAndBabble(character, 'Spin the reels!', 1000, '')\n"
        "    _done = true\n"
        "end\n");
    Actor* mouth = girl->FindChild("mouth", true);
    ASSERT_NE(mouth, nullptr);
    girl->RunScript("TestSpeech", "Speaking");
    std::set<int> faces;
    // 28 passes, about 896 ms, fall within the 1000 ms speech. During them the mouth frames are
    // gathered, and the script is still acting and unfinished.
    for (int i = 0; i < 28; ++i) {
        Pass();
        faces.insert(mouth->GetFrame());
    }
    EXPECT_EQ(Text(), "Spin the reels!");
    EXPECT_TRUE(Eval("_girl.isActing").GetBoolean());
    EXPECT_FALSE(Eval("_done").GetBoolean());
    // She babbles among the mouths 1 to 3, then smiles (4) until the bubble goes.
    EXPECT_TRUE(faces.count(1) + faces.count(2) + faces.count(3) > 0);
    EXPECT_EQ(mouth->GetFrame(), 4);
    // Seven more passes, 35 in all and about 1120 ms, end the bubble. SayAndBabble then returns,
    // acting stops and the mouth goes back to frame 0.
    Passes(1000 / 32 - 28 + 4);
    EXPECT_FALSE(girl->IsBubbleVisible());
    EXPECT_TRUE(Eval("_done").GetBoolean());
    EXPECT_FALSE(Eval("_girl.isActing").GetBoolean());
    EXPECT_EQ(mouth->GetFrame(), 0);
}

TEST_F(CharacterTest, ASadSpeechCutOffByTheNextTakesItsTearAlong)
{
    Lua("Scripts.TestSad = function(character) SadSayAndWait(character, 'Oh no...', 3000) end\n"
        "Scripts.TestHappy = function(character) HappySayAndWait(character, 'Well done!', 1000) end\n");
    Actor* tear = girl->FindChild("tear", true);
    ASSERT_NE(tear, nullptr);
    girl->RunScript("TestSad", "Speaking");
    Passes(3);
    // The sad speech shows the tear a few passes in.
    EXPECT_TRUE(tear->IsVisible());
    // As the rules do: the next speech stops the one under way.
    girl->StopScriptsWithTag("Speaking");
    girl->RunScript("TestHappy", "Speaking");
    Passes(3);
    EXPECT_EQ(Text(), "Well done!");
    // The happy speech that replaces it shows its own text with the tear hidden.
    EXPECT_FALSE(tear->IsVisible());
}

TEST_F(CharacterTest, TheCharacterScriptsAndTemplatesAreThere)
{
    for (const char* name : {"SayAndBabble", "PirateSayAndBabble", "SayAndWait", "SadSayAndWait",
                             "ScaredSayAndWait", "HappySayAndWait", "SmileSayAndWait", "Scripts.Babble",
                             "Scripts.GuyCherubPopOut", "Scripts.GuyCherubPopIn", "Scripts.BlinkingEyes1"})
        EXPECT_TRUE(Eval(std::string("type(") + name + ") == 'function'").GetBoolean()) << name;
    for (const char* name : {"CherubGirlCharacter", "GuyCherubCharacter", "PirateCharacter"}) {
        const std::string t = std::string("Resources.") + name;
        // The three character templates share their class, bubble type and alignment. The pirate
        // also has a bubble offset whose x is 3.
        EXPECT_EQ(Eval(t + ".class").GetString(), "WoppleCharacter") << name;
        EXPECT_EQ(Eval(t + ".bubbleType").GetInteger(), 2) << name;
        EXPECT_EQ(Eval(t + ".bubbleAlignment").GetString(), "MidBottom") << name;
        EXPECT_EQ(Eval(t + ".bubbleAlignTo").GetString(), "MidTop") << name;
    }
    EXPECT_EQ(Eval("Resources.PirateCharacter.bubbleAlignmentOffset[1]").GetInteger(), 3);
    // The girl as the rules find her: her size, her layers and no plain
    // button's picture behind them.
    EXPECT_EQ(girl->GetImage(), nullptr);
    EXPECT_EQ(girl->GetWidth(), 152);
    EXPECT_EQ(girl->GetHeight(), 225);
    for (const char* part : {"Body", "Head", "mouth", "tear", "eyeLids", "LeftFoot", "RightFoot"})
        EXPECT_NE(girl->FindChild(part, true), nullptr) << part;
    // The tear starts hidden.
    EXPECT_FALSE(girl->FindChild("tear", true)->IsVisible());
}

// Each kind of speech rests on its own face once the babble is over, for as
// long as its bubble stays; then on the rest face. Her mouth's frames: 4 the
// big smile, 5 crying, 6 scared.
TEST_F(CharacterTest, EachSpeechRestsOnItsOwnFaceWhileItsBubbleStays)
{
    const struct
    {
        const char* say;
        int face;
        bool tear;
    } cases[] = {
        {"SayAndBabble", 4, false},     {"SayAndWait", 4, false},      {"SadSayAndWait", 5, true},
        {"ScaredSayAndWait", 6, false}, {"HappySayAndWait", 4, false}, {"SmileSayAndWait", 4, false},
    };
    Actor* mouth = girl->FindChild("mouth", true);
    Actor* tear = girl->FindChild("tear", true);
    ASSERT_NE(mouth, nullptr);
    ASSERT_NE(tear, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.say);
        Lua(std::string("Scripts.TestSpeech = function(character) ") + c.say +
            "(character, 'No matches this time.', 4000) end\n");
        girl->RunScript("TestSpeech", "Speaking");
        // Her sounds last about a second on the loop's clock; the babble is over by 2 s.
        Passes(2000 / 32);
        std::set<int> faces;
        int passes = 0;
        // The count stops the loop after 125 passes, about 4000 ms, if the bubble never goes. The
        // same count must pass 31 to show that the bubble stayed long enough to be seen.
        while (girl->IsBubbleVisible() && passes++ < 4000 / 32) {
            faces.insert(mouth->GetFrame());
            EXPECT_EQ(tear->IsVisible(), c.tear);
            Pass();
        }
        // Only the case's own face may show while the bubble is up, and the tear must stay as the
        // case says.
        EXPECT_EQ(faces, std::set<int>{c.face});
        EXPECT_GT(passes, 1000 / 32) << "the bubble went too soon to look at her";
        // Three passes after the bubble goes, the mouth is at rest on frame 0 and the tear is
        // hidden.
        Passes(3);
        EXPECT_EQ(mouth->GetFrame(), 0);
        EXPECT_FALSE(tear->IsVisible());
    }
}
