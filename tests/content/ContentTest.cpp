// Reads the built data folder and package the way the engine will: pictures
// through SDL_image, fonts through SDL_ttf, sounds through SDL_mixer, the
// metadata files as Lua chunks calling Metadata, the package through PhysFS.

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <lua.hpp>
#include <physfs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// SDL_mixer 1.2 keeps the bytes of a MIDI file it played through FluidSynth
// after Mix_FreeMusic: the library's leak, not ours.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer reads this function's string as extra suppressions; the pattern drops any leak
    // whose stack passes through that shared library, so other leaks in the same run are still
    // reported.
    return "leak:libSDL_mixer-1.2.so\n";
}

namespace {

// Headless unless told otherwise: no sound card, no display.
const bool kHeadless = setenv("SDL_AUDIODRIVER", "dummy", 0) == 0 && setenv("SDL_VIDEODRIVER", "dummy", 0) == 0;

// Every scan below starts from this folder, whose path is fixed when the test is built; a missing
// folder makes the recursive iterator throw.
const fs::path kData = VELK_DATA_DIR;

// Matches the extension exactly as written, dot included and case-sensitive, so "a.PNG" is not
// found by ".png"; only regular files count.
std::vector<fs::path> FilesWithSuffix(std::initializer_list<std::string> suffixes)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(kData)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && std::find(suffixes.begin(), suffixes.end(), ext) != suffixes.end())
            found.push_back(entry.path());
    }
    // Sorting gives the same order, and so the same first failure, on every run whatever order the
    // file system lists.
    std::sort(found.begin(), found.end());
    return found;
}

// Read in binary so the bytes compare equal to what PhysFS returns; a file that cannot be opened
// yields an empty string.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Null when SDL_image cannot decode the file; the deleter is not called on a null pointer.
SurfacePtr LoadPicture(const fs::path& path)
{
    return SurfacePtr(IMG_Load(path.c_str()), &SDL_FreeSurface);
}

TEST(ContentPictures, EveryPictureDecodes)
{
    const auto pictures = FilesWithSuffix({".png", ".jpg"});
    ASSERT_FALSE(pictures.empty());
    for (const auto& path : pictures) {
        SCOPED_TRACE(path.filename().string());
        auto surface = LoadPicture(path);
        ASSERT_TRUE(surface) << IMG_GetError();
        EXPECT_GT(surface->w, 0);
        EXPECT_GT(surface->h, 0);
    }
}

// One metadata file run as the engine runs it: each Metadata call adds its
// table's entries to the result.
struct MetadataEntry
{
    // Every field of an entry whose value is a number, keyed by field name.
    std::map<std::string, int> numbers;
    // Each part's name with the first two array items of its value, e.g. a part {3, 12} becomes
    // (3, 12).
    std::map<std::string, std::pair<int, int>> parts;
    // Frame animations by name: their frame numbers and the animations they play in turn.
    std::map<std::string, std::pair<std::vector<int>, std::vector<std::string>>> animations;
};

// Stack: 1 is the argument table, 2 the collected table. For each pair, the key is copied and
// moved below the value, and lua_settable at -4 (collected) takes the copy and value, leaving the
// original key for lua_next. A name given in an earlier call is replaced, not merged.
int CollectMetadata(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_getfield(L, LUA_REGISTRYINDEX, "collected");
    lua_pushnil(L);
    while (lua_next(L, 1) != 0) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_settable(L, -4);
    }
    return 0;
}

std::map<std::string, MetadataEntry> RunMetadata(const fs::path& path)
{
    // A fresh state per file with no standard libraries opened, so a chunk can reach only Metadata
    // and the bare language.
    std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), &lua_close);
    lua_State* L = state.get();
    lua_newtable(L);
    lua_setfield(L, LUA_REGISTRYINDEX, "collected");
    lua_register(L, "Metadata", CollectMetadata);
    const std::string chunk = ReadFile(path);
    // The path is the chunk name, so Lua's error message names the file; on any error the failure
    // is recorded and an empty map returned, leaving later checks nothing to test for that file.
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), path.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1);
        return {};
    }
    std::map<std::string, MetadataEntry> result;
    lua_getfield(L, LUA_REGISTRYINDEX, "collected");
    lua_pushnil(L);
    // The collected table sits at -2 once nil is pushed as the first key.
    while (lua_next(L, -2) != 0) {
        EXPECT_EQ(lua_type(L, -2), LUA_TSTRING) << "keys are file names";
        EXPECT_EQ(lua_type(L, -1), LUA_TTABLE) << "values are tables";
        // Pairs of the wrong types are reported above and skipped here.
        if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TTABLE) {
            MetadataEntry& entry = result[lua_tostring(L, -2)];
            lua_pushnil(L);
            while (lua_next(L, -2) != 0) {
                const std::string key = lua_tostring(L, -2);
                if (lua_type(L, -1) == LUA_TNUMBER)
                    entry.numbers[key] = static_cast<int>(lua_tointeger(L, -1));
                if (key == "parts" && lua_type(L, -1) == LUA_TTABLE) {
                    lua_pushnil(L);
                    while (lua_next(L, -2) != 0) {
                        // Stack holds the part name at -2 and its range at -1; after the two
                        // pushes the name is at -4, and popping three leaves it for the next
                        // lua_next.
                        lua_rawgeti(L, -1, 1);
                        lua_rawgeti(L, -2, 2);
                        entry.parts[lua_tostring(L, -4)] = {static_cast<int>(lua_tointeger(L, -2)),
                                                            static_cast<int>(lua_tointeger(L, -1))};
                        lua_pop(L, 3);
                    }
                }
                if (key == "Animations" && lua_type(L, -1) == LUA_TTABLE) {
                    lua_pushnil(L);
                    while (lua_next(L, -2) != 0) {
                        // Reads items 1, 2, ... until the first nil: numbers are frames, strings
                        // are animations to play, other types are skipped without stopping; {0, 1,
                        // 2, "idle"} gives frames 0, 1, 2 and plays "idle".
                        auto& [frames, nested] = entry.animations[lua_tostring(L, -2)];
                        for (int i = 1;; ++i) {
                            lua_rawgeti(L, -1, i);
                            const int type = lua_type(L, -1);
                            if (type == LUA_TNUMBER)
                                frames.push_back(static_cast<int>(lua_tointeger(L, -1)));
                            else if (type == LUA_TSTRING)
                                nested.push_back(lua_tostring(L, -1));
                            lua_pop(L, 1);
                            if (type == LUA_TNIL)
                                break;
                        }
                        // Pops the animation's table, leaving its name as the key for lua_next.
                        lua_pop(L, 1);
                    }
                }
                // Pops the field's value; the field name stays for the next lua_next.
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
    }
    return result;
}

TEST(ContentMetadata, EntriesNameFilesOfTheirFolderAndFramesFitThePicture)
{
    const auto files = FilesWithSuffix({".cfg"});
    ASSERT_FALSE(files.empty());
    for (const auto& cfg : files) {
        // Every .cfg under the data folder must be a metadata file.
        ASSERT_EQ(cfg.filename(), "metadata.cfg");
        for (const auto& [name, entry] : RunMetadata(cfg)) {
            SCOPED_TRACE(cfg.parent_path().filename().string() + "/" + name);
            // A package scan binds metadata only to files of the same folder.
            const fs::path file = cfg.parent_path() / name;
            ASSERT_TRUE(fs::exists(file));
            if (entry.numbers.count("numFrames")) {
                const int frames = entry.numbers.at("numFrames");
                ASSERT_TRUE(entry.numbers.count("width") && entry.numbers.count("height"));
                const int fw = entry.numbers.at("width"), fh = entry.numbers.at("height");
                // gap_y is added only between rows; there is no gap between frames of a row.
                const int gap = entry.numbers.count("gap_y") ? entry.numbers.at("gap_y") : 0;
                auto surface = LoadPicture(file);
                ASSERT_TRUE(surface);
                ASSERT_GT(frames, 0);
                // The engine's layout: frames in reading order, wrapping rows.
                int x = 0, y = 0;
                for (int i = 0; i < frames; ++i) {
                    if (x > surface->w - fw) {
                        x = 0;
                        y += fh + gap;
                    }
                    EXPECT_LE(x + fw, surface->w);
                    EXPECT_LE(y + fh, surface->h);
                    x += fw;
                }
                EXPECT_EQ(x, surface->w) << "the last frame ends at the strip's edge";
            }
            // An animation shows frames of its own strip and plays only animations it has.
            const int strip = entry.numbers.count("numFrames") ? entry.numbers.at("numFrames") : 1;
            for (const auto& [animation, steps] : entry.animations) {
                // An animation must show at least one frame or play at least one other.
                EXPECT_FALSE(steps.first.empty() && steps.second.empty()) << animation;
                for (int frame : steps.first) {
                    EXPECT_GE(frame, 0) << animation;
                    EXPECT_LT(frame, strip) << animation;
                }
                for (const auto& other : steps.second)
                    EXPECT_TRUE(entry.animations.count(other)) << animation << " plays " << other;
            }
            for (const auto& [part, range] : entry.parts) {
                // Both numbers of a part must be at least 1.
                EXPECT_GE(range.first, 1) << part;
                EXPECT_GE(range.second, 1) << part;
            }
        }
    }
}

TEST(ContentFonts, EveryFontOpensAndRendersText)
{
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    const auto fonts = FilesWithSuffix({".ttf", ".otf"});
    ASSERT_FALSE(fonts.empty());
    for (const auto& path : fonts) {
        SCOPED_TRACE(path.filename().string());
        // Opened at 26 points; a font that fails reports TTF_GetError's reason.
        TTF_Font* font = TTF_OpenFont(path.c_str(), 26);
        ASSERT_NE(font, nullptr) << TTF_GetError();
        const SDL_Color ink = {59, 35, 20, 0};
        SDL_Surface* text = TTF_RenderText_Blended(font, "Wopple 0123456789!", ink);
        ASSERT_NE(text, nullptr) << TTF_GetError();
        // Eighteen characters must render wider than 60 pixels, so a rendering with next to no
        // width fails.
        EXPECT_GT(text->w, 60);
        SDL_FreeSurface(text);
        TTF_CloseFont(font);
    }
    TTF_Quit();
}

// Loops named in the recipes ("<name> loop=<seconds> = ...").
std::set<std::string> LoopNames()
{
    // A missing recipe file gives an empty set, which the test below reports rather than treating
    // every sound as a short effect.
    std::ifstream in(VELK_SOUND_RECIPES);
    std::set<std::string> loops;
    // Takes the first word when it ends in ".ogg" and is followed by whitespace and "loop=";
    // "rain.ogg loop=4 = ..." yields "rain.ogg". Only the bare file name is kept, matched against
    // sound file names without folders.
    const std::regex loop(R"(^(\S+\.ogg)\s+loop=)");
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, m, loop))
            loops.insert(m[1]);
    return loops;
}

class ContentSounds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // setenv with overwrite 0 keeps a driver already set in the environment; both calls ran at
        // static start-up, before SDL_Init reads them.
        ASSERT_TRUE(kHeadless);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
        // The device may open with a different rate, format or channel count than asked; lengths
        // below use what it actually opened.
        Mix_QuerySpec(&rate, &format, &channels);
    }
    void TearDown() override
    {
        Mix_CloseAudio();
        SDL_Quit();
    }
    double Seconds(const Mix_Chunk* chunk) const
    {
        // The low byte of an SDL audio format is its bits per sample. At 44100 Hz, 2 channels and
        // 16 bits a second is 176400 bytes, so a chunk of 88200 bytes lasts 0.5 s.
        const int bytesPerSample = (format & 0xFF) / 8;
        return static_cast<double>(chunk->alen) / (rate * channels * bytesPerSample);
    }
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
};

TEST_F(ContentSounds, EverySoundPlaysAndEffectsLastFrom50msTo3s)
{
    const auto loops = LoopNames();
    EXPECT_FALSE(loops.empty());
    const auto sounds = FilesWithSuffix({".ogg"});
    ASSERT_FALSE(sounds.empty());
    for (const auto& path : sounds) {
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        const double seconds = Seconds(chunk);
        // Loops must last over 3 s; every other sound between 0.05 and 3 s inclusive.
        if (loops.count(name)) {
            EXPECT_GT(seconds, 3.0) << "a loop that short would be heard repeating";
        } else {
            EXPECT_GE(seconds, 0.05);
            EXPECT_LE(seconds, 3.0);
        }
        // Loops are played with -1, repeating without end, as the game plays them.
        const int channel = Mix_PlayChannel(-1, chunk, loops.count(name) ? -1 : 0);
        ASSERT_NE(channel, -1) << Mix_GetError();
        EXPECT_TRUE(Mix_Playing(channel));
        // Halting before freeing keeps the mixer from reading a freed chunk.
        Mix_HaltChannel(channel);
        Mix_FreeChunk(chunk);
    }
}

TEST_F(ContentSounds, EveryMidiFileLoadsAndPlays)
{
    const auto pieces = FilesWithSuffix({".mid"});
    ASSERT_FALSE(pieces.empty());
    for (const auto& path : pieces) {
        SCOPED_TRACE(path.filename().string());
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        ASSERT_NE(music, nullptr) << Mix_GetError();
        // Mix_PlayMusic returns 0 on success.
        EXPECT_EQ(Mix_PlayMusic(music, 0), 0) << Mix_GetError();
        EXPECT_TRUE(Mix_PlayingMusic());
        Mix_HaltMusic();
        Mix_FreeMusic(music);
    }
}

// Every file of a PhysFS folder, recursively, as path -> bytes.
void ReadPackageFolder(const std::string& dir, std::map<std::string, std::string>& out)
{
    char** names = PHYSFS_enumerateFiles(dir.c_str());
    ASSERT_NE(names, nullptr);
    for (char** n = names; *n; ++n) {
        // The root is "", so its entries are joined without a leading slash, matching the relative
        // paths built from the folder.
        const std::string path = dir.empty() ? *n : dir + "/" + *n;
        PHYSFS_Stat stat;
        ASSERT_NE(PHYSFS_stat(path.c_str(), &stat), 0);
        if (stat.filetype == PHYSFS_FILETYPE_DIRECTORY) {
            ReadPackageFolder(path, out);
            continue;
        }
        PHYSFS_File* file = PHYSFS_openRead(path.c_str());
        ASSERT_NE(file, nullptr);
        // The buffer is sized from the file's length, and the read must fill all of it.
        std::string bytes(static_cast<size_t>(PHYSFS_fileLength(file)), '\0');
        EXPECT_EQ(PHYSFS_readBytes(file, bytes.data(), bytes.size()), static_cast<PHYSFS_sint64>(bytes.size()));
        PHYSFS_close(file);
        out[path] = std::move(bytes);
    }
    PHYSFS_freeList(names);
}

TEST(ContentPackage, HoldsTheDataFolderFileForFile)
{
    ASSERT_NE(PHYSFS_init(nullptr), 0);
    // Mounted at the archive's root and appended to the search path.
    ASSERT_NE(PHYSFS_mount(VELK_PACKAGE, nullptr, 0), 0) << PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
    std::map<std::string, std::string> packed;
    ReadPackageFolder("", packed);
    // All bytes are copied into the map first, so closing PhysFS here loses nothing.
    PHYSFS_deinit();

    std::map<std::string, std::string> folder;
    for (const auto& entry : fs::recursive_directory_iterator(kData))
        if (entry.is_regular_file())
            folder[fs::relative(entry.path(), kData).generic_string()] = ReadFile(entry.path());
    // Equal counts plus every folder path present means both hold exactly the same set of files.
    ASSERT_EQ(packed.size(), folder.size());
    for (const auto& [path, bytes] : folder) {
        ASSERT_TRUE(packed.count(path)) << path;
        // Comparing inside EXPECT_TRUE prints only the path on a mismatch, not the bytes.
        EXPECT_TRUE(packed[path] == bytes) << path;
    }
}

} // namespace

TEST(ContentMusic, TheLevelMusicHasThePartsTheRulesPlay)
{
    // The rules play "<level music> <part>"; a Classic round's level music is "Wopple Theme".
    const auto music = RunMetadata(kData / "music" / "metadata.cfg");
    ASSERT_TRUE(music.count("Wopple.mid"));
    const auto& parts = music.at("Wopple.mid").parts;
    for (const char* part : {"Intro", "Part 1", "Part 2", "Part 3", "Part 4", "Break", "Loop", "Ending"}) {
        const std::string name = std::string("Wopple Theme ") + part;
        ASSERT_TRUE(parts.count(name)) << name;
        // The part's second number must be positive.
        EXPECT_GT(parts.at(name).second, 0) << name;
    }
}

TEST(ContentMusic, TheMenuAndTheMapLoopTheirPart)
{
    const auto music = RunMetadata(kData / "music" / "metadata.cfg");
    ASSERT_TRUE(music.count("Wopple.mid"));
    const auto& parts = music.at("Wopple.mid").parts;
    ASSERT_TRUE(parts.count("Loop"));
    EXPECT_GT(parts.at("Loop").second, 0);
}

// The quest map: the islands' looks are laid over one another (the roll-over
// and selection outlines over the island), and nothing may reach under the
// level panel right of the 450 pixels of the chart.
TEST(ContentMap, IslandLooksMatchAndEverythingStaysOnTheChart)
{
    const fs::path map = kData / "images" / "map";
    // Top-left corners of islands 1 to 10, in order.
    const std::pair<int, int> islandAt[] = {{46, 107}, {227, 95}, {238, 198}, {28, 186}, {169, 256},
                                            {365, 291}, {162, 349}, {32, 301}, {6, 414}, {147, 474}};
    const auto size = [](const fs::path& path) {
        auto surface = LoadPicture(path);
        EXPECT_TRUE(surface) << path.filename() << ": " << IMG_GetError();
        return surface ? std::make_pair(surface->w, surface->h) : std::make_pair(0, 0);
    };
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE("island " + std::to_string(n));
        // The "_b" picture's size is the one every other look of the island must match.
        const auto [w, h] = size(map / ("island" + std::to_string(n) + "_b.png"));
        for (const char* look : {"bw", "g", "hl", "sl"})
            EXPECT_EQ(size(map / ("island" + std::to_string(n) + "_" + look + ".png")), std::make_pair(w, h)) << look;
        // The chart ends at x = 450 and the screen at y = 600.
        EXPECT_LE(islandAt[n - 1].first + w, 450);
        EXPECT_LE(islandAt[n - 1].second + h, 600);
        const auto plate = size(map / ("islandName" + std::to_string(n) + ".png"));
        for (const char* look : {"Unlocked", "Locked"})
            EXPECT_EQ(size(map / ("islandName" + std::to_string(n) + look + ".png")), plate) << look;
    }

    // Every route is listed with its place, from island 1 to island 10.
    std::ifstream in(VELK_MAP_PATHS);
    ASSERT_TRUE(in) << VELK_MAP_PATHS;
    std::set<std::string> routes;
    for (std::string line; std::getline(in, line);) {
        // Text after '#' is a comment; blank and comment-only lines are skipped, and every other
        // line must give a name then x and y.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string name;
        int x = -1, y = -1;
        if (!(words >> name))
            continue;
        ASSERT_TRUE(words >> x >> y) << line;
        SCOPED_TRACE(name);
        const auto [w, h] = size(map / name);
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(x + w, 450);
        EXPECT_LE(y + h, 600);
        routes.insert(name);
    }
    // Routes path1.png to path9.png must all be listed; others may be listed too.
    for (int n = 1; n <= 9; ++n)
        EXPECT_TRUE(routes.count("path" + std::to_string(n) + ".png")) << n;
}

// A blinking button swaps in its second frame: made as the disabled look it
// read as a grey, switched-off button every other half second. The options'
// switches show their current choice in that frame, so it must look chosen,
// not greyed, and the choice not made paler than it.
TEST(ContentButtons, BlinkAndChosenFramesAreLitNotGreyed)
{
    // The face's colourfulness across the middle row of a frame: max - min channel, averaged.
    const auto chroma = [](SDL_Surface* s, int frame, int frames) {
        // Frames are equal slices of the width; only the middle row and the middle half of the
        // frame's columns are sampled, away from its border.
        const int w = s->w / frames;
        const int y = s->h / 2;
        long sum = 0;
        int n = 0;
        SDL_LockSurface(s);
        for (int x = frame * w + w / 4; x < frame * w + 3 * w / 4; ++x) {
            const auto* p = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
            std::uint32_t raw = 0;
            // Copies the pixel's bytes into a 32-bit value that SDL_GetRGBA decodes by the
            // surface's format.
            std::memcpy(&raw, p, s->format->BytesPerPixel);
            Uint8 r = 0, g = 0, b = 0, a = 0;
            SDL_GetRGBA(raw, s->format, &r, &g, &b, &a);
            // Grey pixels score 0; (200, 120, 40) scores 200 - 40 = 160.
            sum += std::max({r, g, b}) - std::min({r, g, b});
            ++n;
        }
        SDL_UnlockSurface(s);
        // A frame with no sampled columns scores 0.0.
        return n ? double(sum) / n : 0.0;
    };
    for (const char* blinking : {"map/btn_play_map.png", "ui/start_frames.png"}) {
        SCOPED_TRACE(blinking);
        auto s = LoadPicture(kData / "images" / blinking);
        ASSERT_TRUE(s) << IMG_GetError();
        // The blink frame (1 of 4) must keep over 35% of the normal frame's colour; with the
        // normal frame at 40, the blink must exceed 14.
        EXPECT_GT(chroma(s.get(), 1, 4), 0.35 * chroma(s.get(), 0, 4)) << "the blink frame is greyed";
    }
    for (const char* choice : {"on_frames.png", "off_frames.png", "fullscreen_frames.png", "window_frames.png"}) {
        SCOPED_TRACE(choice);
        auto s = LoadPicture(kData / "images" / "ui" / choice);
        ASSERT_TRUE(s) << IMG_GetError();
        // The chosen frame must be over 1.5 times as colourful as frame 0; with frame 0 at 40, it
        // must exceed 60.
        EXPECT_GT(chroma(s.get(), 1, 4), 1.5 * chroma(s.get(), 0, 4)) << "the chosen frame does not stand out";
    }
}
