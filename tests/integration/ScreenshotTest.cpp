// Where the real program saves a screenshot: installed (its data in the
// share folder beside its "bin"), into the player's documents; run beside its
// data, as the build leaves it, into its own folder.

#include "ProgramFixture.h"

#include <algorithm>

namespace {

std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    if (!fs::is_directory(folder))
        return names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(ProgramTest, AnInstalledGameSavesScreenshotsInTheDocumentsFolderAndABuiltOneInItsOwn)
{
    const fs::path bin = root / "prefix" / "bin";
    const fs::path share = root / "prefix" / "share" / "wopple-vevev";
    fs::create_directories(bin);
    fs::create_directories(share);
    fs::copy_file(WOPPLE2_PATH, bin / "Wopple2");
    const fs::path package = fs::path(WOPPLE2_PATH).parent_path() / "WoppleQuest.qil";
    fs::create_symlink(package, share / "WoppleQuest.qil");

    const fs::path shots = Documents() / "Screenshots";
    // As Ctrl+P asks for one: the next free name.
    auto takeOne = [&](std::string& output) {
        Running r = StartProgram((bin / "Wopple2").string(), {"--console", "-w", "--noprecache"});
        Send(r, "SaveScreenshot()\nAppQuit()\n");
        return Finish(r, output);
    };

    std::string output;
    EXPECT_EQ(takeOne(output), 0) << output;
    const std::string path = (shots / "WoppleQuest_Screenshot-0000.bmp").string();
    EXPECT_NE(output.find("Saving screenshot to \"" + path + "\"\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Screenshot successfully saved to \"" + path + "\".\n"), std::string::npos);
    EXPECT_EQ(FilesIn(bin), std::vector<std::string>{"Wopple2"});
    ASSERT_EQ(FilesIn(shots), std::vector<std::string>{"WoppleQuest_Screenshot-0000.bmp"});
    EXPECT_GT(fs::file_size(shots / "WoppleQuest_Screenshot-0000.bmp"), 800u * 600u * 3u);

    // A documents folder where the folder cannot be made: a warning naming it, and the game goes on.
    fs::remove_all(shots);
    { std::ofstream(shots.string()) << "in the way"; }
    output.clear();
    EXPECT_EQ(takeOne(output), 0) << output;
    EXPECT_NE(output.find("WARNING: Could not save screenshot: Could not create directory:\ndirectory = " +
                          shots.string() + "/\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(FilesIn(bin), std::vector<std::string>{"Wopple2"});
    fs::remove(shots);

    // The same program with its data beside it, as in the build folder: there they stay.
    fs::create_symlink(package, bin / "WoppleQuest.qil");
    output.clear();
    EXPECT_EQ(takeOne(output), 0) << output;
    EXPECT_NE(output.find("Saving screenshot to \"WoppleQuest_Screenshot-0000.bmp\"\n"), std::string::npos) << output;
    EXPECT_EQ(FilesIn(bin),
              (std::vector<std::string>{"Wopple2", "WoppleQuest.qil", "WoppleQuest_Screenshot-0000.bmp"}));
    EXPECT_FALSE(fs::exists(shots));
}
