/*
 * Gives a handle-based sound API on top of SDL_mixer, with samples (one decoded chunk played on up
 * to `max` channels) and streams (a channel that owns its own chunk). Decode turns Ogg or WAV data
 * into a chunk in the device's format. It converts the sound itself when the device is 16-bit and
 * the sound's rate is the device's or half of it, and otherwise leaves loading to SDL_mixer. A
 * channel's position is worked out from the output time since its start, not read back from
 * SDL_mixer. It claims an SDL_mixer channel through `mixerOwner` only while it plays. Init must
 * come before any load, and Free releases every chunk and handle; the public calls other than
 * ErrorGetCode and SetClock leave their outcome in `g_Error`.
 */
#include "platform/audio/Audio.h"

#include "platform/audio/Pcm.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Audio {

namespace {

// The largest `max` SampleLoad accepts for one sample's simultaneous playbacks.
constexpr std::uint32_t kMaxSamplePlaybacks = 65535;
// SDL_mixer channels are allocated in groups of this size: Init starts with one group, and
// TakeMixerChannel adds another when none is free.
constexpr int kMixerChannelStep = 16;

// A sample's playback, or a stream.
struct Channel
{
    Handle sample = 0;  // 0 for a stream
    // A sample's channels all share the sample's chunk, so only a stream's chunk is freed along
    // with its channel (StreamFree, Free).
    Mix_Chunk* chunk = nullptr;  // the sample's, or the stream's own
    // The rest of the chunk, when it starts past its beginning.
    Mix_Chunk part{};
    // SAMPLE_LOOP is read only when the channel starts. SAMPLE_8BITS always follows the device and
    // cannot be changed through ChannelSetFlags.
    std::uint32_t flags = 0;
    // Volume 0 to 100 and pan -100 (left) to 100 (right), as ChannelSetAttributes checks.
    int volume = 100;
    int pan = 0;
    // Started and not stopped since; it may have run to its end meanwhile.
    bool started = false;
    // SAMPLE_LOOP as it was at the last start, so a flag change takes effect only on the next
    // start.
    bool looping = false;
    // Where it starts next, or where it started while it is started.
    std::uint64_t position = 0;
    // OutputTime at the start, so time spent paused does not move the position on.
    std::uint64_t startTime = 0;
    // The SDL_mixer channel index, or -1. It is only acted on while `mixerOwner` still names this
    // channel (OwnsMixer).
    int mixer = -1;
};

struct Sample
{
    // Owned by the sample and freed by SampleFree or Free after its channels are released.
    Mix_Chunk* chunk = nullptr;
    std::uint32_t flags = 0;
    // How many channel slots the sample may have at once.
    std::uint32_t max = 0;
    // The latest channel of each playback slot.
    std::vector<Handle> slots;
};

struct Device
{
    bool open = false;
    // Whether Init started SDL's audio subsystem, so Free only shuts down what it started.
    bool ownsSubsystem = false;
    int freq = 0;
    int outputChannels = 0;
    // 1 for an 8-bit device and 2 for a 16-bit one, taken from the format that was actually
    // opened.
    int bytesPerValue = 0;
    int bufferFrames = 0;
    bool paused = false;
    // When the current pause began, and the sum of all finished pauses; OutputTime subtracts both.
    std::uint64_t pausedAt = 0;
    std::uint64_t pausedTotal = 0;
    std::unordered_map<Handle, Sample> samples;
    std::unordered_map<Handle, Channel> channels;
    // Which of our channels last started on each SDL_mixer channel.
    std::vector<Handle> mixerOwner;
};

// Kept apart from `g_Device`, so these settings survive Free and a later Init.
struct Settings
{
    std::uint32_t sampleVolume = 100;
    std::uint32_t streamVolume = 100;
    std::uint32_t pauseNoPlay = 0;
};

Device g_Device;
Settings g_Settings;
// Handle 0 means failure, so counting starts at 1.
Handle g_NextHandle = 1;
int g_Error = ERROR_OK;
// Set by SetClock; when empty, Now uses the steady clock in milliseconds.
Clock g_Clock;
std::string g_DriverName;

// Records the error code and passes the result through, so every exit is a single return.
template <typename T>
T Fail(int code, T result)
{
    g_Error = code;
    return result;
}

template <typename T>
T Succeed(T result)
{
    g_Error = ERROR_OK;
    return result;
}

std::uint64_t Now()
{
    if (g_Clock)
        return g_Clock();
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Time that passed while the output was not paused.
std::uint64_t OutputTime()
{
    // While paused, the time since `pausedAt` is taken off too, so the value stands still.
    // Example: `pausedTotal` 200, paused at 1000, now 1300 gives 1300 - 200 - 300 = 800, the same
    // as at 1000.
    const std::uint64_t now = Now();
    return now - g_Device.pausedTotal - (g_Device.paused ? now - g_Device.pausedAt : 0);
}

std::uint64_t FrameBytes()
{
    // Bytes per frame, e.g. 2 × 2 = 4 for 16-bit stereo.
    return static_cast<std::uint64_t>(g_Device.bytesPerValue) * static_cast<std::uint64_t>(g_Device.outputChannels);
}

std::uint64_t BytesIn(std::uint64_t milliseconds)
{
    // Multiplies before dividing so precision is kept, and the division truncates to whole frames,
    // so the result is frame-aligned. Example: 250 ms at 44100 Hz gives 11025 frames × 4 = 44100
    // bytes.
    return milliseconds * static_cast<std::uint64_t>(g_Device.freq) / 1000 * FrameBytes();
}

Handle NewHandle()
{
    // Handles 0 and `kFailed` are never handed out: on reaching either, the counter restarts at 1.
    Handle handle = g_NextHandle++;
    if (handle == 0 || handle == kFailed) {
        g_NextHandle = 2;
        handle = 1;
    }
    return handle;
}

// Where the channel is, and whether it still sounds.
std::uint64_t PositionOf(const Channel& channel, bool& sounding)
{
    // A byte offset into the chunk. A started channel plays the tail from `position`, so a looping
    // one wraps within that tail. Example: length 1000, position 200, 1000 bytes travelled gives
    // 200 + 1000 % 800 = 400. StartChannel never starts a channel at its end, so the divisor is
    // never zero. A non-looping channel stops at `length` and then counts as silent.
    sounding = false;
    const std::uint64_t length = channel.chunk->alen;
    if (!channel.started)
        return channel.position;
    const std::uint64_t travelled = BytesIn(OutputTime() - channel.startTime);
    if (channel.looping) {
        sounding = true;
        return channel.position + travelled % (length - channel.position);
    }
    if (channel.position + travelled >= length)
        return length;
    sounding = true;
    return channel.position + travelled;
}

bool Sounding(const Channel& channel)
{
    bool sounding = false;
    PositionOf(channel, sounding);
    return sounding;
}

bool OwnsMixer(Handle handle, const Channel& channel)
{
    // A channel's `mixer` index goes stale once another channel has claimed that SDL_mixer
    // channel. Only the recorded owner may halt it or change its volume.
    return channel.mixer >= 0 && static_cast<std::size_t>(channel.mixer) < g_Device.mixerOwner.size() &&
           g_Device.mixerOwner[static_cast<std::size_t>(channel.mixer)] == handle;
}

void Halt(Handle handle, Channel& channel)
{
    // Leaves `started` and `position` alone; callers set those themselves.
    if (OwnsMixer(handle, channel)) {
        Mix_HaltChannel(channel.mixer);
        g_Device.mixerOwner[static_cast<std::size_t>(channel.mixer)] = 0;
    }
    channel.mixer = -1;
}

void Stop(Handle handle, Channel& channel)
{
    bool sounding = false;
    // Freezes the current position, so a later non-restart ChannelPlay resumes from there.
    channel.position = PositionOf(channel, sounding);
    channel.started = false;
    Halt(handle, channel);
}

// A free SDL_mixer channel: one that is silent and whose last owner has ended.
int TakeMixerChannel(Handle handle)
{
    // A mixer channel SDL_mixer reports as idle is still skipped while its previous owner counts
    // as sounding by its own time-based position, so that owner keeps its mixer.
    for (std::size_t m = 0; m < g_Device.mixerOwner.size(); ++m) {
        if (Mix_Playing(static_cast<int>(m)))
            continue;
        const Handle previous = g_Device.mixerOwner[m];
        if (previous != 0 && previous != handle) {
            auto it = g_Device.channels.find(previous);
            if (it != g_Device.channels.end() && Sounding(it->second))
                continue;
        }
        g_Device.mixerOwner[m] = handle;
        return static_cast<int>(m);
    }
    const int first = static_cast<int>(g_Device.mixerOwner.size());
    // Mix_AllocateChannels returns the count it now has; if that did not grow, no channel can be
    // given out.
    const int total = Mix_AllocateChannels(first + kMixerChannelStep);
    if (total <= first)
        return -1;
    g_Device.mixerOwner.resize(static_cast<std::size_t>(total), 0);
    g_Device.mixerOwner[static_cast<std::size_t>(first)] = handle;
    return first;
}

int MixerVolume(const Channel& channel)
{
    const std::uint32_t global = channel.sample ? g_Settings.sampleVolume : g_Settings.streamVolume;
    // Combines the channel and global percentages into SDL_mixer's scale, with +5000 rounding to
    // the nearest. Example: volume 50, global 80, MIX_MAX_VOLUME 128 gives (512000 + 5000) / 10000
    // = 51.
    return static_cast<int>((static_cast<std::uint32_t>(channel.volume) * global * MIX_MAX_VOLUME + 5000) / 10000);
}

void ApplyPan(const Channel& channel)
{
    // Only the far side is lowered. Example: pan 40 gives left 255 × 60 / 100 = 153 and right 255;
    // pan -100 silences the right.
    const int left = channel.pan > 0 ? 255 * (100 - channel.pan) / 100 : 255;
    const int right = channel.pan < 0 ? 255 * (100 + channel.pan) / 100 : 255;
    Mix_SetPanning(channel.mixer, static_cast<Uint8>(left), static_cast<Uint8>(right));
}

bool StartChannel(Handle handle, Channel& channel)
{
    // A start past 0 plays `part`, a copy of the chunk header pointing into the shared buffer.
    // With `allocated` 0, freeing it never frees that buffer. `part` stays at one address because
    // unordered_map elements do not move, and ReleaseChannel halts before erasing.
    const std::uint64_t length = channel.chunk->alen;
    channel.started = false;
    if (channel.position >= length)
        return Succeed(true);  // at its end: nothing left to play
    Mix_Chunk* play = channel.chunk;
    if (channel.position > 0) {
        channel.part = *channel.chunk;
        channel.part.allocated = 0;
        channel.part.abuf += channel.position;
        channel.part.alen -= static_cast<Uint32>(channel.position);
        play = &channel.part;
    }
    const int mixer = TakeMixerChannel(handle);
    if (mixer < 0)
        return Fail(ERROR_MEM, false);
    channel.mixer = mixer;
    const bool looping = (channel.flags & SAMPLE_LOOP) != 0;
    Mix_Volume(mixer, MixerVolume(channel));
    ApplyPan(channel);
    // Holding the audio lock means that, while the device is paused, a new channel is paused
    // before the mixer thread can mix any of it.
    SDL_LockAudio();
    const int result = Mix_PlayChannel(mixer, play, looping ? -1 : 0);
    if (result >= 0 && g_Device.paused)
        Mix_Pause(mixer);
    SDL_UnlockAudio();
    if (result < 0) {
        // On failure the claimed mixer channel is handed back so TakeMixerChannel can reuse it.
        g_Device.mixerOwner[static_cast<std::size_t>(mixer)] = 0;
        channel.mixer = -1;
        return Fail(ERROR_UNKNOWN, false);
    }
    channel.started = true;
    channel.looping = looping;
    channel.startTime = OutputTime();
    return Succeed(true);
}

Channel* FindChannel(Handle handle)
{
    auto it = g_Device.channels.find(handle);
    return it == g_Device.channels.end() ? nullptr : &it->second;
}

Sample* FindSample(Handle handle)
{
    auto it = g_Device.samples.find(handle);
    return it == g_Device.samples.end() ? nullptr : &it->second;
}

// A sound decoded at its own rate: 16-bit values, interleaved.
struct Pcm
{
    // Interleaved native-endian signed 16-bit values; `values.size()` is frames × `channels`.
    std::vector<std::int16_t> values;
    int rate = 0;
    int channels = 0;
};

enum class PcmRead
{
    // NotOurs leaves the data for SDL_mixer to load; Corrupt and TooLong end the load with an
    // error.
    Decoded,  // at the device's rate or half of it
    NotOurs,  // left to SDL_mixer, which converts it itself
    Corrupt,
    TooLong,  // more than a chunk can hold at the device's rate
};

// Each value may become four bytes at the device's rate, or eight in stereo.
constexpr std::size_t kMaxDecodedValues = UINT32_MAX / 8;

struct MemoryFile
{
    // Lets vorbisfile read an in-memory buffer through the callbacks below.
    const unsigned char* data;
    std::size_t size;
    std::size_t position;
};

std::size_t ReadMemory(void* to, std::size_t size, std::size_t count, void* source)
{
    // Behaves like fread: it copies only whole items and returns fewer at the end of the buffer.
    auto* file = static_cast<MemoryFile*>(source);
    if (size == 0)
        return 0;
    const std::size_t items = std::min(count, (file->size - file->position) / size);
    std::memcpy(to, file->data + file->position, items * size);
    file->position += items * size;
    return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(source);
    // SEEK_SET counts from 0. A target outside 0 to `size` fails and leaves the position
    // unchanged.
    const ogg_int64_t base = whence == SEEK_CUR   ? static_cast<ogg_int64_t>(file->position)
                             : whence == SEEK_END ? static_cast<ogg_int64_t>(file->size)
                                                  : 0;
    if (offset < -base || offset > static_cast<ogg_int64_t>(file->size) - base)
        return -1;
    file->position = static_cast<std::size_t>(base + offset);
    return 0;
}

long TellMemory(void* source)
{
    return static_cast<long>(static_cast<MemoryFile*>(source)->position);
}

// How many times a sound's rate the device's is, when the sound is brought to
// the device here: 0 leaves it to SDL_mixer (an 8-bit device, or a rate that
// is not the device's or half of it), and it is then not decoded here at all.
int RateFactorHere(long rate)
{
    // An 8-bit device always gets 0. Example: a 44100 Hz device gives 1 for 44100, 2 for 22050,
    // and 0 for 32000.
    if (g_Device.bytesPerValue != 2)
        return 0;
    return g_Device.freq == rate ? 1 : g_Device.freq == 2 * rate ? 2 : 0;
}

PcmRead ReadOgg(const void* data, std::size_t length, Pcm& pcm)
{
    MemoryFile file{static_cast<const unsigned char*>(data), length, 0};
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    OggVorbis_File vorbis;
    // Data that starts with "OggS" but that vorbisfile will not open is reported as corrupt, not
    // passed to SDL_mixer.
    if (ov_open_callbacks(&file, &vorbis, nullptr, 0, callbacks) != 0)
        return PcmRead::Corrupt;
    const vorbis_info* info = ov_info(&vorbis, -1);
    PcmRead result = PcmRead::Decoded;
    if (!info || info->channels < 1 || info->channels > 2 || info->rate <= 0 || info->rate > INT_MAX ||
        RateFactorHere(info->rate) == 0) {
        result = PcmRead::NotOurs;
    } else {
        pcm.rate = static_cast<int>(info->rate);
        pcm.channels = info->channels;
        char buffer[8192];
        int section = 0;
        for (;;) {
            // Requests 2-byte signed words in the host's byte order, so the buffer can be read
            // directly as int16 values.
            const long got = ov_read(&vorbis, buffer, sizeof(buffer), SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
            if (got == 0)
                break;
            // A gap in the stream is skipped, and decoding carries on after it.
            if (got == OV_HOLE)
                continue;
            const vorbis_info* part = ov_info(&vorbis, section);
            if (got < 0 || !part || part->channels != pcm.channels || part->rate != info->rate) {
                // A chained file that changes its format is left to SDL_mixer.
                result = got < 0 ? PcmRead::Corrupt : PcmRead::NotOurs;
                break;
            }
            // Stopping here keeps ToDeviceChunk's byte count within a Uint32 even after doubling
            // the rate and going to stereo.
            if (pcm.values.size() + static_cast<std::size_t>(got / 2) > kMaxDecodedValues) {
                result = PcmRead::TooLong;
                break;
            }
            const auto* values = reinterpret_cast<const std::int16_t*>(buffer);
            pcm.values.insert(pcm.values.end(), values, values + got / 2);
        }
    }
    // The close callback is null, so this frees only the decoder state and never the caller's
    // data.
    ov_clear(&vorbis);
    return result;
}

PcmRead ReadWav(const void* data, std::size_t length, Pcm& pcm)
{
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(length));
    if (!stream)
        return PcmRead::NotOurs;
    SDL_AudioSpec wavFormat;
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    // With freesrc 1, SDL closes the stream whether or not the load succeeds. Any load failure is
    // NotOurs, so Mix_LoadWAV_RW gets its own try and reports its own error.
    if (!SDL_LoadWAV_RW(stream, 1, &wavFormat, &buffer, &bytes))
        return PcmRead::NotOurs;
    PcmRead result = PcmRead::NotOurs;
    // Only signed 16-bit native-order mono or stereo at the device's rate or half of it is taken
    // here; SDL_mixer converts anything else.
    if (wavFormat.format == AUDIO_S16SYS && (wavFormat.channels == 1 || wavFormat.channels == 2) &&
        RateFactorHere(wavFormat.freq) != 0) {
        pcm.rate = wavFormat.freq;
        pcm.channels = wavFormat.channels;
        // An odd trailing byte is dropped.
        pcm.values.resize(bytes / 2);
        std::memcpy(pcm.values.data(), buffer, pcm.values.size() * 2);
        result = PcmRead::Decoded;
    }
    SDL_FreeWAV(buffer);
    return result;
}

PcmRead ReadPcm(const void* data, std::size_t length, Pcm& pcm)
{
    // Picks the reader by the file's magic bytes; anything else goes to SDL_mixer.
    const auto* bytes = static_cast<const char*>(data);
    if (length >= 4 && std::memcmp(bytes, "OggS", 4) == 0)
        return ReadOgg(data, length, pcm);
    if (length >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0)
        return ReadWav(data, length, pcm);
    return PcmRead::NotOurs;
}

// In the device's format, the rate a factor of RateFactorHere; null when out
// of memory.
Mix_Chunk* ToDeviceChunk(const Pcm& pcm, int factor)
{
    // The channel count is converted first: mono is duplicated into both stereo sides, and stereo
    // goes through StereoToMono. The rate is handled when the buffer is filled.
    const int channels = g_Device.outputChannels;
    const std::size_t frames = pcm.values.size() / static_cast<std::size_t>(pcm.channels);
    std::vector<std::int16_t> remixed;
    const std::int16_t* values = pcm.values.data();
    if (pcm.channels != channels) {
        remixed.resize(frames * static_cast<std::size_t>(channels));
        if (channels == 2) {
            for (std::size_t f = 0; f < frames; ++f)
                remixed[2 * f] = remixed[2 * f + 1] = values[f];
        } else {
            StereoToMono(values, frames, remixed.data());
        }
        values = remixed.data();
    }
    // Example: 1000 mono frames at half the device rate, going to stereo, need 1000 × (2 × 2) × 2
    // = 8000 bytes.
    const std::uint64_t bytes = std::uint64_t{frames} * static_cast<std::uint64_t>(factor * channels) * 2;
    if (bytes > UINT32_MAX)
        return Fail<Mix_Chunk*>(ERROR_MEM, nullptr);
    // SDL_mixer frees a chunk and its buffer with free().
    auto* chunk = static_cast<Mix_Chunk*>(std::malloc(sizeof(Mix_Chunk)));
    // At least one byte is allocated, so an empty sound does not get an ambiguous null from
    // malloc(0).
    auto* buffer = static_cast<std::int16_t*>(std::malloc(std::max<std::uint64_t>(bytes, 1)));
    if (!chunk || !buffer) {
        std::free(chunk);
        std::free(buffer);
        return Fail<Mix_Chunk*>(ERROR_MEM, nullptr);
    }
    // Factor 2 fills the buffer through DoubleRate, starting from a zeroed `last` pair; factor 1
    // copies the values as they are.
    if (factor == 2) {
        std::int16_t last[2] = {0, 0};
        DoubleRate(values, frames, channels, buffer, last);
    } else if (bytes > 0) {
        std::memcpy(buffer, values, bytes);
    }
    chunk->allocated = 1;
    chunk->abuf = reinterpret_cast<Uint8*>(buffer);
    chunk->alen = static_cast<Uint32>(bytes);
    // The chunk plays at full volume, so each channel's Mix_Volume alone sets its loudness.
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

Mix_Chunk* Decode(const void* data, std::size_t length)
{
    // SDL_RWFromConstMem takes an int size, hence the INT_MAX limit.
    if (!data || length == 0 || length > static_cast<std::size_t>(INT_MAX))
        return Fail<Mix_Chunk*>(ERROR_ILLPARAM, nullptr);
    Pcm pcm;
    const PcmRead read = ReadPcm(data, length, pcm);
    if (read == PcmRead::Corrupt)
        return Fail<Mix_Chunk*>(ERROR_FILEFORM, nullptr);
    if (read == PcmRead::TooLong)
        return Fail<Mix_Chunk*>(ERROR_MEM, nullptr);
    if (read == PcmRead::Decoded)
        return ToDeviceChunk(pcm, RateFactorHere(pcm.rate));
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(length));
    if (!stream)
        return Fail<Mix_Chunk*>(ERROR_MEM, nullptr);
    // With freesrc 1, SDL_mixer closes the stream in every case.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 1);
    if (!chunk)
        return Fail<Mix_Chunk*>(ERROR_FILEFORM, nullptr);
    return chunk;
}

void ReleaseChannel(Handle handle)
{
    // Halts before erasing, because the mixer may still be reading this entry's `part`.
    if (Channel* channel = FindChannel(handle)) {
        Halt(handle, *channel);
        g_Device.channels.erase(handle);
    }
}

bool SubsystemAvailable()
{
    // When SDL audio is not running, it is started and stopped once, only to learn the driver's
    // name.
    if (SDL_WasInit(SDL_INIT_AUDIO))
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
        return false;
    char name[64] = "";
    SDL_AudioDriverName(name, sizeof(name));
    g_DriverName = name;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return true;
}

} // namespace

const char* GetDeviceDescription(std::uint32_t device)
{
    // Device 0 is "No sound", device 1 is SDL's audio driver, and any other number fails with
    // ERROR_DEVICE. The returned text lives in `g_DriverName` and changes on later calls.
    if (device == 0)
        return Succeed("No sound");
    if (device == 1 && (g_Device.open || SubsystemAvailable())) {
        if (SDL_WasInit(SDL_INIT_AUDIO)) {
            char name[64] = "";
            if (SDL_AudioDriverName(name, sizeof(name)))
                g_DriverName = name;
        }
        return Succeed(g_DriverName.c_str());
    }
    return Fail<const char*>(ERROR_DEVICE, nullptr);
}

bool Init(int device, std::uint32_t freq, std::uint32_t flags)
{
    // Only device 1 can be opened, at 100 to 100000 Hz, and the rate is raised to at least
    // kDeviceRate.
    if (g_Device.open)
        return Fail(ERROR_ALREADY, false);
    if (device != 1)
        return Fail(ERROR_DEVICE, false);
    if (freq < 100 || freq > 100000)
        return Fail(ERROR_FREQ, false);
    bool ownsSubsystem = false;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0)
            return Fail(ERROR_DRIVER, false);
        ownsSubsystem = true;
    }
    const Uint16 format = (flags & DEVICE_8BITS) ? AUDIO_U8 : AUDIO_S16SYS;
    const int outputChannels = (flags & DEVICE_MONO) ? 1 : 2;
    const int rate = std::max(static_cast<int>(freq), static_cast<int>(kDeviceRate));
    // About 40 ms of buffer: the audio thread wakes half as often as with
    // 20 ms, which is most of what it costs while the menu only plays its
    // music, and a click is still heard at once.
    int bufferFrames = 256;
    // Doubles until the buffer holds at least 1/25 s. Example: at 44100 Hz, 256 → 512 → 1024 →
    // 2048 (2048 × 25 = 51200 ≥ 44100), about 46 ms.
    while (bufferFrames * 25 < rate)
        bufferFrames *= 2;
    if (Mix_OpenAudio(rate, format, outputChannels, bufferFrames) < 0) {
        if (ownsSubsystem)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Fail(ERROR_DRIVER, false);
    }
    int openedFreq = 0;
    Uint16 openedFormat = 0;
    int openedChannels = 0;
    // SDL_mixer may open a different rate, format or channel count than was asked for, so every
    // later size uses the values it reports.
    Mix_QuerySpec(&openedFreq, &openedFormat, &openedChannels);
    g_Device = Device();
    g_Device.open = true;
    g_Device.ownsSubsystem = ownsSubsystem;
    g_Device.freq = openedFreq;
    g_Device.outputChannels = openedChannels;
    // The low byte of an SDL audio format is its bit width: 16 gives 2 and 8 gives 1.
    g_Device.bytesPerValue = (openedFormat & 0xFF) / 8;
    g_Device.bufferFrames = bufferFrames;
    g_Device.mixerOwner.assign(static_cast<std::size_t>(Mix_AllocateChannels(kMixerChannelStep)), 0);
    char name[64] = "";
    if (SDL_AudioDriverName(name, sizeof(name)))
        g_DriverName = name;
    return Succeed(true);
}

bool GetInfo(Info& info)
{
    if (!g_Device.open)
        return Fail(ERROR_INIT, false);
    info = Info();
    info.minrate = info.maxrate = static_cast<std::uint32_t>(g_Device.freq);
    // Example: 2048 frames at 44100 Hz gives 2048 × 1000 / 44100 = 46 ms.
    info.minbuf = info.latency = static_cast<std::uint32_t>(g_Device.bufferFrames * 1000 / g_Device.freq);
    info.speakers = static_cast<std::uint32_t>(g_Device.outputChannels);
    info.driver = g_DriverName.c_str();
    return Succeed(true);
}

bool Free()
{
    if (!g_Device.open)
        return Fail(ERROR_INIT, false);
    // All playback is halted before any chunk is freed. Stream chunks are reached through their
    // channels (`sample` 0); sample chunks are freed once through the samples.
    Mix_HaltChannel(-1);
    for (auto& [handle, channel] : g_Device.channels)
        if (channel.sample == 0)
            Mix_FreeChunk(channel.chunk);
    for (auto& [handle, sample] : g_Device.samples)
        Mix_FreeChunk(sample.chunk);
    const bool ownsSubsystem = g_Device.ownsSubsystem;
    g_Device = Device();
    Mix_CloseAudio();
    if (ownsSubsystem && SDL_WasInit(SDL_INIT_AUDIO))
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return Succeed(true);
}

bool Pause()
{
    if (!g_Device.open)
        return Fail(ERROR_INIT, false);
    if (!g_Device.paused) {
        // A repeated Pause changes nothing; `pausedAt` starts the interval that OutputTime leaves
        // out.
        g_Device.pausedAt = Now();
        g_Device.paused = true;
        // SDL_mixer marks a paused channel with the tick it was paused at, and
        // a mark of 0 reads as not paused: in SDL's first millisecond the
        // pause would not hold, and the channels would sound on while their
        // clock stood still. Channels started later in the pause are later still.
        while (SDL_GetTicks() == 0)
            SDL_Delay(1);
        Mix_Pause(-1);
    }
    return Succeed(true);
}

bool Start()
{
    if (!g_Device.open)
        return Fail(ERROR_INIT, false);
    if (g_Device.paused) {
        // Adds the pause length, so every started channel's position carries on from where it
        // froze.
        g_Device.pausedTotal += Now() - g_Device.pausedAt;
        g_Device.paused = false;
        Mix_Resume(-1);
    }
    return Succeed(true);
}

int ErrorGetCode()
{
    return g_Error;
}

std::uint32_t SetConfig(std::uint32_t option, std::uint32_t value)
{
    // Returns the previous value, or `kFailed` for an unknown option or a value over its limit
    // (100 for volumes, 1 for CONFIG_PAUSE_NOPLAY).
    std::uint32_t* setting = nullptr;
    std::uint32_t limit = 100;
    switch (option) {
    case CONFIG_GVOL_SAMPLE: setting = &g_Settings.sampleVolume; break;
    case CONFIG_GVOL_STREAM: setting = &g_Settings.streamVolume; break;
    case CONFIG_PAUSE_NOPLAY: setting = &g_Settings.pauseNoPlay; limit = 1; break;
    default: return Fail(ERROR_ILLPARAM, kFailed);
    }
    if (value > limit)
        return Fail(ERROR_ILLPARAM, kFailed);
    const std::uint32_t previous = *setting;
    *setting = value;
    // A volume change reaches at once only the owned channels of the matching kind: sample
    // channels for CONFIG_GVOL_SAMPLE, streams for CONFIG_GVOL_STREAM.
    if (option != CONFIG_PAUSE_NOPLAY)
        for (auto& [handle, channel] : g_Device.channels)
            if (OwnsMixer(handle, channel) && (channel.sample != 0) == (option == CONFIG_GVOL_SAMPLE))
                Mix_Volume(channel.mixer, MixerVolume(channel));
    return Succeed(previous);
}

std::uint32_t GetConfig(std::uint32_t option)
{
    switch (option) {
    case CONFIG_GVOL_SAMPLE: return Succeed(g_Settings.sampleVolume);
    case CONFIG_GVOL_STREAM: return Succeed(g_Settings.streamVolume);
    case CONFIG_PAUSE_NOPLAY: return Succeed(g_Settings.pauseNoPlay);
    default: return Fail(ERROR_ILLPARAM, kFailed);
    }
}

Handle SampleLoad(const void* data, std::size_t length, std::uint32_t max, std::uint32_t flags)
{
    // Returns 0 on failure, with Decode having set the error. The stored SAMPLE_8BITS always
    // follows the device, whatever `flags` says.
    if (!g_Device.open)
        return Fail<Handle>(ERROR_INIT, 0);
    if (max < 1 || max > kMaxSamplePlaybacks)
        return Fail<Handle>(ERROR_ILLPARAM, 0);
    Mix_Chunk* chunk = Decode(data, length);
    if (!chunk)
        return 0;
    Sample sample;
    sample.chunk = chunk;
    sample.max = max;
    sample.flags = (flags & ~SAMPLE_8BITS) | (g_Device.bytesPerValue == 1 ? SAMPLE_8BITS : 0);
    const Handle handle = NewHandle();
    g_Device.samples.emplace(handle, std::move(sample));
    return Succeed(handle);
}

bool SampleFree(Handle handle)
{
    Sample* sample = FindSample(handle);
    if (!sample)
        return Fail(ERROR_HANDLE, false);
    // The slot channels share the chunk, so they are released before it is freed.
    for (Handle channel : sample->slots)
        ReleaseChannel(channel);
    Mix_FreeChunk(sample->chunk);
    g_Device.samples.erase(handle);
    return Succeed(true);
}

bool SampleGetInfo(Handle handle, SampleInfo& info)
{
    const Sample* sample = FindSample(handle);
    if (!sample)
        return Fail(ERROR_HANDLE, false);
    info = SampleInfo();
    info.freq = static_cast<std::uint32_t>(g_Device.freq);
    info.flags = sample->flags;
    // Counts values, not frames. Example: 4000 bytes of 16-bit stereo gives 2000.
    info.length = sample->chunk->alen / static_cast<std::uint32_t>(g_Device.bytesPerValue);
    info.max = sample->max;
    return Succeed(true);
}

Handle SampleGetChannel(Handle handle)
{
    Sample* sample = FindSample(handle);
    if (!sample)
        return Fail<Handle>(ERROR_HANDLE, 0);
    // Each channel starts without SAMPLE_LOOP, whatever the sample's flags say.
    Channel fresh;
    fresh.sample = handle;
    fresh.chunk = sample->chunk;
    fresh.flags = sample->flags & ~SAMPLE_LOOP;
    // The first slot whose channel is silent is reused. Its old handle is released and a new one
    // issued, so a handle from an earlier call stops working. Example: with `max` 2 and both
    // channels sounding, a third call fails with ERROR_NOCHAN.
    for (Handle& slot : sample->slots) {
        Channel* channel = FindChannel(slot);
        if (channel && Sounding(*channel))
            continue;
        ReleaseChannel(slot);
        slot = NewHandle();
        g_Device.channels.emplace(slot, fresh);
        return Succeed(slot);
    }
    if (sample->slots.size() >= sample->max)
        return Fail<Handle>(ERROR_NOCHAN, 0);
    const Handle channel = NewHandle();
    sample->slots.push_back(channel);
    g_Device.channels.emplace(channel, fresh);
    return Succeed(channel);
}

bool SampleStop(Handle handle)
{
    Sample* sample = FindSample(handle);
    if (!sample)
        return Fail(ERROR_HANDLE, false);
    // Stops every slot's channel but keeps the channels, so each can resume from where it stopped.
    for (Handle slot : sample->slots)
        if (Channel* channel = FindChannel(slot))
            Stop(slot, *channel);
    return Succeed(true);
}

Handle StreamCreate(const void* data, std::size_t length, std::uint32_t flags)
{
    if (!g_Device.open)
        return Fail<Handle>(ERROR_INIT, 0);
    Mix_Chunk* chunk = Decode(data, length);
    if (!chunk)
        return 0;
    // A stream is a channel that owns its chunk; its handle serves as both the stream and the
    // channel.
    Channel stream;
    stream.chunk = chunk;
    stream.flags = (flags & ~SAMPLE_8BITS) | (g_Device.bytesPerValue == 1 ? SAMPLE_8BITS : 0);
    const Handle handle = NewHandle();
    g_Device.channels.emplace(handle, stream);
    return Succeed(handle);
}

bool StreamFree(Handle handle)
{
    Channel* stream = FindChannel(handle);
    // A sample's channel is rejected. The chunk pointer is saved first because ReleaseChannel
    // erases the entry.
    if (!stream || stream->sample != 0)
        return Fail(ERROR_HANDLE, false);
    Mix_Chunk* chunk = stream->chunk;
    ReleaseChannel(handle);
    Mix_FreeChunk(chunk);
    return Succeed(true);
}

std::uint32_t ChannelIsActive(Handle handle)
{
    const Channel* channel = FindChannel(handle);
    if (!channel)
        return Fail(ERROR_HANDLE, ACTIVE_STOPPED);
    // Decided by the time-based position, so a non-looping channel reads as stopped once its
    // length has elapsed.
    return Succeed(Sounding(*channel) ? ACTIVE_PLAYING : ACTIVE_STOPPED);
}

bool ChannelPlay(Handle handle, bool restart)
{
    Channel* channel = FindChannel(handle);
    if (!channel)
        return Fail(ERROR_HANDLE, false);
    // With CONFIG_PAUSE_NOPLAY set, nothing can start while the device is paused.
    if (g_Settings.pauseNoPlay && g_Device.paused)
        return Fail(ERROR_START, false);
    // A sounding channel is left alone unless `restart` is set; a restart plays from 0. Otherwise
    // it resumes from its frozen or elapsed position. A non-looping channel that ran to its end
    // resumes at `length`, so StartChannel succeeds without any sound.
    if (Sounding(*channel)) {
        if (!restart)
            return Succeed(true);
        Halt(handle, *channel);
        channel->position = 0;
    } else if (restart) {
        channel->position = 0;
    } else {
        bool sounding = false;
        channel->position = PositionOf(*channel, sounding);
    }
    return StartChannel(handle, *channel);
}

bool ChannelStop(Handle handle)
{
    Channel* channel = FindChannel(handle);
    if (!channel)
        return Fail(ERROR_HANDLE, false);
    Stop(handle, *channel);
    return Succeed(true);
}

bool ChannelSetFlags(Handle handle, std::uint32_t flags)
{
    Channel* channel = FindChannel(handle);
    if (!channel)
        return Fail(ERROR_HANDLE, false);
    // SAMPLE_8BITS keeps the device's value, and a new SAMPLE_LOOP waits for the next start.
    channel->flags = (channel->flags & SAMPLE_8BITS) | (flags & ~SAMPLE_8BITS);
    return Succeed(true);
}

bool ChannelSetAttributes(Handle handle, int freq, int volume, int pan)
{
    Channel* channel = FindChannel(handle);
    if (!channel)
        return Fail(ERROR_HANDLE, false);
    // Any `freq` other than -1 fails with ERROR_FREQ. A volume of -1 or a pan of -101 keeps the
    // current value, and an owned mixer takes the change at once.
    if (freq != -1)
        return Fail(ERROR_FREQ, false);
    if ((volume != -1 && (volume < 0 || volume > 100)) || (pan != -101 && (pan < -100 || pan > 100)))
        return Fail(ERROR_ILLPARAM, false);
    if (volume != -1)
        channel->volume = volume;
    if (pan != -101)
        channel->pan = pan;
    if (OwnsMixer(handle, *channel)) {
        Mix_Volume(channel->mixer, MixerVolume(*channel));
        ApplyPan(*channel);
    }
    return Succeed(true);
}

bool ChannelSetPosition(Handle handle, std::uint64_t position)
{
    Channel* channel = FindChannel(handle);
    if (!channel)
        return Fail(ERROR_HANDLE, false);
    // Positions are in bytes. 0 is always accepted, even on an empty chunk, and other positions
    // must lie inside the chunk.
    if (position > 0 && position >= channel->chunk->alen)
        return Fail(ERROR_POSITION, false);
    // Rounds down to a whole frame. Example: with 4-byte frames, 1023 becomes 1020.
    position -= position % FrameBytes();
    // A sounding channel restarts from the new place, and a silent one just stores it as not
    // started.
    if (Sounding(*channel)) {
        Halt(handle, *channel);
        channel->position = position;
        return StartChannel(handle, *channel);
    }
    channel->started = false;
    channel->position = position;
    return Succeed(true);
}

std::uint64_t ChannelGetPosition(Handle handle)
{
    const Channel* channel = FindChannel(handle);
    if (!channel)
        return Fail(ERROR_HANDLE, kFailedPosition);
    bool sounding = false;
    // In bytes, from the time-based position.
    return Succeed(PositionOf(*channel, sounding));
}

std::uint64_t ChannelGetLength(Handle handle)
{
    const Channel* channel = FindChannel(handle);
    if (!channel)
        return Fail(ERROR_HANDLE, kFailedPosition);
    // Bytes of the chunk in the device's format.
    return Succeed(static_cast<std::uint64_t>(channel->chunk->alen));
}

void SetClock(Clock clock)
{
    // Times already recorded from the old clock (start times, `pausedAt`, `pausedTotal`) are then
    // compared with the new clock's readings.
    g_Clock = std::move(clock);
}

} // namespace Audio
