// The sound system on the dummy audio driver, with the game's real sounds and
// a clock the tests move by hand.

#include "engine/runtime/Sound.h"

#include "engine/core/Config.h"
#include "engine/runtime/ResourceExtensions.h"
#include "platform/audio/Audio.h"
#include "ResourceTestSupport.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <fstream>

using namespace restest;

namespace {

// Folder of the game's real sound files. PlaysEveryGameSound plays every .ogg found here, and
// SetUp copies four of them into each test's temporary folder.
const fs::path kSoundsDir = fs::path(VELK_GAME_DATA_DIR) / "sounds";

// Sounds the recipe file makes: a line that starts with a file name (continued
// lines start with blanks).
int CountSoundRecipes()
{
    // An unopened recipe file yields no lines and a count of 0, so the comparison in
    // PlaysEveryGameSound fails instead of passing unnoticed.
    std::ifstream recipes(VELK_SOUND_RECIPES);
    int count = 0;
    for (std::string line; std::getline(recipes, line);) {
        // The name is everything before the first blank or tab. A continued line gives an empty
        // name. A line with no blank gives npos, so substr keeps the whole line.
        const auto name = line.substr(0, line.find_first_of(" \t"));
        // Comment lines starting with '#', continuations and names not ending in ".ogg" are
        // skipped. ends_with is case-sensitive, so "x.OGG" is not counted.
        if (!name.empty() && name[0] != '#' && name.ends_with(".ogg"))
            ++count;
    }
    return count;
}

// The music player as the sound system sees it.
class FakeMusic : public MusicPlayerLink
{
public:
    // The optional flag lets a test see that the sound system deleted this object it was handed:
    // the destructor sets it, and StartsOnTheDeviceAndQuitsInOrder checks it after Sound::Quit.
    explicit FakeMusic(bool* deleted = nullptr) : m_Deleted(deleted) {}
    ~FakeMusic() override
    {
        if (m_Deleted)
            *m_Deleted = true;
    }
    // Counts each start-up by the sound system. Whether the player becomes active comes from
    // startable, so a test can make start-up fail.
    void Init() override
    {
        ++inits;
        active = startable;
    }
    bool IsActive() const override { return active; }
    // An inactive player reports 0 and ignores SetMasterVolume, so a level sent before Init or
    // after a failed start is dropped.
    int GetMasterVolume() override { return active ? volume : 0; }
    void SetMasterVolume(int level) override
    {
        if (active)
            volume = level;
    }

    // The fields are public so tests can preset startable and read back the recorded start count
    // and last master volume.
    bool startable = true;
    bool active = false;
    int inits = 0;
    int volume = 0;

private:
    bool* m_Deleted;
};

// Each test gets a temporary folder holding four real sounds, one broken file and per-sound
// metadata. It also gets a running sound system on the dummy driver and an audio clock that moves
// only when a test changes now.
class SoundTest : public ResourceFixture
{
protected:
    void SetUp() override
    {
        ResourceFixture::SetUp();
        // Memory figures are zeroed so the MEMUSAGE_SOUNDS checks count only the sounds loaded by
        // this test.
        ResetMemUsage();
        // The configuration exists before Sound::Init and is removed only after Sound::Quit in
        // TearDown, so Config.* assignments run by the tests reach the sound system throughout.
        config = std::make_unique<Config>(state);
        SetConfig(config.get());
        // Positions and endings follow this clock. For example, now += 500 moves a playing channel
        // by BytesIn(500) = 22050 frames × 4 = 88200 bytes.
        Audio::SetClock([this] { return now; });

        for (const char* name : {"click.ogg", "click2.ogg", "attention4.ogg", "Water_OceanLoop.ogg"})
            fs::copy_file(kSoundsDir / name, dir / name);
        // Starts with the Ogg marker but holds nothing that decodes. It is used for the load
        // failure in MissingAndBrokenSoundsAreLoggedAndSkipped.
        WriteFile(dir / "broken.ogg", "OggS but nothing that decodes");
        // The ocean loop is loaded as a stream. click2 allows two playbacks at once, which
        // BusyPlaybacksGiveZeroQuietly relies on. attention4 gets volume 50 and pan -30, as
        // checked in LoaderTakesSoundFilesAndTheirSettings.
        WriteFile(dir / "metadata.cfg", "Metadata {\n"
                                        "    [\"Water_OceanLoop.ogg\"] = { stream = true },\n"
                                        "    [\"click2.ogg\"] = { maxSamples = 2 },\n"
                                        "    [\"attention4.ogg\"] = { volume = 50, pan = -30 },\n"
                                        "}\n");
        // Sound::Play and Sound::GetSound look names up through this manager, so it must be
        // scanned before any test plays.
        UseSoundsFrom(dir);
        // true asks for sound. On the dummy driver this must succeed, or the assertion below ends
        // the test.
        Sound::Init(true);
        ASSERT_TRUE(Sound::IsActive());
        // SDL_mixer ends a channel on the device's real-time clock; held
        // still, its channels sound until halted, however slow the test runs.
        SDL_PauseAudio(1);
    }

    void TearDown() override
    {
        // The manager goes first so its loaded sounds are released before Sound::Quit. Then the
        // configuration, both global volumes (back to 100) and the clock are reset so nothing
        // carries over to the next test.
        manager.reset();
        Sound::Quit();
        SetConfig(nullptr);
        config.reset();
        Audio::SetConfig(Audio::CONFIG_GVOL_SAMPLE, 100);
        Audio::SetConfig(Audio::CONFIG_GVOL_STREAM, 100);
        Audio::SetClock(nullptr);
        ResourceFixture::TearDown();
    }

    void UseSoundsFrom(const fs::path& folder)
    {
        // The old manager is reset before the new one is made, so its sounds are released first
        // and lookups afterwards see only the new folder's files.
        manager.reset();
        manager = std::make_unique<ResourceManager>();
        manager->AddResourceLoader(std::make_unique<BASSSoundLoader>());
        manager->AddResourceScanner(std::make_unique<WindowsDirectoryResourceScanner>(folder.string(), true, true));
        manager->ScanAll();
    }

    // Device bytes of that many milliseconds: the device's own 44100 Hz,
    // 16-bit stereo.
    static std::uint64_t BytesIn(std::uint64_t ms) { return ms * 44100 / 1000 * 4; }

    std::unique_ptr<Config> config;
    std::unique_ptr<ResourceManager> manager;
    // Milliseconds handed to the audio layer by the clock installed in SetUp. Tests advance it by
    // hand.
    std::uint64_t now = 5000;
};

} // namespace

TEST_F(SoundTest, StartsOnTheDeviceAndQuitsInOrder)
{
    // Each start-up line must appear exactly once. A duplicate would mean the device was opened
    // twice.
    for (const char* line : {"Audio Device 0: No sound\n", "Audio Device 1: dummy\n",
                             "Audio initialized: device=1, freq=22050, flags=0\n", "BASS_INFO: maxrate: 44100\n",
                             "BASS_INFO: speakers: 2\n", "BASS_INFO: driver: dummy\n"})
        EXPECT_EQ(CountInLog(line), 1) << line;
    EXPECT_EQ(CountInLog("WARNING"), 0) << LogText();
    ASSERT_NE(Sound::GetConfigHelper(), nullptr);

    bool musicDeleted = false;
    // The sound system takes ownership of music. The test never deletes it, and musicDeleted
    // proves Sound::Quit did.
    auto* music = new FakeMusic(&musicDeleted);
    Sound::SetDirectMusic(music);
    // The music player is started exactly once and given a master volume.
    Sound::InitDirectMusic(true);
    EXPECT_EQ(music->inits, 1);
    EXPECT_EQ(music->volume, -1000);

    manager.reset();
    // Clearing the log leaves only Quit's own lines. These show the music player deleted before
    // the audio library is freed and the config helper deleted last.
    ClearLogCache();
    Sound::Quit();
    EXPECT_TRUE(musicDeleted);
    EXPECT_EQ(Sound::GetConfigHelper(), nullptr);
    EXPECT_EQ(LogText(), "Sound::Quit Active: 1\n"
                         "Sound::Quit SAFE_DELETE s_DirectMusic\n"
                         "Sound::BASS_Free\n"
                         "Sound::Quit SAFE_DELETE s_ConfigHelper\n"
                         "Sound::Quit Finished\n");
    // The helper left the configuration with its deletion.
    Run("Config.sfx_volume = 10");
    // With the helper gone, a config change no longer reaches the sample volume, which stays at
    // the 100 it had.
    EXPECT_EQ(Audio::GetConfig(Audio::CONFIG_GVOL_SAMPLE), 100u);
}

TEST_F(SoundTest, RefusedStartUpsLeaveTheProgramSilent)
{
    // Two ways start-up is refused: sound turned off by the caller, and an unknown SDL driver that
    // finds no device. Each must leave the system inactive and log its own line once.
    const struct
    {
        const char* driver;
        bool enableSound;
        const char* line;
    } cases[] = {
        {"dummy", false,
         "Audio was disabled via the command line or a startup script.  Cancelling audio initialization.\n"},
        {"no-such-driver", true, "No real audio devices were found.  All sounds are being disabled.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        // Quit first so Init starts from nothing. The rescan and cleared log make the counts below
        // see only this attempt.
        Sound::Quit();
        UseSoundsFrom(dir);
        ClearLogCache();
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        Sound::Init(c.enableSound);
        // The driver is set back to dummy right after Init, so the next case and later tests open
        // the dummy device again.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        EXPECT_FALSE(Sound::IsActive());
        EXPECT_EQ(CountInLog(c.line), 1) << LogText();

        auto* music = new FakeMusic();
        Sound::SetDirectMusic(music);
        Sound::InitDirectMusic(true);
        // An inactive system never starts the music player and logs why instead.
        EXPECT_EQ(music->inits, 0);
        EXPECT_EQ(CountInLog("Sound::InitDirectMusic Sound System Not Active\n"), 1);

        // Every entry point still answers. Play gives channel 0, Stop gives false, the music
        // volume is 0, the loader refuses files, GetSound fails its assertion, and the script's
        // IsPlaying gives false.
        EXPECT_EQ(Sound::Play("click.ogg"), 0u);
        EXPECT_FALSE(Sound::Stop("click.ogg"));
        EXPECT_EQ(Sound::GetMusicVolume(), 0u);
        // 101 would fail the volume assertion on a running system, as
        // VolumesFollowTheConfiguration shows. While inactive, the call returns quietly.
        EXPECT_NO_THROW(Sound::SetMusicVolume(101));
        ResourceInfo entry;
        entry.SetLocation("click.ogg");
        EXPECT_FALSE(BASSSoundLoader().CanLoad(entry));
        EXPECT_EQ(FailureOf([] { Sound::GetSound("click.ogg"); }),
                  "Assertion failed: (Sound::IsActive() == true)\n"
                  "Message: Sounds cannot be retrieved when the audio subsystem has been disabled.");
        EXPECT_EQ(Eval("IsPlaying('click.ogg')").GetBoolean(), false);
    }
}

TEST_F(SoundTest, PlaysEveryGameSound)
{
    UseSoundsFrom(kSoundsDir);
    // With the repeat range at 0, no Play is swallowed as a repeat of an earlier one.
    Run("Config.soundDoNotPlayAgainRange = 0");
    int played = 0;
    for (const auto& item : fs::directory_iterator(kSoundsDir)) {
        // The folder's metadata.cfg sits among the sounds.
        if (item.path().extension() != ".ogg")
            continue;
        const std::string name = item.path().filename().string();
        if (item.path().extension() != ".ogg")
            continue;  // the folder's metadata.cfg
        SCOPED_TRACE(name);
        // Files with "Loop" in the name are played looping so they still run a minute later. The
        // others have ended by then.
        const bool loop = name.find("Loop") != std::string::npos;
        const std::uint32_t channel = Sound::Play(name, loop);
        ASSERT_NE(channel, 0u) << LogText();
        Sound* sound = Sound::GetSound(name);
        EXPECT_EQ(sound->GetChannel(), channel);
        EXPECT_TRUE(sound->IsPlaying());
        // A loaded sample takes more memory than its compressed file on disk.
        EXPECT_GT(sound->CalcMemoryUsage(false), fs::file_size(item.path()));
        ++played;
    }
    // Every .ogg in the folder is checked against an entry in the recipe file, so a sound added
    // without a recipe, or the reverse, fails here.
    EXPECT_EQ(played, CountSoundRecipes()) << "one sound for each recipe";
    EXPECT_GT(GetMemUsage(MEMUSAGE_SOUNDS), 0);
    EXPECT_EQ(CountInLog("Couldn't"), 0) << LogText();

    // Loops go on; effects end with their length.
    now += 60000;
    // A minute later only the looping sound still plays. Stop ends it and reports that the sound
    // was known.
    EXPECT_TRUE(Sound::GetSound("Water_OceanLoop.ogg")->IsPlaying());
    EXPECT_FALSE(Sound::GetSound("click.ogg")->IsPlaying());
    EXPECT_TRUE(Sound::Stop("Water_OceanLoop.ogg"));
    EXPECT_FALSE(Sound::GetSound("Water_OceanLoop.ogg")->IsPlaying());

    manager.reset();
    // Freeing the manager releases every sound, bringing the sound memory figure back to 0.
    EXPECT_EQ(GetMemUsage(MEMUSAGE_SOUNDS), 0);
}

TEST_F(SoundTest, RepeatsWithinTheRangeStartNothing)
{
    const std::uint32_t first = Sound::Play("attention4.ogg");
    ASSERT_NE(first, 0u);
    // The default range is 1000. A second Play before the first playback has passed 1000 bytes
    // returns the first channel and starts nothing, so Mix_Playing stays 1.
    EXPECT_EQ(Sound::GetSound("attention4.ogg")->GetDoNotPlayAgainRange(), 1000.0f);
    EXPECT_EQ(Sound::Play("attention4.ogg"), first);
    EXPECT_EQ(Mix_Playing(-1), 1);

    // Past the first 1000 bytes a second playback overlaps the first.
    now += 20;
    // 20 ms is 20 × 44100 / 1000 = 882 frames × 4 bytes = 3528 bytes, past the 1000-byte range.
    // The next Play therefore opens a new channel while the first keeps playing.
    ASSERT_GT(BytesIn(20), 1000u);
    const std::uint32_t second = Sound::Play("attention4.ogg");
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(Audio::ChannelIsActive(first), Audio::ACTIVE_PLAYING);
    EXPECT_EQ(Mix_Playing(-1), 2);

    // A range of 0, read when the sound is made: every call plays.
    Run("Config.soundDoNotPlayAgainRange = 0");
    // click2 has not been loaded yet, so its range is read now, as 0. Both calls play, within its
    // limit of two.
    const std::uint32_t a = Sound::Play("click2.ogg");
    const std::uint32_t b = Sound::Play("click2.ogg");
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
}

TEST_F(SoundTest, BusyPlaybacksGiveZeroQuietly)
{
    // click2's maxSamples of 2 allows two overlapping playbacks. The third gets 0 without a
    // "Couldn't" warning, since being busy is not an error.
    Run("Config.soundDoNotPlayAgainRange = 0");
    EXPECT_NE(Sound::Play("click2.ogg"), 0u);
    EXPECT_NE(Sound::Play("click2.ogg"), 0u);
    ClearLogCache();
    EXPECT_EQ(Sound::Play("click2.ogg"), 0u);
    EXPECT_EQ(CountInLog("Couldn't"), 0) << LogText();
    // Once one has ended there is room again.
    now += 3000;
    // 3000 ms later at least one of the two has ended, freeing a slot.
    EXPECT_NE(Sound::Play("click2.ogg"), 0u);
}

TEST_F(SoundTest, AVolumeOfZeroStartsNothing)
{
    Run("Config.sfx_volume = 0");
    Run("Config.music_volume = 0");
    // With a volume of 0, Play returns 0 and nothing starts, for the sample and the stream alike.
    EXPECT_EQ(Sound::Play("click.ogg"), 0u);
    EXPECT_EQ(Sound::Play("Water_OceanLoop.ogg", true), 0u);
    EXPECT_EQ(Mix_Playing(-1), 0);
    // Turning the volume up later does not bring them.
    Run("Config.sfx_volume = 75");
    Run("Config.music_volume = 40");
    // Raising the volumes afterwards changes only the global levels. It does not start the skipped
    // playbacks, though a new Play works.
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_FALSE(Sound::GetSound("click.ogg")->IsPlaying());
    EXPECT_NE(Sound::Play("click.ogg"), 0u);
    EXPECT_EQ(Audio::GetConfig(Audio::CONFIG_GVOL_SAMPLE), 75u);
    EXPECT_EQ(Audio::GetConfig(Audio::CONFIG_GVOL_STREAM), 40u);
}

TEST_F(SoundTest, StreamsPlayOnceWithoutRewindingWhilePlaying)
{
    Sound* ocean = Sound::GetSound("Water_OceanLoop.ogg");
    // The stream setting in metadata.cfg gives a stream handle and no sample handle. Its memory
    // figure is the stream's length in bytes and is all the sound memory in use.
    ASSERT_NE(ocean->GetStreamHandle(), 0u);
    EXPECT_EQ(ocean->GetSampleHandle(), 0u);
    const std::uint32_t stream = ocean->GetStreamHandle();
    EXPECT_EQ(ocean->CalcMemoryUsage(false), Audio::ChannelGetLength(stream));
    EXPECT_EQ(GetMemUsage(MEMUSAGE_SOUNDS), static_cast<std::int32_t>(ocean->CalcMemoryUsage(false)));

    // A stream's Play returns 1, not a mixer channel. A second Play while it runs keeps its place:
    // 500 ms in, the position is BytesIn(500) = 88200 bytes.
    EXPECT_EQ(Sound::Play("Water_OceanLoop.ogg", true), 1u);
    now += 500;
    EXPECT_EQ(Sound::Play("Water_OceanLoop.ogg"), 1u);
    EXPECT_EQ(Audio::ChannelGetPosition(stream), BytesIn(500));
    EXPECT_EQ(Mix_Playing(-1), 1);
    // Streams keep no channel, so they never count as playing.
    EXPECT_FALSE(ocean->IsPlaying());
    EXPECT_EQ(Eval("IsPlaying('Water_OceanLoop.ogg')").GetBoolean(), false);

    // Once stopped it starts again from the beginning.
    EXPECT_TRUE(Sound::Stop("Water_OceanLoop.ogg"));
    // After Stop, Play rewinds to byte 0 even though the clock moved on 100 ms.
    now += 100;
    EXPECT_EQ(Sound::Play("Water_OceanLoop.ogg"), 1u);
    EXPECT_EQ(Audio::ChannelGetPosition(stream), 0u);
    EXPECT_EQ(Audio::ChannelIsActive(stream), Audio::ACTIVE_PLAYING);
}

TEST_F(SoundTest, VolumesFollowTheConfiguration)
{
    auto* music = new FakeMusic();
    Sound::SetDirectMusic(music);
    Sound::InitDirectMusic(true);

    // Start-up hands the saved settings over through the observers.
    Run("Config_Data.sfx_volume = 75; Config_Data.music_volume = 40");
    // Config_Data holds the saved values. ApplyMetadata sends them through the same observers as a
    // live Config assignment.
    config->ApplyMetadata();
    EXPECT_EQ(Audio::GetConfig(Audio::CONFIG_GVOL_SAMPLE), 75u);
    EXPECT_EQ(Sound::GetMusicVolume(), 40u);
    // The player's level is music volume × 22 − 2000, so 40 gives −1120. Below, 100 gives 200, 50
    // gives −900 and 1 gives −1978. 33.9 is cut to 33, giving −1274. 0 maps to −20000 rather than
    // −2000.
    EXPECT_EQ(music->volume, 40 * 22 - 2000);

    const std::pair<const char*, int> levels[] = {{"100", 200}, {"50", -900}, {"1", -1978}, {"0", -20000},
                                                  {"33.9", 33 * 22 - 2000}};
    for (const auto& [value, level] : levels) {
        Run(std::string("Config.music_volume = ") + value);
        EXPECT_EQ(music->volume, level) << value;
    }
    Run("Config.sfx_volume = 30");
    EXPECT_EQ(Audio::GetConfig(Audio::CONFIG_GVOL_SAMPLE), 30u);
    // Changing the effects volume leaves the music volume at the 33 set last.
    EXPECT_EQ(Sound::GetMusicVolume(), 33u);

    // A settings file is the player's: values out of range are brought in, others ignored.
    ClearLogCache();
    // Values beyond 0–100 are clamped with a warning. A non-number falls to 0 with its own
    // warning. Exactly these three lines are logged.
    Run("Config.sfx_volume = 250");
    EXPECT_EQ(Audio::GetConfig(Audio::CONFIG_GVOL_SAMPLE), 100u);
    Run("Config.music_volume = -4");
    EXPECT_EQ(Sound::GetMusicVolume(), 0u);
    Run("Config.music_volume = 'loud'");
    EXPECT_EQ(Sound::GetMusicVolume(), 0u);
    EXPECT_EQ(LogText(), "WARNING: The setting sfx_volume = 250 is outside 0 to 100; using 100.\n"
                         "WARNING: The setting music_volume = -4 is outside 0 to 100; using 0.\n"
                         "WARNING: The setting music_volume = \"loud\" is not a number from 0 to 100; using 0.\n");

    // Called directly instead of through the settings, a volume over 100 fails the assertion.
    EXPECT_EQ(FailureOf([] { Sound::SetMusicVolume(101); }), "Assertion failed: (volume <= 100)");
    EXPECT_EQ(FailureOf([] { Sound::SetSFXVolume(101); }), "Assertion failed: (volume <= 100)");
}

TEST_F(SoundTest, PauseHoldsEffectsAndMutesMusicUntilResume)
{
    auto* music = new FakeMusic();
    Sound::SetDirectMusic(music);
    Sound::InitDirectMusic(true);
    // Music volume 50 maps to 50 × 22 − 2000 = −900.
    Run("Config.music_volume = 50");
    ASSERT_EQ(music->volume, -900);

    const std::uint32_t channel = Sound::Play("attention4.ogg");
    now += 100;
    // Pause sets the player to −20000 and freezes the effect. Ten seconds later its position is
    // still BytesIn(100) = 17640, and it still counts as playing.
    Sound::Pause();
    EXPECT_TRUE(Sound::IsPaused());
    EXPECT_EQ(music->volume, -20000);
    now += 10000;
    EXPECT_TRUE(Sound::GetSound("attention4.ogg")->IsPlaying());
    EXPECT_EQ(Audio::ChannelGetPosition(channel), BytesIn(100));
    EXPECT_EQ(Mix_Paused(-1), 1);

    // A change while paused keeps the music quiet and is what comes back.
    Run("Config.music_volume = 100");
    EXPECT_EQ(music->volume, -20000);
    // A second Pause does not change what Resume restores. Resume brings back 200 from the volume
    // of 100 set while paused, and unpauses the mixer.
    Sound::Pause();
    Sound::Resume();
    EXPECT_FALSE(Sound::IsPaused());
    EXPECT_EQ(music->volume, 200);
    EXPECT_EQ(Mix_Paused(-1), 0);
    now += 100;
    // Only the 100 ms after Resume move the channel, so its position is BytesIn(100 + 100).
    EXPECT_EQ(Audio::ChannelGetPosition(channel), BytesIn(200));

    // Resuming without a pause sets the level from the music volume.
    music->volume = 0;
    // Resume with nothing paused still reapplies the level from the current music volume.
    Sound::Resume();
    EXPECT_EQ(music->volume, 200);
}

TEST_F(SoundTest, MissingAndBrokenSoundsAreLoggedAndSkipped)
{
    // A missing name and an undecodable file each give 0 and a warning. Playing nosuch.ogg through
    // Play and through the script logs the same warning twice.
    EXPECT_EQ(Sound::Play("nosuch.ogg"), 0u);
    EXPECT_EQ(Sound::Play("broken.ogg"), 0u);
    EXPECT_FALSE(Sound::Stop("nosuch.ogg"));
    Run("PlaySound('nosuch.ogg')");
    EXPECT_EQ(Eval("IsPlaying('broken.ogg')").GetBoolean(), false);
    EXPECT_EQ(CountInLog("WARNING: Couldn't play sound \"nosuch.ogg\": Could not find resource info with name = "
                         "nosuch.ogg\n"),
              2)
        << LogText();
    EXPECT_EQ(CountInLog("WARNING: Couldn't stop sound \"nosuch.ogg\": "), 1);
    EXPECT_EQ(CountInLog("WARNING: Couldn't play sound \"broken.ogg\": Couldn't load sample \"broken.ogg\", "
                         "BASS_ERROR_FILEFORM, \"The file's format is not recognised/supported.\"\n"),
              1)
        << LogText();
    // The rest still plays.
    EXPECT_NE(Sound::Play("click.ogg"), 0u);

    // The loader's own failures.
    const std::string bytes = ReadFile(dir / "click.ogg");
    // The loader is called directly, without the manager. Each case must fail with its exact
    // message and attach no resource. A WAVE header with no data fails as a stream, and a limit of
    // 0 playbacks fails as a sample.
    const struct
    {
        const char* metadata;
        const char* location;
        const char* failure;
    } cases[] = {
        {"{stream = true}", "x/broken.wav",
         "Couldn't load stream \"broken.wav\", BASS_ERROR_FILEFORM, \"The file's format is not recognised/supported.\""},
        {"{maxSamples = 0}", "x/few.ogg",
         "Couldn't load sample \"few.ogg\", BASS_ERROR_ILLPARAM, \"max and/or length is invalid. The length must be "
         "specified when loading from memory.\""},
    };
    for (const auto& c : cases) {
        ResourceInfo entry;
        entry.SetLocation(c.location);
        // Names containing "broken" get a bare RIFF/WAVE header. Others get the real click.ogg
        // bytes.
        entry.SetReader(new FakeCoreHost::MemoryReader(std::string(c.location).find("broken") != std::string::npos
                                                           ? "RIFF....WAVE"
                                                           : bytes));
        entry.SetMetadata(Eval(c.metadata));
        BASSSoundLoader loader;
        EXPECT_EQ(FailureOf([&] { loader.LoadResource(entry.GetReader(), entry); }), c.failure);
        EXPECT_EQ(entry.GetResource(), nullptr);
    }
    // Only click.ogg still holds memory. The failed loads added none.
    EXPECT_EQ(GetMemUsage(MEMUSAGE_SOUNDS), static_cast<std::int32_t>(Sound::GetSound("click.ogg")->CalcMemoryUsage(false)));
}

TEST_F(SoundTest, LoaderTakesSoundFilesAndTheirSettings)
{
    BASSSoundLoader loader;
    EXPECT_EQ(loader.GetDescription(), "BASS sound file loader");
    // CanLoad decides by the name alone. Lowercase .ogg, .mp3 and .wav with something before the
    // dot pass. Uppercase, other types, bare names and the empty name fail.
    const std::pair<const char*, bool> cases[] = {
        {"/data/click.ogg", true}, {"a.mp3", true},   {"a.wav", true},   {".wav", false},
        {"a.OGG", false},          {"a.flac", false}, {"ogg", false},    {"", false},
    };
    for (const auto& [location, accepted] : cases) {
        ResourceInfo entry;
        entry.SetLocation(location);
        EXPECT_EQ(loader.CanLoad(entry), accepted) << location;
    }

    Sound* sound = Sound::GetSound("attention4.ogg");
    // The name and the volume and pan from metadata.cfg reach the loaded sound, and the manager
    // files it as a sound resource.
    EXPECT_EQ(sound->GetName(), "attention4.ogg");
    EXPECT_EQ(sound->GetVolume(), 50);
    EXPECT_EQ(sound->GetPan(), -30);
    ResourceInfo* info = manager->FindInfo("attention4.ogg");
    EXPECT_EQ(info->GetType(), RESOURCE_SOUND);

    // The sample's own volume reaches the channel it plays on.
    const std::uint32_t channel = Sound::Play("attention4.ogg");
    ASSERT_NE(channel, 0u);
    // Only one mixer channel is playing, so the last one found is it.
    int mixer = -1;
    for (int m = 0; m < Mix_AllocateChannels(-1); ++m)
        if (Mix_Playing(m))
            mixer = m;
    ASSERT_GE(mixer, 0);
    // Volume 50 of 100 is scaled to the mixer's 128 with rounding: (50 × 128 + 50) / 100 = 64.
    EXPECT_EQ(Mix_Volume(mixer, -1), (50 * MIX_MAX_VOLUME + 50) / 100);
    // Changing the sound's volume also reaches a channel that is already playing.
    sound->SetVolume(100);
    EXPECT_EQ(Mix_Volume(mixer, -1), MIX_MAX_VOLUME);
}

TEST_F(SoundTest, ScriptFunctionsPlayAndAsk)
{
    Run("PlaySound('attention4.ogg')");
    EXPECT_EQ(Eval("IsPlaying('attention4.ogg', true)").GetBoolean(), true);
    EXPECT_EQ(Eval("IsPlaying('click2.ogg')").GetBoolean(), false);
    // A non-string name makes IsPlaying return no values at all, not false.
    EXPECT_EQ(Eval("select('#', IsPlaying(5))").GetInteger(), 0);
    // A number, no argument and an empty string play nothing. The log holds just the one ":FIRST
    // PLAY" line.
    Run("PlaySound(5); PlaySound(); PlaySound('')");
    EXPECT_EQ(CountInLog(":FIRST PLAY"), 1);

    // Only a boolean asks for a loop.
    Run("PlaySound('click2.ogg', 'yes'); PlaySound('click.ogg', true)");
    // Only click.ogg, given a real boolean, loops and still plays a minute later. 'yes' played
    // click2 once.
    now += 60000;
    EXPECT_EQ(Eval("IsPlaying('click2.ogg')").GetBoolean(), false);
    EXPECT_EQ(Eval("IsPlaying('click.ogg')").GetBoolean(), true);
}

TEST_F(SoundTest, StoppingChannelsAndSounds)
{
    Run("Config.soundDoNotPlayAgainRange = 0");
    const std::uint32_t spinA = Sound::Play("click.ogg", true);
    const std::uint32_t spinB = Sound::Play("click.ogg", true);
    // StopChannel stops just that channel and leaves the other playback of the same sound running.
    // Channel 0 is ignored.
    Sound::StopChannel(spinA);
    EXPECT_EQ(Audio::ChannelIsActive(spinA), Audio::ACTIVE_STOPPED);
    EXPECT_EQ(Audio::ChannelIsActive(spinB), Audio::ACTIVE_PLAYING);
    EXPECT_NO_THROW(Sound::StopChannel(0));
    // A channel that ended and was given to another playback is gone: ignored.
    EXPECT_NE(Sound::Play("click.ogg"), 0u);
    // After another Play, the stale spinA id is accepted without touching whatever now plays.
    EXPECT_NO_THROW(Sound::StopChannel(spinA));

    // Stopping the sound stops all its playbacks.
    EXPECT_TRUE(Sound::Stop("click.ogg"));
    // Stopping by name ends every remaining playback of click.ogg.
    EXPECT_EQ(Mix_Playing(-1), 0);

    // A sound never played is not decoded only to be stopped or asked about.
    EXPECT_TRUE(Sound::Stop("attention4.ogg"));
    EXPECT_EQ(Eval("IsPlaying('attention4.ogg')").GetBoolean(), false);
    // Stop and IsPlaying on a never-played sound leave it unloaded and warn nothing.
    EXPECT_EQ(manager->FindInfo("attention4.ogg")->GetResource(), nullptr);
    EXPECT_EQ(CountInLog("WARNING"), 0) << LogText();
}

TEST_F(SoundTest, QuittingAfterSDLIsDownIsSafe)
{
    EXPECT_NE(Sound::Play("click.ogg"), 0u);
    // SDL is shut down under the running sound system. Quit and the later freeing of sounds must
    // not fail, and memory still returns to 0.
    SDL_Quit();
    Sound::Quit();
    // Sounds freed after the device went are let go quietly.
    manager.reset();
    EXPECT_EQ(GetMemUsage(MEMUSAGE_SOUNDS), 0);
}

TEST(SoundErrorTexts, NameAndDescribeEveryCode)
{
    // Each known code maps to a name and a description, and −1 has its own entry. Other codes fall
    // back to the two generic texts checked in the loop below.
    EXPECT_STREQ(GetBASSErrorName(18), "BASS_ERROR_NOCHAN");
    EXPECT_STREQ(GetBASSErrorDescription(37), "Sample functions are not available when using the \"no sound\" device.");
    EXPECT_STREQ(GetBASSErrorName(-1), "BASS_ERROR_UNKNOWN");
    EXPECT_STREQ(GetBASSErrorDescription(-1), "Some other mystery problem!");
    const std::string noHardware = GetBASSErrorDescription(29);
    // One description keeps a trailing blank as it is.
    EXPECT_EQ(noHardware.back(), ' ');
    for (int code : {10, 99, -2}) {
        EXPECT_STREQ(GetBASSErrorName(code), "UNKNOWN_ERROR");
        EXPECT_STREQ(GetBASSErrorDescription(code), "UNKNOWN ERROR!");
    }
}
