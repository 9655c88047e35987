// The splash screen base: the version in the bottom-left corner and the
// distributor's logo named by the settings.

#include "ScreenTestSupport.h"
#include "engine/core/Config.h"
#include "engine/ui/SplashScreen.h"

#include <gmock/gmock.h>

using namespace screentest;
using ::testing::HasSubstr;

namespace {

using SplashScreenTest = ScreenFixture;

// Takes the version label to be the first unnamed child at z-order 100, and returns null when no
// child matches.
Actor* VersionLabel(const Screen& screen)
{
    for (Actor* child : screen.GetChildren())
        if (child->GetZOrder() == 100 && child->GetName().empty())
            return child;
    return nullptr;
}

} // namespace

TEST_F(SplashScreenTest, WithoutASiteOnlyTheVersionShowsInTheBottomLeftCorner)
{
    SplashScreen splash("SplashScreen", "");
    EXPECT_EQ(splash.GetName(), "SplashScreen");
    EXPECT_EQ(splash.FindChild("SiteLogo"), nullptr);
    // With no SiteName stored, the splash logs "Site: None" and adds no SiteLogo child.
    EXPECT_THAT(LogText(), HasSubstr("Site: None\n"));
    Actor* version = VersionLabel(splash);
    ASSERT_NE(version, nullptr);
    EXPECT_GT(version->GetWidth(), 0);
    // A little in from the corner, clear of the window's edges.
    EXPECT_EQ(version->GetX(), 6);
    // The label's bottom edge sits two pixels above the window's, at 8 - 2 = 6 in this 16 x 8
    // window.
    EXPECT_EQ(version->GetY() + version->GetHeight(), ScreenApp::kHeight - 2);
}

TEST_F(SplashScreenTest, TheSiteNamesTheLogoPictureAndItsPlace)
{
    // The logo's picture name is "lgosite" followed by the site name, so this picture is the one
    // the Acme site picks.
    AddImage("lgositeAcme.png", 3, 2, 0xFFFF0000);
    Config* config = app->GetConfig();
    config->Store("SiteName", Variant("Acme"));
    // Stored as a number, 7.9 shows how the x is turned into a pixel position: it comes out as 7.
    config->Store("SiteLogoXPos", Variant(7.9));
    {
        // Scoped so this splash is destroyed before the setting is changed for the failing case
        // below.
        SplashScreen splash("SplashScreen", "");
        Actor* logo = splash.FindChild("SiteLogo");
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->GetImageName(), "lgositeAcme.png");
        EXPECT_EQ(logo->GetPosition(), Point<int>(7, SplashScreen::kDefaultLogoY)) << "truncated; y by default";
        EXPECT_EQ(logo->GetZOrder(), 100);
        EXPECT_THAT(LogText(), HasSubstr("Site: Acme\n"));
    }
    // A SiteName that is not a string trips the splash's check that the value is a string.
    config->Store("SiteName", Variant(3.0));
    EXPECT_THAT(FailureOf([] { SplashScreen("SplashScreen", ""); }), HasSubstr("Assertion failed: (v.IsString())"));
}
