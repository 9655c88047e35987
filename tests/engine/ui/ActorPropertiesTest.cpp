// Actor construction from templates and the script properties: what each sets,
// the order in which a template and its table apply, and what reads back.

#include "ActorTestSupport.h"
#include "engine/ui/ActorGroup.h"
#include "engine/ui/Animation.h"
#include "engine/ui/LayoutManager.h"

using namespace actortest;

namespace {

class ActorPropertiesTest : public ActorFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first; the pictures are then added by name, and the templates and
        // properties below find them by that name.
        ActorFixture::SetUp();
        AddImage("pic.png", 6, 4, 0xFFFF0000);
        // strip.png has four frames of 3 by 2, so frames 0 to 3 are usable and SetFrame(4) fails
        // in the frame test.
        AddImage("strip.png", 3, 2, 0xFF00FF00, 4);
    }

    // Evaluates a Lua table expression, instantiates it through the class manager and casts the
    // result to Actor. The check reports a null result without ending the test, and the result
    // goes into the fixture's owned list either way.
    Actor* FromTable(const std::string& table)
    {
        auto* actor = dynamic_cast<Actor*>(ClassManager::GetInstance()->InstantiateObject(Eval(table)));
        EXPECT_NE(actor, nullptr);
        owned.emplace_back(actor);
        return actor;
    }
};

// Lays its container's children out in a row, ten pixels apart.
class RowLayout : public LayoutManager
{
public:
    // Counts every call, so a test can tell when the container was laid out. It places the
    // children in the order GetChildren yields them: with the children second, first and lid, they
    // land at x 0, 10 and 20.
    void LayoutContainer(Actor* container) override
    {
        ++layouts;
        int x = 0;
        for (Actor* child : container->GetChildren()) {
            child->SetPosition(x, 0);
            x += 10;
        }
    }
    // Starts at zero; the layout test expects 1 right after the manager is set and 2 after one
    // child is added.
    int layouts = 0;
};

} // namespace

TEST_F(ActorPropertiesTest, TheTableAppliesAfterItsTemplatesAndTheLastOfImageAndColorDecides)
{
    // Filled gives a colour and x = 2, and Pictured gives an image; each table below overrides one
    // of these.
    Run("Resources.Filled = Resources.Object:new{ class = 'Actor', color = {1, 2, 3}, x = 2 } "
        "Resources.Pictured = Resources.Object:new{ class = 'Actor', image = 'pic.png' }");

    // The table's x = 1 wins over the template's 2. Its image is applied after the template's
    // colour, so it clears the fill bit and leaves strip.png.
    Actor* a = FromTable("{ resource = 'Filled', x = 1, image = 'strip.png' }");
    EXPECT_EQ(a->RetrieveIntegerProperty("x", 0), 1);
    EXPECT_EQ(a->GetColorMode() & COLORMODE_FILL, 0u) << "the table's image comes after the template's colour";
    EXPECT_EQ(a->GetImageName(), "strip.png");

    // The other way round: the template's picture comes first, then the table's colour, which
    // drops the image but keeps its 6 by 4 size.
    Actor* b = FromTable("{ resource = 'Pictured', color = {1, 2, 3} }");
    EXPECT_EQ(b->GetColorMode(), 12u);
    EXPECT_EQ(b->GetOwnImage(), nullptr);
    EXPECT_EQ(b->GetWidth(), 6) << "the fill keeps the picture's size";
    EXPECT_EQ(b->GetColor(), Color(1, 2, 3));

    // Actor(name) applies {resource = name}; the template names are recorded.
    Actor* c = Make("Pictured");
    EXPECT_EQ(c->GetImageName(), "pic.png");
    EXPECT_EQ(c->GetWidth(), 6);
    EXPECT_EQ(c->GetHeight(), 4);
    // The list is a Lua array, so index 1 holds the first template applied.
    EXPECT_EQ(c->RetrieveProperty("resources")[1].GetString(), "Pictured");
    // A picture is a resource too.
    Actor* d = Make("strip.png");
    EXPECT_EQ(d->GetImageName(), "strip.png");
    EXPECT_EQ(d->GetWidth(), 3);
}

TEST_F(ActorPropertiesTest, ImageAndColorProperties)
{
    Actor* actor = Make();
    LuaObject self = actor->GetLuaObject();
    // Goes through the Lua object's SetObject, as a script assignment would, rather than calling
    // ApplyProperty as the next test does.
    auto set = [&](const char* name, const std::string& expression) { self.SetObject(name, Eval(expression)); };

    set("image", "'pic.png'");
    EXPECT_EQ(actor->GetColorMode(), static_cast<std::uint32_t>(COLORMODE_DEFAULT | COLORMODE_IMAGE));
    EXPECT_TRUE(self["color"].IsNil()) << "an actor showing an image has no colour to read";
    EXPECT_EQ(self["image"].GetString(), "pic.png");

    set("color", "'Green'");
    // A named colour turns the actor into a fill of the picture's former size, and self.size.x
    // reads it back as 6.
    EXPECT_EQ(actor->GetColorMode(), 12u);
    EXPECT_EQ(actor->GetOwnImage(), nullptr);
    EXPECT_EQ(actor->GetWidth(), 6);
    EXPECT_EQ(self["color"].GetString(), "Green");
    EXPECT_EQ(self["size"]["x"].GetInteger(), 6);

    set("color", "true");
    // true leaves the fill mode as it was; false drops back to mode 4 while the actor still has no
    // image.
    EXPECT_EQ(actor->GetColorMode(), 12u);
    set("color", "false");
    EXPECT_EQ(actor->GetColorMode(), 4u);

    set("image", "'strip.png'");
    EXPECT_EQ(actor->GetWidth(), 3) << "an image takes its frame size";
    set("image", "''");
    EXPECT_EQ(actor->GetOwnImage(), nullptr);
    EXPECT_EQ(actor->GetWidth(), 0);
    EXPECT_EQ(actor->GetHeight(), 0);
    EXPECT_EQ(self["image"].GetString(), "");
}

TEST_F(ActorPropertiesTest, NumbersFlagsAndShaderTypes)
{
    Actor* actor = Make();
    LuaObject self = actor->GetLuaObject();
    auto set = [&](const char* name, const std::string& expression) { actor->ApplyProperty(name, Eval(expression)); };

    set("image", "'strip.png'");
    set("frame", "3");
    EXPECT_EQ(actor->GetFrame(), 3);
    EXPECT_EQ(self["frame"].GetInteger(), 3);
    set("alpha", "300");
    // Values above the range are clamped: 300 reads back as 255.
    EXPECT_EQ(actor->GetAlpha(), 255);
    set("alpha", "40");
    // After a new alpha of 40, the actor's own image reports 40 as well.
    EXPECT_EQ(actor->GetOwnImage()->GetAlpha(), 40) << "the image shares the actor's alpha";
    set("useCombinedAlpha", "true");
    EXPECT_EQ(actor->GetColorMode() & COLORMODE_COMBINED_ALPHA, static_cast<std::uint32_t>(COLORMODE_COMBINED_ALPHA));
    set("visible", "false");
    EXPECT_FALSE(self["visible"].GetBoolean());
    set("isNonrectangular", "true");
    EXPECT_TRUE(actor->IsNonrectangular());
    set("shaderType", "3");
    EXPECT_EQ(actor->GetShaderType(), 3);
    set("shaderType", "'SHADERTYPE_COPY'");
    EXPECT_EQ(actor->GetShaderType(), 1);
    EXPECT_EQ(FailureWithFunctionOf([&] { actor->SetShaderType(Eval("{}")); }),
              "Actor::SetShaderType: Assertion failed: (false)\nMessage: shaderTypeObject has the unusable type: "
              "table");
    set("zorder", "5");
    EXPECT_EQ(self["zorder"].GetInteger(), 5);

    // A frame the image lacks fails where it is set.
    EXPECT_EQ(FailureWithFunctionOf([&] { actor->SetFrame(4); }),
              "Actor::SetFrame: Assertion failed: ((int)m_Frame < GetImage()->GetNumFrames())");
    // The frame is kept across an image change and checked again: frame 3 on the one-frame
    // single.png fails inside SetImage.
    actor->SetFrame(3);
    AddImage("single.png", 2, 2, 0xFF0000FF);
    EXPECT_EQ(FailureWithFunctionOf([&] { actor->SetImageFromName("single.png"); }),
              "Actor::SetImage: Assertion failed: ((int)m_Frame < GetImage()->GetNumFrames())");
}

TEST_F(ActorPropertiesTest, ChildrenGroupsScriptsAndLayoutFromTheTable)
{
    // Scripts.Mark marks the actor it runs on; the template's scripts list names it.
    Run("Scripts.Mark = function(actor) actor.marked = true end");
    Observer observer;
    // Two children come from the array part of the children table and lid from a keyed entry. The
    // box is 40 by 20 and has one group.
    Run("Resources.Box = Resources.Object:new{ class = 'Actor', size = {40, 20}, "
        "  groups = { buttons = { class = 'ActorGroup' } }, "
        "  children = { { class = 'Actor', name = 'first', zorder = 1 }, "
        "               { class = 'Actor', name = 'second', alignment = 'Center', size = {10, 10} }, "
        "               lid = { class = 'Actor', zorder = 9 } }, "
        "  scripts = { 'Mark' } }");
    Actor* box = Make("Box");
    ASSERT_EQ(box->GetNumChildren(), 3u);
    std::vector<std::string> names;
    for (Actor* child : box->GetChildren())
        names.push_back(child->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"second", "first", "lid"})) << "by z-order, then in list order";
    // Centre alignment puts the 10-wide child at (40 - 10) / 2 = 15 in the 40-wide box.
    EXPECT_EQ(box->FindChild("second")->GetX(), 15) << "aligned in the parent";

    Object* group = box->FindGroup("buttons", false);
    ASSERT_NE(dynamic_cast<ActorGroup*>(group), nullptr);
    // The one listener is the group from the template's groups table.
    EXPECT_EQ(box->GetListeners().size(), 1u);

    // The script's mark is read only after a pass has run.
    Pass(box);
    EXPECT_TRUE(box->RetrieveBoolProperty("marked", false));

    // Adding a listener tells the observers which group it was.
    box->AttachObserver(VELK_CHILDGROUPADDED, &observer);
    auto* extra = new ActorGroup;
    box->AddEventListener(extra);
    // The observer hears of the new listener only once the host dispatches events, not when
    // AddEventListener returns.
    host->DispatchEvents();
    ASSERT_EQ(observer.received.size(), 1u);
    EXPECT_EQ(Object::FromLuaObject((*observer.received[0].payload)["group"]), extra);
    box->DetachObserver(VELK_CHILDGROUPADDED, &observer);
    delete extra;  // not owned by the box
    box->RemoveListener(nullptr);

    // A layout manager lays the actor out at once and whenever a child comes or goes.
    auto* layout = new RowLayout;
    // Assigning through the Lua object lays the box out straight away, as the count of 1 and lid
    // at x = 20 show.
    box->GetLuaObject().SetObject("layoutManager", layout->GetLuaObject());
    EXPECT_EQ(layout->layouts, 1);
    EXPECT_EQ(box->FindChild("lid")->GetX(), 20);
    // The new child has the default z-order 0, like second, so it sorts after second and before
    // first. That gives second 0, late 10, first 20, lid 30 in the second layout.
    box->AddChild(new Actor, "late");
    EXPECT_EQ(layout->layouts, 2);
    EXPECT_EQ(box->FindChild("late")->GetX(), 10);
    EXPECT_EQ(box->FindChild("lid")->GetX(), 30);
    delete layout;
    EXPECT_EQ(box->GetLayoutManager(), nullptr) << "a deleted manager is never called";
    // With the manager's pointer cleared, this DestroyChild runs with no manager to call.
    box->DestroyChild(box->FindChild("late"));
}

TEST_F(ActorPropertiesTest, ClassDefaultsAndWhatIsStored)
{
    // Read from the Lua globals, so these are the Actor class's defaults as scripts see them.
    LuaObject defaults = state.GetGlobal("Classes")["Actor"]["defaults"];
    ASSERT_TRUE(defaults.IsTable());
    EXPECT_TRUE(defaults["class"].IsNil());
    EXPECT_EQ(defaults["image"].GetString(), "");
    EXPECT_EQ(defaults["zorder"].GetInteger(), 0);
    EXPECT_EQ(defaults["position"]["x"].GetInteger(), 0);
    EXPECT_TRUE(defaults["color"].IsNil()) << "a default actor is not a fill";

    Actor* fill = Make(Color(9, 8, 7));
    fill->SetSize(5, 6);
    fill->SetPosition(2, 3);
    fill->SetName("shade");
    LuaObject stored;
    stored.AssignNewTable(state);
    // StoreClassAndName writes more than its name says: size, colour and position go into the same
    // table as class and name.
    fill->StoreClassAndName(stored);
    EXPECT_EQ(stored["class"].GetString(), "Actor");
    EXPECT_EQ(stored["name"].GetString(), "shade");
    EXPECT_EQ(stored["size"]["y"].GetInteger(), 6);
    // Lua indexes from 1, so color[3] is the third component, the 7 of Color(9, 8, 7).
    EXPECT_EQ(stored["color"][3].GetInteger(), 7);
    EXPECT_EQ(stored["position"]["x"].GetInteger(), 2);
}

TEST_F(ActorPropertiesTest, ScriptMethods)
{
    Actor* root = Make();
    root->SetSize(100, 100);
    root->SetPosition(50, 50);  // a root's own position is not counted
    // panel sits at (10, 20) in root and knob at (1, 2) in panel, which the global positions below
    // add up.
    Actor* panel = ImageActor("pic.png", 10, 20, 0, "panel");
    root->AddChild(panel);
    panel->AddChild(ImageActor("strip.png", 1, 2, 0, "knob"));
    state.GetGlobals().SetObject("root", root->GetLuaObject());

    // Without a second argument FindChild looks at direct children only; with true it finds knob
    // under panel.
    EXPECT_TRUE(Eval("root:FindChild('knob')").IsNil());
    EXPECT_EQ(Eval("root:FindChild('knob', true):GetParent():FindChild('knob') == root:RecursiveFind('knob')")
                  .GetBoolean(),
              true);
    // The centre adds panel's 10, knob's 1 and half of knob's 3-pixel width, rounded down to 1.
    EXPECT_EQ(Eval("GetGlobalCenterPoint(root:RecursiveFind('knob')).x").GetInteger(), 10 + 1 + 1);
    EXPECT_EQ(Eval("root:RecursiveFind('knob').globalPosition.y").GetInteger(), 22);

    // The second argument carries the hiding down to knob. The hidden panel is then not returned
    // by FindVisibleChild.
    Run("root:SetVisible(false, true)");
    EXPECT_FALSE(panel->FindChild("knob")->IsVisible());
    EXPECT_TRUE(Eval("root:FindVisibleChild('panel')").IsNil());
    // Setting globalPosition to x = 40 subtracts panel's global x of 10, leaving 30.
    Run("root:RecursiveFind('knob').globalPosition = {40, 40}");
    EXPECT_EQ(panel->FindChild("knob")->GetX(), 30) << "screen coordinates into the parent's";

    Run("root:FindChild('panel'):SlideTo({0, 0}, 64)");
    EXPECT_TRUE(Eval("root:FindChild('panel'):IsSliding()").GetBoolean());
    // Destroy only flags the panel: lookups skip it at once, while the child count keeps it until
    // DeleteFlagged runs.
    Run("root:FindChild('panel'):Destroy()");
    EXPECT_TRUE(Eval("root:FindChild('panel')").IsNil()) << "an actor being destroyed is not found";
    EXPECT_EQ(root->GetNumChildren(), 1u) << "it leaves its parent in the deletion phase";
    DeleteFlagged();
    EXPECT_EQ(root->GetNumChildren(), 0u);
}

TEST_F(ActorPropertiesTest, PlayAndLoopAnimationStartAnAnimationChild)
{
    // walk.png has four 2 by 2 frames and an Animations table: walk runs frames 0 to 2, and spin
    // shows frame 3.
    AddImage("walk.png", 2, 2, 0xFF00FF00, 4, "{ Animations = { walk = {0, 1, 2}, spin = {3} } }");
    Actor* walker = Make();
    walker->GetLuaObject().SetObject("image", Eval("'walk.png'"));
    // Setting loopAnimation creates an Animation as the walker's child and starts it playing.
    walker->GetLuaObject().SetObject("loopAnimation", Eval("'walk'"));
    Animation* first = walker->GetAnimation();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetParent(), walker);
    EXPECT_TRUE(first->IsPlaying());

    walker->GetLuaObject().SetObject("playAnimation", Eval("'spin'"));
    // The new animation replaces the old one (its frame tells them apart: the
    // old one's address may be handed to the new).
    ASSERT_NE(walker->GetAnimation(), nullptr);
    EXPECT_EQ(walker->GetFrame(), 3);
    // Only one child remains: the spin animation has taken walk's place.
    EXPECT_EQ(walker->GetNumChildren(), 1u);
    DeleteFlagged();

    // An animation the picture lacks leaves no child behind.
    EXPECT_EQ(FailureOf([&] { walker->ApplyProperty("playAnimation", Eval("'jump'")); }),
              "Assertion failed: (script.IsTable())\nMessage: Actor does not have a specified animation:\nactor = "
              "\nanimation name = jump");
    EXPECT_EQ(walker->GetNumChildren(), 1u);
}
