/*
 * Builds a splash screen on the given layout with an optional site logo placed from the
 * configuration and the application's version string rendered as an image near the bottom-left
 * corner. Settings are read through Setting, so a missing configuration looks like a value of no
 * usable type: the logo is then skipped, and the version font assertion fails.
 */
#include "engine/ui/SplashScreen.h"

#include "engine/core/Config.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/runtime/Font.h"
#include "engine/runtime/Image.h"

#include <memory>

namespace {

const Color kVersionColor = Colors::White;
// Against the window's edge the version's first digit looked cut off.
constexpr int kVersionMarginX = 6;
constexpr int kVersionMarginY = 2;

// Gives an empty Variant when there is no configuration, so callers handle it like any value of
// the wrong type.
Variant Setting(const std::string& key)
{
    Config* config = GetConfig();
    return config ? config->Retrieve(key) : Variant();
}

} // namespace

SplashScreen::SplashScreen(const std::string& screenName, const std::string& layoutName)
    : Screen(layoutName, screenName, nullptr)
{
    Log(3, "SplashScreen::SplashScreen()\n");
    // The qualified call runs this class's InitSiteLogos, and the logo is added before the version
    // label.
    SplashScreen::InitSiteLogos();

    Variant fontName = Setting("VersionFont");
    VELK_ASSERT_MSG(fontName.IsString(), "The setting \"VersionFont\" must name a font file.");
    Font font(fontName.ToString(), kVersionFontSize, 0);
    auto version = std::make_unique<Actor>();
    version->SetImage(font.RenderToImage(GetAppVersionString(), kVersionColor), std::string());
    // The label's bottom sits kVersionMarginY above the screen's bottom: a 600-high screen and
    // 20-high text give y = 600 - 20 - 2 = 578.
    version->SetPosition(kVersionMarginX, GetHeight() - version->GetHeight() - kVersionMarginY);
    version->SetZOrder(100);
    AddChild(version.release());
}

void SplashScreen::InitSiteLogos()
{
    Variant v = Setting("SiteName");
    if (v.IsEmpty()) {
        LogWrite("Site: None\n");
        return;
    }
    VELK_ASSERT(v.IsString());
    const std::string site = v.ToString();
    LogWrite("Site: %s\n", site.c_str());
    // A site "X" loads "lgositeX.png".
    const std::string imageName = (boost::format("lgosite%1%.png") % site).str();

    int x = kDefaultLogoX;
    int y = kDefaultLogoY;
    Variant xPos = Setting("SiteLogoXPos");
    // Only a double overrides the default position, and it is truncated, so 12.9 gives 12; any
    // other type keeps kDefaultLogoX or kDefaultLogoY.
    if (xPos.IsDouble())
        x = static_cast<int>(xPos.ToDouble());
    Variant yPos = Setting("SiteLogoYPos");
    if (yPos.IsDouble())
        y = static_cast<int>(yPos.ToDouble());

    auto logo = std::make_unique<Actor>(imageName);
    logo->SetName("SiteLogo");
    logo->SetPosition(x, y);
    logo->SetZOrder(100);
    AddChild(logo.release());
}
