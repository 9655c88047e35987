/*
 * Builds the argument lists of zenity and kdialog from a FileChooserRequest and runs them in that
 * order through RunDialogProgram, with no time limit. Only a program that could not be started
 * gives way to the next; any other end settles the answer: the first line of output if it names an
 * existing regular file, else empty text.
 */
#include "platform/os/FileChooser.h"

#include "platform/os/DesktopDialog.h"

#include <sys/stat.h>

namespace {

// Joins with single spaces, e.g. {"*.jpg", "*.png"} gives "*.jpg *.png"; an empty list gives empty
// text.
std::string JoinPatterns(const std::vector<std::string>& patterns)
{
    std::string joined;
    for (const std::string& pattern : patterns)
        joined += (joined.empty() ? "" : " ") + pattern;
    return joined;
}

// A folder argument ends with '/' so that both choosers open inside it.
std::string FolderArgument(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + "/";
}

std::vector<std::string> ZenityArguments(const FileChooserRequest& request)
{
    std::vector<std::string> args = {"zenity", "--file-selection", "--title=" + request.title};
    if (!request.initialFolder.empty())
        args.push_back("--filename=" + FolderArgument(request.initialFolder));
    if (!request.patterns.empty())
        args.push_back("--file-filter=" + request.filterName + " | " + JoinPatterns(request.patterns));
    return args;
}

std::vector<std::string> KdialogArguments(const FileChooserRequest& request)
{
    // kdialog takes the start folder as a positional argument, so "." stands in when none is
    // given.
    std::vector<std::string> args = {"kdialog", "--title", request.title, "--getopenfilename",
                                     request.initialFolder.empty() ? "." : FolderArgument(request.initialFolder)};
    // kdialog puts the patterns first, then "|" and the name; zenity has the name first.
    if (!request.patterns.empty())
        args.push_back(JoinPatterns(request.patterns) + "|" + request.filterName);
    return args;
}

bool IsExistingFile(const std::string& path)
{
    struct stat info{};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

bool IsFileChooserInstalled()
{
    return IsProgramOnPath("zenity") || IsProgramOnPath("kdialog");
}

std::string ChooseFileToOpen(const FileChooserRequest& request)
{
    for (const auto& arguments : {ZenityArguments(request), KdialogArguments(request)}) {
        std::string output;
        DialogRunResult result = RunDialogProgram(arguments, output);
        if (result == DialogRunResult::NotInstalled)
            continue;
        // A cancel, a failure or an end through the game's end request stops the search.
        if (result == DialogRunResult::Declined)
            return std::string();
        // One path on one line.
        size_t end = output.find('\n');
        // Without a newline, find gives npos and the whole output is taken.
        std::string path = output.substr(0, end);
        return IsExistingFile(path) ? path : std::string();
    }
    return std::string();
}
