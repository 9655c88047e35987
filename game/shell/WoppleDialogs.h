#pragma once

#include "engine/ui/Dialog.h"

#include <set>
#include <string>
#include <vector>

// A tip or a piece of news: a heading and a paragraph on the large paper
// sheet, with one OK button. Its name is "WoppleHelpDialog", which its creator
// waits for. An empty heading keeps "Game Tip!", an empty text the template's.
class WoppleHelpDialog : public Dialog
{
public:
    static constexpr int kOkayRaise = 16;
    WoppleHelpDialog(const std::string& heading = std::string(), const std::string& text = std::string());

protected:
    WoppleHelpDialog(const std::string& templateName, const std::string& heading, const std::string& text,
                     int okayRaise);
};

// The same on the larger sheet, for longer texts; it also names itself
// "WoppleHelpDialog", so its creator need not tell the two apart.
class WoppleBigHelpDialog : public WoppleHelpDialog
{
public:
    static constexpr int kOkayRaise = 14;
    WoppleBigHelpDialog(const std::string& heading = std::string(), const std::string& text = std::string());
};

// Tells the player that progress cannot be saved and where: the help sheet
// naming the folder of the file that could not be written and the system's
// reason. It is named "WoppleSaveFailedDialog", so that a screen waiting for a
// help dialog of its own does not take this one for it.
//
// It comes unasked, often just as the dialog in front of it goes and the
// player takes the next step (Return or Alt+P for Play Quest, a click on it).
// A press made while it is still dropping in was meant for the screen, not for
// it: it keeps such presses, and their releases whenever they come, and once
// it has been answered and is gone they go back to the window in order, so
// the step goes on. Presses after it has come to rest are its own.
class WoppleSaveFailedDialog : public WoppleBigHelpDialog
{
public:
    WoppleSaveFailedDialog(const std::string& path, const std::string& reason);

    bool OnEvent(const EventRecord& event) override;
    // Then the kept presses go back to the application (WoppleApp::GiveBackInput).
    void Destroy() override;

private:
    bool Keeps(const EventRecord& event);

    std::vector<EventRecord> m_Kept;
    // Keys and mouse buttons pressed for the screen, whose releases are the screen's too.
    std::set<int> m_KeysDown;
    std::set<int> m_ButtonsDown;
};

WoppleSaveFailedDialog* CreateSaveFailedDialog(const std::string& path, const std::string& reason);

// A milestone of the whole quest: five stars flash one by one with bursts and
// notes, then the title and text of WoppleGameCompleteList[key] appear and
// the crowd claps. Closing it early stops its script.
class WoppleGameCompleteDialog : public Dialog
{
public:
    explicit WoppleGameCompleteDialog(const std::string& key = "finishedQuest");
    ~WoppleGameCompleteDialog() override;
};
