#include "platform/window/VideoDriver.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

namespace {

struct Choice
{
    // What the environment held apart from the program's own settings.
    std::optional<std::string> requested;
    // The program's last setting, while the environment still holds it.
    std::optional<std::string> own;
    bool read = false;
};

Choice& TheChoice()
{
    static Choice choice;
    return choice;
}

std::optional<std::string> Environment()
{
    const char* value = std::getenv("SDL_VIDEODRIVER");
    if (!value)
        return std::nullopt;
    return std::string(value);
}

// Takes what the environment holds now, unless it is the program's own.
void Refresh()
{
    Choice& choice = TheChoice();
    const std::optional<std::string> now = Environment();
    if (choice.read && choice.own && now == choice.own)
        return;
    choice.own.reset();
    choice.requested = now;
    choice.read = true;
}

} // namespace

std::string RequestedVideoDriver()
{
    Refresh();
    std::string driver = TheChoice().requested.value_or("");
    std::transform(driver.begin(), driver.end(), driver.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return driver;
}

bool IsHeadlessVideoRequested()
{
    return RequestedVideoDriver() == "dummy";
}

void NoteOwnVideoDriverSetting(const std::string& driverName)
{
    Refresh();
    TheChoice().own = driverName;
}
