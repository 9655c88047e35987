// The music player on a recording output, with the main loop's time passed in
// by hand; and once on SDL_mixer itself.

#include "engine/runtime/DirectMusic.h"

#include "engine/core/Config.h"
#include "engine/runtime/Sound.h"
#include "platform/audio/Audio.h"
#include "engine/runtime/MusicSegment.h"
#include "engine/runtime/ResourceExtensions.h"
#include "ResourceTestSupport.h"
#include "../../platform/music/MidiBytes.h"

#include <atomic>
#include <cstdlib>
#include <SDL.h>
#include <SDL_mixer.h>

using namespace restest;

namespace {

// What the player asked of its output.
struct OutputRecord
{
    // IsOpen reports this value, so false stands for having no audio device.
    bool open = true;
    // The default status counts as success, since Start asserts that the player becomes active
    // with it.
    MusicStatus prepare;
    // Each MIDI byte string handed to Play, in order. ParsedPlay reads them back.
    std::vector<std::string> plays;
    int halts = 0;
    // Stays -1 until SetVolume is called, so -1 shows the output was never given a level.
    int level = -1;
    int reverb = -1;  // not given
};

// Keeps only a reference to the record, so the record must outlive the output. The fixture resets
// music before its own members go.
class RecordingOutput : public MusicOutput
{
public:
    explicit RecordingOutput(OutputRecord& record) : m_Record(record) {}
    bool IsOpen() const override { return m_Record.open; }
    void SetReverb(bool on) override { m_Record.reverb = on ? 1 : 0; }
    MusicStatus Prepare() override { return m_Record.prepare; }
    MusicStatus Play(const std::string& midi) override
    {
        m_Record.plays.push_back(midi);
        return MusicStatus();
    }
    void Halt() override { ++m_Record.halts; }
    void SetVolume(int level) override { m_Record.level = level; }

private:
    OutputRecord& m_Record;
};

MidiFile ParsedPlay(const std::string& bytes)
{
    MidiFile file;
    std::string error;
    // A failed parse is reported but still returns the partly filled file.
    EXPECT_TRUE(file.Parse(bytes.data(), bytes.size(), error)) << error;
    return file;
}

// "Song.mid" (see MidiBytes.h) with parts in its folder's metadata: "Intro"
// differs from the marker of that name, "Bad" names no measures.
class DirectMusicTest : public ResourceFixture
{
protected:
    void SetUp() override
    {
        ResourceFixture::SetUp();
        // Broken.mid holds only the header tag, so loading it fails. Table.lua is a resource that
        // is not music.
        WriteFile(dir / "music" / "Song.mid", miditest::Song());
        WriteFile(dir / "music" / "Broken.mid", "MThd");
        WriteFile(dir / "music" / "metadata.cfg",
                  "Metadata { [\"Song.mid\"] = { parts = { Intro = { 1, 3 }, Bad = { 0, 2 }, Odd = \"x\" } } }");
        WriteFile(dir / "Table.lua", "return {}");
        manager = std::make_unique<ResourceManager>();
        manager->AddResourceLoader(std::make_unique<DirectMusicLoader>());
        // Clears the log so that each test's log checks see only its own lines.
        ClearLogCache();
    }

    void TearDown() override
    {
        // The player goes before Sound::Quit and the manager. The config is detached from the
        // global before it is destroyed.
        music.reset();
        Sound::Quit();
        manager.reset();
        if (config) {
            SetConfig(nullptr);
            config.reset();
        }
        ResourceFixture::TearDown();
    }

    void Scan(const fs::path& folder)
    {
        manager->AddResourceScanner(std::make_unique<WindowsDirectoryResourceScanner>(folder.string(), true, true));
        manager->ScanAll();
    }

    // Music started on the recording output, the catalogue scanned.
    void Start(const fs::path& folder)
    {
        // Init must succeed before the scan, so that the music loader can take the MIDI files. The
        // log is cleared afterwards so tests start with an empty one.
        music = std::make_unique<DirectMusic>(std::make_unique<RecordingOutput>(output));
        music->Init();
        ASSERT_TRUE(DirectMusic::IsMusicActive()) << LogText();
        Scan(folder);
        ClearLogCache();
    }

    MusicPerformance& Performance() { return music->GetMusicManager()->GetPerformance(); }

    OutputRecord output;
    std::unique_ptr<ResourceManager> manager;
    std::unique_ptr<Config> config;
    std::unique_ptr<DirectMusic> music;
};

} // namespace

TEST_F(DirectMusicTest, APartPlaysOnceForItsLengthAndCanThenStartAgain)
{
    Start(dir);
    // Update takes the current time in ms. The Loop part spans ticks 384 to 1152, which is 768
    // ticks or 3 s, so a start at 1000 ends at 4000.
    music->Update(1000);
    music->PlayMidi("Song.mid", "Loop", false);
    ASSERT_EQ(output.plays.size(), 1u);
    const MidiFile played = ParsedPlay(output.plays[0]);
    EXPECT_EQ(played.GetEndTick(), 768u);
    // Two measures at half a second a quarter, one at a quarter of a second.
    EXPECT_EQ(played.TickToMicroseconds(768), 3'000'000u);
    EXPECT_NE(LogText().find("DirectMusic::PlayMidi Song.mid Loop last=\n"), std::string::npos) << LogText();

    // At 3999 ms the part is still playing, so the same request is ignored.
    music->Update(3999);
    music->PlayMidi("Song.mid", "Loop", false);
    EXPECT_EQ(output.plays.size(), 1u) << "the part still plays";
    // At 4000 ms the part is over. The current part name stays "Loop", and asking for it again
    // starts a new play.
    music->Update(4000);
    EXPECT_FALSE(Performance().IsPlaying());
    EXPECT_EQ(music->GetCurrentPart(), "Loop");
    music->PlayMidi("Song.mid", "Loop", false);
    EXPECT_EQ(output.plays.size(), 2u) << "over, so it starts again";
}

TEST_F(DirectMusicTest, ALoopRepeatsWithoutEndAndTakesANewTempoAtTheEndOfAPass)
{
    Start(dir);
    music->Update(0);
    // The looped file repeats the part for a minute: 20 passes of 768 ticks each.
    music->LoopMidi("Song.mid", "Loop");
    ASSERT_EQ(output.plays.size(), 1u);
    // Three seconds a pass: twenty of them make up the first minute.
    EXPECT_EQ(ParsedPlay(output.plays[0]).GetEndTick(), 20u * 768u);
    EXPECT_EQ(Performance().GetPassMicroseconds(), 3'000'000u);

    // The tempo is global. It waits until the running pass ends at 3000 ms, then a new file is
    // played.
    MusicManager::SetMasterTempo(2.0f);
    music->Update(2999);
    EXPECT_EQ(output.plays.size(), 1u) << "the tempo waits for the end of the pass";
    music->Update(3010);
    ASSERT_EQ(output.plays.size(), 2u);
    // The tempo event 0x03D090 is 250000 µs a quarter, half the earlier rate, so a pass takes 1.5
    // s.
    EXPECT_EQ(miditest::Listing(ParsedPlay(output.plays[1]))[0], "0 ff51 03d090");
    EXPECT_EQ(Performance().GetPassMicroseconds(), 1'500'000u);

    // Forty passes later the file is used up and starts again, still looping.
    music->Update(3010 + 40 * 1500 - 1);
    EXPECT_EQ(output.plays.size(), 2u);
    music->Update(3010 + 40 * 1500);
    EXPECT_EQ(output.plays.size(), 3u);
    EXPECT_TRUE(Performance().IsLooping());
    EXPECT_EQ(output.halts, 0);

    ClearLogCache();
    // A tempo of 0 is rejected and logged, and the earlier 2.0 is kept.
    MusicManager::SetMasterTempo(0.0f);
    EXPECT_EQ(LogText(), "pPerf->SetGlobalParam GUID_PerfMasterTempo 0.000000 Failed\n>>>>>>MUSIC_E_INVALIDARG\n"
                         ">>>>>>A value is out of range.\n");
    EXPECT_EQ(Performance().GetMasterTempo(), 2.0f);
}

TEST_F(DirectMusicTest, TheSamePartPlaysOnAnotherPartRestartsAnEmptyNameStops)
{
    Start(dir);
    music->LoopMidi("Song.mid", "Loop");
    // Asking for the part that is already looping plays nothing new and leaves the loop flag set.
    music->PlayMidi("Song.mid", "Loop", false);
    EXPECT_EQ(output.plays.size(), 1u);
    EXPECT_TRUE(music->GetLoop()) << "undisturbed";

    // A different part halts the current one. End runs from tick 1152 to the file's end at 1536.
    music->PlayMidi("Song.mid", "End", false);
    EXPECT_EQ(output.halts, 1);
    ASSERT_EQ(output.plays.size(), 2u);
    EXPECT_EQ(ParsedPlay(output.plays[1]).GetEndTick(), 384u);
    EXPECT_EQ(music->GetCurrentPart(), "End");

    // An empty name halts and clears the current piece without playing anything.
    music->PlayMidi("", "", false);
    EXPECT_EQ(output.halts, 2);
    EXPECT_EQ(music->GetCurrentPiece(), "");
    EXPECT_EQ(output.plays.size(), 2u);

    music->LoopMidi("Song.mid", "Intro");
    // StopMidi with an empty name also halts and clears the loop flag.
    music->StopMidi("");
    EXPECT_EQ(output.halts, 3);
    EXPECT_FALSE(Performance().IsPlaying());
    EXPECT_EQ(music->GetCurrentPiece(), "");
    EXPECT_FALSE(music->GetLoop());
}

TEST_F(DirectMusicTest, PartsComeFromTheMetadataAndElseFromTheMarkers)
{
    Start(dir);
    MusicSegment* song = MusicSegment::GetSegment("Song.mid");
    ASSERT_NE(song, nullptr);
    const struct
    {
        const char* part;
        bool found;
        uint32_t start;
        uint32_t end;
    } cases[] = {
        {"Intro", true, 0, 1152},  // metadata: measures 1 to 3
        {"Loop", true, 384, 1152}, // marker
        {"End", true, 1152, 1536}, // marker, up to the end of the file
        {"Bad", false, 0, 0},      // no measure 0
        {"Odd", false, 0, 0},      // no measures at all
        {"Outro", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        uint32_t start = 0;
        uint32_t end = 0;
        EXPECT_EQ(song->GetPart(c.part, start, end), c.found);
        if (c.found) {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(end, c.end);
        }
    }
}

TEST_F(DirectMusicTest, UnknownPartsAndFilesAreLoggedAndPlayNothing)
{
    Start(dir);
    const struct
    {
        const char* file;
        const char* part;
        std::string log;
    } cases[] = {
        {"Song.mid", "Wopple Theme Intro",
         "DirectMusic::PlayMidi Song.mid Wopple Theme Intro last=\nDirectMusic::PlayMidi Song.mid has no part Wopple "
         "Theme Intro\n"},
        {"Missing.mid", "Loop",
         "DirectMusic::PlayMidi Missing.mid Loop last=\nDirectMusic::PlayMidi Couldn't get music Missing.mid\n"
         ">>>>>>Could not find resource info with name = Missing.mid\n"},
        {"Broken.mid", "Loop",
         "DirectMusic::PlayMidi Broken.mid Loop last=\nMusicManager: GetObject Broken.mid Failed\n"
         ">>>>>>MUSIC_E_BADFILE\n>>>>>>The data is not a standard MIDI file that can be played. (not a standard "
         "MIDI file)\nDirectMusic::PlayMidi Couldn't get music Broken.mid\n>>>>>>Couldn't load music \"Broken.mid\", "
         "MUSIC_E_BADFILE, \"The data is not a standard MIDI file that can be played. (not a standard MIDI "
         "file)\"\n"},
        {"Table.lua", "Loop",
         "DirectMusic::PlayMidi Table.lua Loop last=\nDirectMusic::PlayMidi Couldn't get music Table.lua\n"
         ">>>>>>Assertion failed: (dynamic_cast<MusicSegment *>(data) != 0)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ClearLogCache();
        music->PlayMidi(c.file, c.part, true);
        EXPECT_EQ(LogText(), c.log);
        // Stopping after each case keeps one case's state out of the next one's log.
        music->StopMidi("");
    }
    EXPECT_TRUE(output.plays.empty());

    ClearLogCache();
    music->StopMidi("Missing.mid");
    // StopMidi with an unknown name logs the lookup failure and halts nothing.
    EXPECT_EQ(LogText(), "DirectMusic::StopMidi Couldn't get music Missing.mid\n"
                         ">>>>>>Could not find resource info with name = Missing.mid\n");
}

TEST_F(DirectMusicTest, TheMusicVolumeSettingReachesTheMusicThroughTheSoundSystem)
{
    config = std::make_unique<Config>(state);
    SetConfig(config.get());
    Sound::Init(true);
    ASSERT_TRUE(Sound::IsActive());
    // The player is handed to Sound with new and never deleted here. Sound::Quit lets it go.
    auto* player = new DirectMusic(std::make_unique<RecordingOutput>(output));
    Sound::SetDirectMusic(player);
    Sound::InitDirectMusic(true);
    ASSERT_TRUE(player->IsActive());
    // Until the settings are applied, the start-up level.
    EXPECT_EQ(player->GetMasterVolume(), -1000);
    EXPECT_EQ(output.level, 32);
    Run("Config_Data.music_volume = 40");
    // A Config_Data value takes effect only once the metadata is applied. In the table below,
    // assignments to Config take effect at once.
    config->ApplyMetadata();
    EXPECT_EQ(player->GetMasterVolume(), -1120);
    EXPECT_EQ(output.level, 28);

    // The output cannot amplify: the loudest setting is its full level.
    const struct
    {
        const char* setting;
        int volume;
        int level;
    } cases[] = {{"100", 200, 128}, {"50", -900, 36}, {"1", -1978, 10}, {"0", -20000, 0}, {"99", 178, 125}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        Run(std::string("Config.music_volume = ") + c.setting);
        EXPECT_EQ(player->GetMasterVolume(), c.volume);
        EXPECT_EQ(output.level, c.level);
    }

    // Pausing mutes the music without stopping it.
    Scan(dir);
    player->LoopMidi("Song.mid", "Loop");
    // Pause sets the output level to 0 without a halt. Resume restores 125, the level of the last
    // case (99).
    Sound::Pause();
    EXPECT_EQ(output.level, 0);
    Sound::Resume();
    EXPECT_EQ(output.level, 125);
    EXPECT_EQ(output.halts, 0);
    EXPECT_TRUE(player->GetMusicManager()->GetPerformance().IsLooping());

    // The sound system lets the player go before it closes the device.
    Sound::Quit();
    EXPECT_EQ(DirectMusic::GetInstance(), nullptr);
    EXPECT_FALSE(DirectMusic::IsMusicActive());
    EXPECT_EQ(output.halts, 1);
    // Resets the audio layer's global stream volume to 100 after the volume changes above.
    Audio::SetConfig(Audio::CONFIG_GVOL_STREAM, 100);
}

TEST_F(DirectMusicTest, WithoutAnAudioDeviceTheGameRunsSilent)
{
    // With no device, Init fails and logs the chain of failures. The loader is then never
    // registered, so Song.mid has no loader and no segment.
    output.open = false;
    music = std::make_unique<DirectMusic>(std::make_unique<RecordingOutput>(output));
    music->Init();
    EXPECT_FALSE(DirectMusic::IsMusicActive());
    EXPECT_EQ(LogText(), "DirectMusic: Init\nMusicManager: Construct\nMusicManager: Initialize\n"
                         "MusicManager: m_pPerformance->Init()\n"
                         "MusicManager: Warning: No sound card found\n>>>>>>MUSIC_E_NOAUDIO\n"
                         ">>>>>>No audio device is open.\n"
                         "m_MusicManager->Initialize Failed\n>>>>>>MUSIC_E_NOAUDIO\n>>>>>>No audio device is open.\n");

    Scan(dir);
    EXPECT_EQ(manager->FindLoader(*manager->FindInfo("Song.mid")), nullptr);
    EXPECT_EQ(MusicSegment::GetSegment("Song.mid"), nullptr);
    // Every call from here has to return without playing anything. SetMasterVolume still stores
    // its value, but the output level stays untouched at -1.
    music->Update(0);
    music->LoopMidi("Song.mid", "Loop");
    Run("PlayMidi('Song.mid', 'Loop') StopMidi('Missing.mid')");
    music->SetMasterVolume(0);
    MusicManager::SetMasterTempo(1.5f);
    EXPECT_EQ(music->GetCurrentPiece(), "");
    EXPECT_EQ(music->GetMasterVolume(), 0);
    EXPECT_TRUE(output.plays.empty());
    EXPECT_EQ(output.level, -1);

    // Without instruments for MIDI, likewise.
    output.open = true;
    // The device opens, but Prepare reports no SoundFont, so Init fails again.
    output.prepare = MusicStatus(MUSIC_E_NOSOUNDFONT);
    music = std::make_unique<DirectMusic>(std::make_unique<RecordingOutput>(output));
    ClearLogCache();
    music->Init();
    EXPECT_FALSE(DirectMusic::IsMusicActive());
    EXPECT_NE(LogText().find("MusicManager: Init Failed\n>>>>>>MUSIC_E_NOSOUNDFONT\n"
                             ">>>>>>No SoundFont for MIDI playback was found.\n"),
              std::string::npos);

    // And with no player at all.
    music.reset();
    // With no player at all, the script functions and the tempo setter only have to return.
    Run("PlayMidi('Song.mid', 'Loop') LoopMidi('Song.mid', 'Loop') StopMidi('Song.mid')");
    MusicManager::SetMasterTempo(1.5f);
}

TEST_F(DirectMusicTest, ScriptFunctionsTakeOnlyStringsAndABooleanLoop)
{
    Start(dir);
    // A number as the third argument is not a boolean, so the part plays without looping.
    Run("PlayMidi('Song.mid', 'Loop', 1)");
    ASSERT_EQ(output.plays.size(), 1u);
    EXPECT_FALSE(music->GetLoop());
    Run("PlayMidi('Song.mid', 'End', true)");
    EXPECT_TRUE(music->GetLoop());
    EXPECT_EQ(music->GetCurrentPart(), "End");
    // Each of these calls has a missing or wrong-typed argument and is ignored. The counts stay at
    // 2 plays and 1 halt, the halt coming from End replacing Loop.
    Run("PlayMidi('Song.mid', 1) PlayMidi(5, 'Loop') LoopMidi('Song.mid') StopMidi(5) StopMidi()");
    EXPECT_EQ(output.plays.size(), 2u);
    EXPECT_EQ(output.halts, 1);
    Run("LoopMidi('Song.mid', 'Intro')");
    EXPECT_TRUE(music->GetLoop());
    EXPECT_EQ(music->GetCurrentPart(), "Intro");
    // Stopping by the piece's own name halts it and clears the current piece.
    Run("StopMidi('Song.mid')");
    EXPECT_EQ(music->GetCurrentPiece(), "");
    EXPECT_FALSE(Performance().IsPlaying());
}

TEST_F(DirectMusicTest, TheGamesPartsFromItsMetadataMatchTheMarkersOfItsPiece)
{
    Start(VELK_GAME_DATA_DIR);
    MusicSegment* piece = MusicSegment::GetSegment("Wopple.mid");
    ASSERT_NE(piece, nullptr);
    // Every marker in the game's piece must have a metadata part with the same tick range.
    for (const MidiFile::Marker& marker : piece->GetFile().GetMarkers()) {
        SCOPED_TRACE(marker.name);
        uint32_t fromMetadata[2] = {};
        uint32_t fromMarker[2] = {};
        ASSERT_TRUE(piece->GetPart(marker.name, fromMetadata[0], fromMetadata[1]));
        ASSERT_TRUE(piece->GetFile().FindMarkerRange(marker.name, fromMarker[0], fromMarker[1]));
        EXPECT_EQ(fromMetadata[0], fromMarker[0]);
        EXPECT_EQ(fromMetadata[1], fromMarker[1]);
    }
    music->LoopMidi("Wopple.mid", "Loop");
    ASSERT_EQ(output.plays.size(), 1u);
    // Eight measures at 124 quarters a minute.
    EXPECT_EQ(Performance().GetPassMicroseconds(), 32u * 483871u);
}

TEST_F(DirectMusicTest, TheGamesLoopPlaysOnTheSoundSystemsDevice)
{
    Sound::Init(true);
    ASSERT_TRUE(Sound::IsActive());
    // Uses the default constructor, so this player drives the real synthesiser output.
    Sound::SetDirectMusic(new DirectMusic());
    Sound::InitDirectMusic(true);
    DirectMusic* player = DirectMusic::GetInstance();
    ASSERT_TRUE(player && player->IsActive()) << LogText();
    Scan(VELK_GAME_DATA_DIR);

    player->Update(0);
    player->LoopMidi("Wopple.mid", "Loop");
    EXPECT_TRUE(SynthMusicIsPlaying());
    // 32 is the output level that the start-up volume of -1000 gives.
    EXPECT_EQ(SynthMusicVolume(), 32);
    player->StopMidi("Wopple.mid");
    EXPECT_FALSE(SynthMusicIsPlaying());
    player->LoopMidi("Wopple.mid", "Loop");
    EXPECT_EQ(LogText().find("Failed"), std::string::npos) << LogText();

    Sound::Quit();
    EXPECT_FALSE(SynthMusicIsPlaying());
}

TEST_F(DirectMusicTest, TheMixerPlaysSongsAgainAfterAHaltAndOneAfterAnother)
{
    Sound::Init(true);
    ASSERT_TRUE(Sound::IsActive());
    std::unique_ptr<MusicOutput> mixer = CreateSynthMusicOutput();
    ASSERT_TRUE(mixer->IsOpen());
    ASSERT_TRUE(mixer->Prepare().Ok());
    // Three pieces, one note apart.
    std::vector<std::string> songs;
    for (int note : {60, 64, 67})
        songs.push_back(miditest::File(0, 96, {miditest::Track({{0, miditest::Bytes({0x90, note, 80})},
                                                                 {96, miditest::Bytes({0x80, note, 0})}},
                                                                96)}));
    struct Step
    {
        const char* what;
        int song;
        bool haltFirst;
    };
    // The steps replay a song without a halt, after a halt, switch between songs and return to an
    // earlier one. Each step must leave the synth playing.
    const Step steps[] = {{"first", 0, false},   {"the same again", 0, false}, {"after a halt", 0, true},
                          {"another", 1, false}, {"a third", 2, false},        {"the first, let go", 0, false},
                          {"back to the third", 2, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.haltFirst) {
            mixer->Halt();
            EXPECT_FALSE(SynthMusicIsPlaying());
        }
        EXPECT_TRUE(mixer->Play(songs[step.song]).Ok());
        EXPECT_TRUE(SynthMusicIsPlaying());
    }
    // And it is heard: the device's mix carries the note.
    static std::atomic<int> loudest{0};
    loudest = 0;
    Mix_SetPostMix(
        [](void*, Uint8* stream, int length) {
            const auto* samples = reinterpret_cast<const Sint16*>(stream);
            // Reads the stream as 16-bit samples, so length bytes hold length / 2 samples.
            for (int i = 0; i < length / 2; ++i)
                if (std::abs(samples[i]) > loudest)
                    loudest = std::abs(samples[i]);
        },
        nullptr);
    // Waits up to 2 s in 10 ms steps for a peak of at least 100.
    for (int waited = 0; waited < 2000 && loudest < 100; waited += 10)
        SDL_Delay(10);
    // The callback is removed before loudest is reused or the device closes.
    Mix_SetPostMix(nullptr, nullptr);
    EXPECT_GE(loudest, 100);
    mixer.reset();
    EXPECT_FALSE(SynthMusicIsPlaying());
    Sound::Quit();
}

TEST_F(DirectMusicTest, ATuneStartsCleanAfterAnotherAndAfterAStop)
{
    Sound::Init(true);
    ASSERT_TRUE(Sound::IsActive());
    std::unique_ptr<MusicOutput> mixer = CreateSynthMusicOutput();
    ASSERT_TRUE(mixer->Prepare().Ok());
    // The device's own thread hears nothing: the test takes every block.
    SDL_PauseAudio(1);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&frequency, &format, &channels), 0);
    const int blockSamples = 1024 * channels;
    // The loudest sample of the next milliseconds of the mix.
    auto listen = [&](int milliseconds) {
        std::vector<Sint16> block(static_cast<std::size_t>(blockSamples));
        int loudest = 0;
        // The sample target is computed in long. For example, at 48000 Hz stereo, 500 ms is 48000
        // samples, which rounds up to 24 blocks of 2048.
        for (long heard = 0; heard < long{frequency} * channels * milliseconds / 1000; heard += blockSamples) {
            RenderSynthMusic(block.data(), blockSamples);
            for (Sint16 sample : block)
                loudest = std::max(loudest, std::abs(int{sample}));
        }
        return loudest;
    };
    using miditest::Bytes;
    // Strings held for four seconds: a long release after any note-off.
    const std::string held = miditest::File(
        0, 96, {miditest::Track({{0, Bytes({0xC0, 48})}, {0, Bytes({0x90, 60, 110})}, {768, Bytes({0x80, 60, 0})}},
                                768)});
    // Two seconds of rest before its one note.
    const std::string late = miditest::File(
        0, 96, {miditest::Track({{384, Bytes({0x90, 72, 100})}, {480, Bytes({0x80, 72, 0})}}, 480)});

    for (bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "after a stop" : "one replacing another");
        ASSERT_TRUE(mixer->Play(held).Ok());
        ASSERT_GT(listen(500), 1000) << "the held note sounds";
        if (stopFirst)
            mixer->Halt();
        ASSERT_TRUE(mixer->Play(late).Ok());
        // Its rest is silent but for the synthesiser's dither of one step.
        EXPECT_LE(listen(1000), 1) << "the first blocks of the new tune hold only its rest";
        // These 1.5 s run from 1 s to 2.5 s into the new tune and include its note at 2 s.
        EXPECT_GT(listen(1500), 1000) << "and then its note";
    }
    mixer.reset();
    Sound::Quit();
}

TEST_F(DirectMusicTest, ReverbFollowsTheMusicReverbSetting)
{
    const struct
    {
        const char* settings;
        int reverb;
    } cases[] = {{"nil", 0}, {"true", 1}, {"false", 0}, {"'yes'", 0}};
    config = std::make_unique<Config>(state);
    SetConfig(config.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        Run(std::string("Config_Data.music_reverb = ") + c.settings);
        // The record is reset each time so a value from the previous case cannot pass.
        output = OutputRecord();
        music = std::make_unique<DirectMusic>(std::make_unique<RecordingOutput>(output));
        music->Init();
        ASSERT_TRUE(DirectMusic::IsMusicActive());
        EXPECT_EQ(output.reverb, c.reverb);
        music.reset();
    }
    // And the synthesiser adds it: a short note rings on in the room after it ends.
    Sound::Init(true);
    ASSERT_TRUE(Sound::IsActive());
    // The device is paused so that the two renders below are pulled only by the test.
    SDL_PauseAudio(1);
    const std::string pluck = miditest::File(
        0, 96, {miditest::Track({{0, miditest::Bytes({0x90, 60, 120})}, {24, miditest::Bytes({0x80, 60, 0})}}, 384)});
    std::vector<std::vector<Sint16>> heard;
    for (bool reverb : {false, true}) {
        std::unique_ptr<MusicOutput> synth = CreateSynthMusicOutput();
        synth->SetReverb(reverb);
        ASSERT_TRUE(synth->Prepare().Ok());
        ASSERT_TRUE(synth->Play(pluck).Ok());
        // Holds 43 blocks of 2048 zeroed samples. Its size is a whole number of blocks, so the
        // loop never writes past the end.
        heard.emplace_back(2048 * 43);  // about a second
        for (std::size_t at = 0; at < heard.back().size(); at += 2048)
            RenderSynthMusic(heard.back().data() + at, 2048);
    }
    // The note is identical in both renders, so any difference comes from the reverb.
    EXPECT_NE(heard[0], heard[1]);
    Sound::Quit();
}
