// The top-records view: rows and title filled from a list found by key, the
// containers beyond either end, refreshing, and the containers' debug colour.

#include "ScreenTestSupport.h"
#include "engine/core/Config.h"
#include "engine/core/VelkLuaState.h"
#include "engine/runtime/TopRecords.h"
#include "engine/ui/TopRecordsView.h"
#include "support/Failure.h"

#include <gmock/gmock.h>

using namespace screentest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A list of named entries whose rows and title are actors named after them.
class NamesList : public TopRecordsList
{
public:
    NamesList(std::string key, std::vector<std::string> names) : m_Key(std::move(key)), names(std::move(names)) {}

    std::string GetKey() const override { return m_Key; }
    void GetAlternateKeys(std::vector<std::string>&) const override {}
    Actor* CreateTitleActor() override { return Named("title " + m_Key); }
    // Uses at(), so an index past the last name throws instead of reading beyond the vector.
    Actor* CreateRowActor(int index) override { return Named(names.at(static_cast<std::size_t>(index))); }
    int GetNumRecords() const override { return static_cast<int>(names.size()); }
    // Only a list with no names reports itself skippable.
    bool IsSkippable() const override { return names.empty(); }
    bool MatchesKey(const std::string& key) const override { return key == m_Key; }
    void ClearRecords() override { names.clear(); }
    // The list holds no game records: a default record comes back for any index, none is accepted,
    // and added or removed records change nothing.
    GameRecord GetRecord(int) const override { return GameRecord(0, GameRecordGuid{}); }
    bool AcceptsRecord(uint32_t, const RecordFields&) const override { return false; }
    void OnGameRecordAdded(uint32_t, GameRecordGuid) override {}
    void OnGameRecordRemoved(GameRecordGuid) override {}

    // Left public so a test can change the names in place and then call Refresh.
    std::string m_Key;
    std::vector<std::string> names;

private:
    // Returns a new actor with no parent; the view's containers are where these actors end up.
    static Actor* Named(const std::string& name)
    {
        auto* actor = new Actor;
        actor->SetName(name);
        return actor;
    }
};

class TopRecordsViewTest : public ScreenFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, since the engine that provides TopRecordsManager comes up
        // there.
        ScreenFixture::SetUp();
        lists = TopRecordsManager::GetInstance();
        ASSERT_NE(lists, nullptr);
        // Kept as a pointer after being handed to the manager, so tests can edit its names.
        best = new NamesList("best", {"Ann", "Bo", "Cy", "Di", "Ed"});
        lists->AddList(best);
        lists->AddList(new NamesList("short", {"Flo"}));
    }

    // Runs Lua code in the app's state, used to build views from tables and to store Config
    // settings.
    void Lua(const std::string& code) { VelkLuaState::LoadStringA(app->GetLuaState(), code, 0, 0); }

    // Replaces any earlier view; container i is placed at y = 20 * i, so with three they sit at 0,
    // 20 and 40.
    TopRecordsView* MakeView(int containers)
    {
        view = std::make_unique<TopRecordsView>();
        for (int i = 0; i < containers; ++i)
            view->AddRecordContainer(Rect(0, static_cast<std::int16_t>(20 * i), 100, 20));
        return view.get();
    }

    // What each record container shows, deleted children gone.
    std::vector<std::string> Rows()
    {
        // A pass runs first so that row actors deleted in the deletion phase are gone before
        // children are counted.
        app->RunPass();
        std::vector<std::string> rows;
        for (RecordContainer* container : view->GetRecordContainers())
            rows.push_back(container->GetNumChildren() == 1 ? container->GetChildren().front()->GetName()
                                                            : std::to_string(container->GetNumChildren()));
        return rows;
    }

    TopRecordsManager* lists = nullptr;
    NamesList* best = nullptr;
    std::unique_ptr<TopRecordsView> view;
};

} // namespace

TEST_F(TopRecordsViewTest, RowsFillTheContainersThatThereAre)
{
    // Three containers for five names: only the first three names show.
    MakeView(3)->ShowList("best");
    EXPECT_THAT(Rows(), ElementsAre("Ann", "Bo", "Cy"));
    EXPECT_EQ(view->GetTitleContainer(), nullptr) << "without a title container only rows show";

    // Seven containers for five names: the last two stay empty.
    MakeView(7)->ShowList("best");
    EXPECT_THAT(Rows(), ElementsAre("Ann", "Bo", "Cy", "Di", "Ed", "0", "0"));

    // Another list replaces every row, leaving the rest empty.
    view->ShowList("short");
    // The one-name list clears the five earlier rows, leaving six empty containers.
    EXPECT_THAT(Rows(), ElementsAre("Flo", "0", "0", "0", "0", "0", "0"));
    EXPECT_EQ(view->GetList(), lists->GetList("short"));
}

TEST_F(TopRecordsViewTest, RefreshReadsTheListAgainAndTheTitleGoesInItsContainer)
{
    MakeView(2);
    // Refresh before any ShowList has no list to read and fails its check.
    EXPECT_EQ(FailureOf([&] { view->Refresh(); }),
              "Assertion failed: (m_List != 0)\nMessage: TopRecordsView::Refresh() cannot be called unless "
              "TopRecordsView::ShowList() has been called at least once.");

    // The view is built from a Lua table; its titleContainer of { 0, 0, 100, 30 } gives a title 30
    // high.
    Lua("ViewSpec = { class = 'TopRecordsView', titleContainer = { 0, 0, 100, 30 } }");
    view.reset(dynamic_cast<TopRecordsView*>(
        ClassManager::GetInstance()->InstantiateObject(app->GetLuaState().GetGlobal("ViewSpec"))));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetTitleContainer(), nullptr);
    EXPECT_EQ(view->GetTitleContainer()->GetHeight(), 30);
    // Row containers start at y 30, below the 30-high title.
    view->AddRecordContainer(Rect(0, 30, 100, 20));
    view->AddRecordContainer(Rect(0, 50, 100, 20));
    view->ShowList("best");
    EXPECT_THAT(Rows(), ElementsAre("Ann", "Bo"));
    ASSERT_EQ(view->GetTitleContainer()->GetNumChildren(), 1u);
    EXPECT_EQ(view->GetTitleContainer()->GetChildren().front()->GetName(), "title best");

    // The names are changed in place; Refresh reads them again, so one row shows Zed and the other
    // is empty.
    best->names = {"Zed"};
    view->Refresh();
    EXPECT_THAT(Rows(), ElementsAre("Zed", "0"));
    EXPECT_EQ(view->GetTitleContainer()->GetNumChildren(), 1u) << "one title, not two";

    // An unknown key fails and leaves the view as it was.
    EXPECT_THAT(FailureOf([&] { view->ShowList("nobody"); }), HasSubstr("Cannot find a list with key \"nobody\""));
    // After the failed ShowList the rows and list are those of the earlier ShowList.
    EXPECT_THAT(Rows(), ElementsAre("Zed", "0"));
    EXPECT_EQ(view->GetList(), best);

    // A new title container replaces the old one.
    // (Told apart by its size: the old one's address may be handed to the new.)
    ASSERT_NE(view->GetTitleContainer()->GetHeight(), 40);
    view->SetTitleContainer(Rect(0, 0, 100, 40));
    EXPECT_EQ(view->GetTitleContainer()->GetHeight(), 40);
}

TEST_F(TopRecordsViewTest, OnlyATrueDebugSettingColoursTheContainersRed)
{
    struct Case
    {
        const char* value;
        bool red;
    };
    // A container made before any setting is stored has no fill.
    EXPECT_EQ(RecordContainer(Rect(0, 0, 5, 5)).GetColorMode() & COLORMODE_FILL, 0u) << "no setting";
    // Only a Lua boolean true colours the container; the string 'true' and the number 1 do not.
    for (Case c : {Case{"true", true}, Case{"false", false}, Case{"'true'", false}, Case{"1", false}}) {
        Lua(std::string("Config.DebugRecordContainers = ") + c.value);
        RecordContainer container(Rect(1, 2, 30, 10));
        EXPECT_EQ((container.GetColorMode() & COLORMODE_FILL) != 0, c.red) << c.value;
        if (c.red) {
            EXPECT_EQ(container.GetColor(), Colors::Red);
        }
        // Position and size come from the rect whatever the setting is.
        EXPECT_EQ(container.GetX(), 1);
        EXPECT_EQ(container.GetWidth(), 30);
    }
}
