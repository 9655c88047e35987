/*
 * Loads pictures and keeps them as Images whose pixels live in shared surface records. File bytes
 * are read with a size limit, and their header is parsed by hand to find the kind and pixel size.
 * Anything empty, unknown, cut short or too large is refused before the matching SDL_image decoder
 * runs. An Image holds one share of a surface record, an optional Lua metadata table and an
 * optional list of frame rectangles. Alpha flags decide how it is drawn, either by blending or by
 * copying. Every constructor undoes its partial work through DropEverything before rethrowing, and
 * the destructor calls the same routine.
 */
#include "engine/runtime/Image.h"

#include "engine/core/DataFile.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/runtime/ImageRenderer.h"
#include "engine/runtime/PerformanceCounters.h"
#include "engine/runtime/SDLImageRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <boost/format.hpp>

namespace {

// Times a pixel operation for the blit statistics, while they are measuring.
class PixelTimer
{
public:
    // When the blit statistics are not measuring, the manager is dropped so that no timing is done
    // and GetManager returns null to the caller.
    PixelTimer() : m_Manager(BlitPerformanceManager::GetInstance())
    {
        if (m_Manager && !m_Manager->IsMeasuring())
            m_Manager = nullptr;
        if (m_Manager)
            m_Counter.Start();
    }
    BlitPerformanceManager* GetManager() const { return m_Manager; }
    // Stops the counter, so it is meant to be read once, after the timed work.
    double ElapsedMilliseconds()
    {
        m_Counter.Stop();
        return m_Counter.GetElapsedTimeInMS();
    }

private:
    BlitPerformanceManager* m_Manager;
    TimeCounter m_Counter;
};

// Tables are remembered by their Lua identity, so a subtable reached twice, or through a cycle, is
// copied only once. The copy is recorded before its fields are filled, so a cycle ends at the copy
// in progress. Keys are deep-copied as well as values. A non-table is returned as it is.
LuaObject DeepCopy(const LuaObject& value, std::map<const void*, LuaObject>& copies)
{
    if (!value.IsTable())
        return value;
    lua_State* L = value.GetState().GetCState();
    value.Push();
    const void* identity = lua_topointer(L, -1);
    lua_pop(L, 1);
    auto found = copies.find(identity);
    if (found != copies.end())
        return found->second;
    LuaObject copy;
    copy.AssignNewTable(value.GetState());
    copies.emplace(identity, copy);
    for (LuaTableIterator it(value); it; ++it)
        copy.RawSetObject(DeepCopy(it.GetKey(), copies), DeepCopy(it.GetValue(), copies));
    return copy;
}

// The size arrives as text, because ReadWholeFile reports it in its error string when the limit is
// passed.
std::string TooLargeText(const std::string& path, const std::string& size)
{
    return (boost::format("Not a picture file: \"%1%\" holds %2% bytes, more than the %3% a picture may have") %
            path % size % Image::kLargestPictureFile).str();
}

// The bytes of a picture file: a pipe, a device or a huge file named as a
// player's photo is refused at once rather than read without end.
std::string ReadPictureFile(const std::string& path)
{
    std::string bytes;
    std::string error;
    // ReadWholeFile stops at Image::kLargestPictureFile bytes. Each result other than Read ends in
    // a ResourceLoadError that names the path.
    switch (ReadWholeFile(path, bytes, error, Image::kLargestPictureFile)) {
    case ReadResult::Read:
        return bytes;
    case ReadResult::NotAFile:
        VELK_THROW(ResourceLoadError, (boost::format("Not a picture file: \"%1%\" is %2%") % path % error).str());
    case ReadResult::TooLarge:
        VELK_THROW(ResourceLoadError, TooLargeText(path, error));
    case ReadResult::Missing:
        // A missing file gets the system's text for ENOENT; a Failed read keeps whatever reason
        // ReadWholeFile put in the error string.
        error = std::strerror(ENOENT);
        break;
    case ReadResult::Failed:
        break;
    }
    VELK_THROW(ResourceLoadError, (boost::format("Could not open file: \"%1%\", %2%") % path % error).str());
}

// What the first bytes of a picture file say: its kind and its size, read
// before anything is decoded.
struct PictureHeader
{
    enum class Kind { None, PNG, JPEG, BMP, GIF } kind = Kind::None;
    const char* name = "";
    // The kind is known, but the bytes end before its size.
    bool cutShort = false;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// Reads 1 to 4 bytes, most significant first. For example, the bytes 01 2C give 300.
std::uint32_t BigEndian(const unsigned char* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

// Reads 1 to 4 bytes, least significant first. For example, the bytes 2C 01 give 300.
std::uint32_t LittleEndian(const unsigned char* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

bool StartsWith(const unsigned char* bytes, std::size_t size, const char* signature, std::size_t length)
{
    return size >= length && std::memcmp(bytes, signature, length) == 0;
}

// The size in the first frame's header; a JPEG gives it in its first frame
// marker, which may follow any number of other segments.
void ReadJpegSize(const unsigned char* p, std::size_t size, PictureHeader& header)
{
    // Starts after the FF D8 start marker. Each pass skips to the next FF, then over any FF fill
    // bytes, to reach the marker code.
    std::size_t at = 2;
    for (;;) {
        while (at < size && p[at] != 0xFF)
            ++at;
        while (at < size && p[at] == 0xFF)
            ++at;
        if (at >= size) {
            header.cutShort = true;
            return;
        }
        const unsigned char marker = p[at++];
        // Markers that stand alone.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;
        // The image data, or its end, before any frame: the decoder refuses that itself.
        if (marker == 0xD9 || marker == 0xDA)
            return;
        if (at + 2 > size) {
            header.cutShort = true;
            return;
        }
        // The segment length counts its own two bytes, so adding it to at (which points at the
        // length) lands on the next marker.
        const std::size_t length = BigEndian(p + at, 2);
        // C0 to CF are frame markers, except C4, C8 and CC. A frame segment holds the length (2
        // bytes), the precision (1), the height (2) and the width (2), hence the offsets 3 and 5.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 7 > size) {
                header.cutShort = true;
                return;
            }
            header.height = BigEndian(p + at + 3, 2);
            header.width = BigEndian(p + at + 5, 2);
            return;
        }
        at += length;
    }
}

// A GIF's first picture may be larger than its screen: the decoder makes a
// surface of the picture's own size.
void ReadGifSize(const unsigned char* p, std::size_t size, PictureHeader& header)
{
    // The logical screen size at offsets 6 and 8 is the starting value. The caller has already
    // checked that there are at least 13 bytes.
    header.width = LittleEndian(p + 6, 2);
    header.height = LittleEndian(p + 8, 2);
    std::size_t at = 13;
    // A global colour table of 3 << (n+1) bytes follows the 13-byte screen descriptor. For
    // example, n = 7 gives 768 bytes.
    if (p[10] & 0x80)
        at += 3u << ((p[10] & 0x07) + 1);
    while (at < size) {
        if (p[at] == 0x21) {
            // An extension: its label, then blocks until an empty one.
            at += 2;
            while (at < size && p[at] != 0)
                at += p[at] + 1u;
            ++at;
        } else if (p[at] == 0x2C) {
            // The image descriptor holds left and top, then the width at +5 and the height at +7.
            // The larger of screen and picture is kept for each side.
            if (at + 9 <= size) {
                header.width = std::max<std::int64_t>(header.width, LittleEndian(p + at + 5, 2));
                header.height = std::max<std::int64_t>(header.height, LittleEndian(p + at + 7, 2));
            }
            return;
        } else {
            return;
        }
    }
}

PictureHeader ReadPictureHeader(const char* data, std::size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    PictureHeader header;
    // PNG: an 8-byte signature, then the first chunk's 4-byte length and its type at 12. The IHDR
    // width and height are at 16 and 20. A file of 24 bytes or more whose first chunk is not IHDR
    // keeps the size 0 and is left to the decoder.
    if (StartsWith(p, size, "\x89PNG\r\n\x1a\n", 8)) {
        header.kind = PictureHeader::Kind::PNG;
        header.name = "PNG";
        // The first chunk is the header, its size first.
        if (size < 24 || std::memcmp(p + 12, "IHDR", 4) != 0) {
            header.cutShort = size < 24;
            return header;
        }
        header.width = BigEndian(p + 16, 4);
        header.height = BigEndian(p + 20, 4);
    } else if (StartsWith(p, size, "\xFF\xD8\xFF", 3)) {
        header.kind = PictureHeader::Kind::JPEG;
        header.name = "JPEG";
        ReadJpegSize(p, size, header);
    } else if (StartsWith(p, size, "BM", 2)) {
        header.kind = PictureHeader::Kind::BMP;
        header.name = "BMP";
        if (size < 18) {
            header.cutShort = true;
            return header;
        }
        // The old header has 16-bit sizes; the later ones signed 32-bit, a
        // negative height meaning rows from the top.
        const bool old = LittleEndian(p + 14, 4) == 12;
        if (size < (old ? 22u : 26u)) {
            header.cutShort = true;
            return header;
        }
        if (old) {
            header.width = LittleEndian(p + 18, 2);
            header.height = LittleEndian(p + 20, 2);
        } else {
            // The sign is dropped, so a height of -100 (rows from the top) is checked as 100.
            header.width = std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(LittleEndian(p + 18, 4))));
            header.height = std::abs(static_cast<std::int64_t>(static_cast<std::int32_t>(LittleEndian(p + 22, 4))));
        }
    } else if (StartsWith(p, size, "GIF87a", 6) || StartsWith(p, size, "GIF89a", 6)) {
        header.kind = PictureHeader::Kind::GIF;
        header.name = "GIF";
        if (size < 13) {
            header.cutShort = true;
            return header;
        }
        ReadGifSize(p, size, header);
    }
    return header;
}

// Why the bytes are not decoded, or empty when the decoder may have them: a
// file of another kind, cut short before its size, or too large to hold.
std::string RefusalBeforeDecoding(const char* bytes, std::size_t size, PictureHeader& header)
{
    // The header is filled even when the bytes are refused, because the caller needs its kind to
    // choose the decoder.
    header = ReadPictureHeader(bytes, size);
    if (size == 0)
        return "the file is empty";
    // Shorter than any kind's signature and size: nothing can be said of its kind.
    if (size < 13 && (header.kind == PictureHeader::Kind::None || header.cutShort))
        return (boost::format("the file holds only %1% byte%2%, too few for a picture") % size %
                (size == 1 ? "" : "s")).str();
    if (header.kind == PictureHeader::Kind::None)
        return "it is no PNG, JPEG, BMP or GIF picture";
    if (header.cutShort)
        return (boost::format("the %1% picture is cut short before its size and cannot be decoded") % header.name)
            .str();
    // The side limits are tested first, so the product is only computed when both sides are within
    // kLargestPictureSide.
    if (header.width > Image::kLargestPictureSide || header.height > Image::kLargestPictureSide ||
        header.width * header.height > static_cast<std::int64_t>(Image::kLargestPicturePixels))
        return (boost::format("the %1% picture is %2% x %3% pixels, too large to decode: a picture may be at most "
                              "%4% pixels wide and high and hold at most %5% pixels") %
                header.name % header.width % header.height % Image::kLargestPictureSide %
                Image::kLargestPicturePixels).str();
    return std::string();
}

// Returns null for Kind::None. The caller only gets here after RefusalBeforeDecoding has ruled
// that kind out.
SDL_Surface* DecodePicture(SDL_RWops* stream, PictureHeader::Kind kind)
{
    // The decoder of the kind whose size was read, not whichever SDL_image guesses.
    switch (kind) {
    case PictureHeader::Kind::PNG:
        return IMG_LoadPNG_RW(stream);
    case PictureHeader::Kind::JPEG:
        return IMG_LoadJPG_RW(stream);
    case PictureHeader::Kind::BMP:
        return IMG_LoadBMP_RW(stream);
    case PictureHeader::Kind::GIF:
        return IMG_LoadGIF_RW(stream);
    case PictureHeader::Kind::None:
        break;
    }
    return nullptr;
}

// The comparison is case-sensitive, so ".PNG" does not match ".png".
bool EndsWith(const std::string& text, const char* suffix)
{
    const std::size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

} // namespace

// Each call starts with an empty memo, so sharing is only kept within a single copied value.
LuaObject DeepCopyLuaValue(const LuaObject& value)
{
    std::map<const void*, LuaObject> copies;
    return DeepCopy(value, copies);
}

// ---------------------------------------------------------------------------
// Construction

Image::Image(int frameWidth, int frameHeight, int numFrames, std::uint32_t flags) : m_Flags(flags)
{
    // The surface is numFrames frames wide in one row. For example, 32x32 with 4 frames gives a
    // 128x32 surface with frames at x = 0, 32, 64 and 96. A constructor that throws gets no
    // destructor call, so DropEverything must release what was made.
    try {
        InitFromSize(frameWidth * numFrames, frameHeight);
        BuildFrameRects(frameWidth, frameHeight, numFrames, 0);
        ApplyAlphaRule();
    } catch (...) {
        DropEverything();
        throw;
    }
}

Image::Image(SDL_Surface* surface, std::uint32_t flags, LuaObject* metadata) : m_Flags(flags), m_Metadata(metadata)
{
    try {
        FileSurface(surface);
        // The metadata may set colour-key and alpha flags, which ApplyAlphaRule then applies to
        // the surface. It may also build the frames. Without a numFrames entry, the whole surface
        // becomes a single frame.
        if (m_Metadata)
            ExtractRelevantMetadata();
        ApplyAlphaRule();
        if (!m_FrameRects)
            BuildFrameRects(GetSurface()->w, GetSurface()->h, 1, 0);
    } catch (...) {
        DropEverything();
        throw;
    }
}

Image::Image(SDL_Surface* surface, std::uint32_t flags, int frameWidth, int frameHeight, int numFrames,
             LuaObject* metadata)
    : m_Flags(flags), m_Metadata(metadata)
{
    try {
        FileSurface(surface);
        if (m_Metadata)
            ExtractRelevantMetadata();
        ApplyAlphaRule();
        // Runs after the metadata, so these explicit frames replace any frames the metadata built.
        BuildFrameRects(frameWidth, frameHeight, numFrames, 0);
    } catch (...) {
        DropEverything();
        throw;
    }
}

Image::Image(Resource* resource)
{
    VELK_ASSERT(dynamic_cast<Image *>(resource) != 0);
    ShareFrom(*static_cast<Image*>(resource));
}

Image::Image(const std::string& resourceName)
{
    // The resource named is taken from the catalog and its pixels are shared, not copied.
    Resource* resource = RequireResourceCatalog().AcquireResource(resourceName.c_str(), nullptr);
    VELK_ASSERT(dynamic_cast<Image *>(resource) != 0);
    ShareFrom(*static_cast<Image*>(resource));
}

Image::Image(const Image& other) : Resource()
{
    ShareFrom(other);
}

// Takes one more share of the source's surface record. SHARED_PIXELS makes CalcMemoryUsage count
// 0, so the pixels are not counted twice. OWNS_METADATA is set because a new LuaObject is made for
// the metadata here. The alpha rule is applied again to the shared surface, using the source's
// copied flags.
void Image::ShareFrom(const Image& source)
{
    m_SurfaceRecord = source.m_SurfaceRecord;
    m_SurfaceRecord->AddShare();
    m_Flags = IMAGEFLAG_OWNS_METADATA | IMAGEFLAG_SHARED_PIXELS | (source.m_Flags & kImageCopiedFlags);
    try {
        ApplyAlphaRule();
        if (source.m_Metadata)
            m_Metadata = new LuaObject(*source.m_Metadata);
        m_FrameRects = source.m_FrameRects;
        m_FrameWidth = source.m_FrameWidth;
        m_FrameHeight = source.m_FrameHeight;
        m_FrameGap = source.m_FrameGap;
        if (!m_FrameRects)
            BuildFrameRects(GetSurface()->w, GetSurface()->h, 1, source.m_FrameGap);
    } catch (...) {
        DropEverything();
        throw;
    }
}

Image::~Image()
{
    DropEverything();
}

// Sets the pointers to null, so a second call, as in a constructor's catch block followed by
// nothing else, does no harm. Metadata that belongs to someone else, such as a ResourceInfo, is
// never deleted here.
void Image::DropEverything() noexcept
{
    if (m_SurfaceRecord) {
        SurfaceManager::ReleaseRecordShare(m_SurfaceRecord);
        m_SurfaceRecord = nullptr;
    }
    m_FrameRects.reset();
    if ((m_Flags & IMAGEFLAG_OWNS_METADATA) && m_Metadata)
        delete m_Metadata;
    m_Metadata = nullptr;
}

void Image::InitFromSize(int width, int height)
{
    // Whether the new surface has an alpha channel follows IMAGEFLAG_ALPHA_SURFACE.
    SDL_Surface* surface =
        SurfaceManager::GetInstance()->CreateSurface(width, height, (m_Flags & IMAGEFLAG_ALPHA_SURFACE) != 0);
    if (!surface)
        VELK_THROW(ImageException, (boost::format("SDL_CreateRGBSurface failed: %1%") % SDL_GetError()).str());
    FileSurface(surface);
}

void Image::FileSurface(SDL_Surface* surface)
{
    // A failed decode, scale or rotation arrives here as no surface at all.
    if (!surface)
        VELK_THROW(ImageException, (boost::format("No surface to make an image of: %1%") % SDL_GetError()).str());
    // The record is kept even when the check below throws, so DropEverything still releases it.
    m_SurfaceRecord = SurfaceManager::GetInstance()->AddSDLSurface(surface);
    if (!m_SurfaceRecord->GetSDLSurface())
        VELK_THROW(ImageException, "A hardware surface cannot be made into an image.");
}

SDL_Surface* Image::GetHWSurface()
{
    // Asserts whenever it is called, so an image flagged IMAGEFLAG_VIDMEM fails in ApplyAlphaRule.
    VELK_ASSERT_MSG(false, "Image::GetHWSurface() is no longer supported.");
    return nullptr;
}

void Image::ApplyAlphaRule()
{
    // With NO_ALPHA set, per-surface alpha is turned off and VIDMEM and COMBINED_ALPHA are
    // cleared. Otherwise the surface blends with SDL_SRCALPHA at a full 255.
    if (m_Flags & IMAGEFLAG_VIDMEM)
        GetHWSurface();
    if (m_Flags & IMAGEFLAG_NO_ALPHA) {
        SetAlphaProperties(0, 0);
        m_Flags &= ~(IMAGEFLAG_VIDMEM | IMAGEFLAG_COMBINED_ALPHA);
    } else {
        SetAlphaProperties(SDL_SRCALPHA, 255);
        m_Flags &= ~IMAGEFLAG_NO_ALPHA;
    }
}

// ---------------------------------------------------------------------------
// Metadata

void Image::ExtractRelevantMetadata()
{
    VELK_ASSERT(m_Metadata != 0);
    // Width and height are corrected by writing into this object, so the metadata tells later
    // readers the true surface size.
    LuaObject metadata = *m_Metadata;
    if (!metadata.IsTable())
        return;

    const LuaObject colorKey = metadata["colorKey"];
    // colorKey = true keys on the top-left pixel and turns per-surface alpha off for good by
    // setting NO_ALPHA.
    if (colorKey.IsBoolean() && colorKey.GetBoolean()) {
        SetColorKeyFromTopLeftPixel();
        SetAlphaProperties(0, 0);
        m_Flags |= IMAGEFLAG_NO_ALPHA;
        m_Flags &= ~(IMAGEFLAG_VIDMEM | IMAGEFLAG_COMBINED_ALPHA);
    }

    // With numFrames present, width and height give the size of one frame, and gap_y, defaulting
    // to 0, gives the space between rows.
    if (metadata["numFrames"].IsInteger()) {
        VELK_ASSERT_MSG(metadata["width"].IsInteger(), "image metadata has numFrames, but not width");
        VELK_ASSERT_MSG(metadata["height"].IsInteger(), "image metadata has numFrames, but not height");
        const LuaObject gap = metadata["gap_y"];
        BuildFrameRects(metadata["width"].GetInteger(), metadata["height"].GetInteger(),
                        metadata["numFrames"].GetInteger(), gap.IsInteger() ? gap.GetInteger() : 0);
    } else {
        // Without numFrames, width and height must describe the whole surface. A missing value is
        // added and a wrong integer is overwritten. Values that are not integers are left alone.
        const Size full = GetFullSize();
        const int fullWidth = static_cast<int>(full.w);
        const int fullHeight = static_cast<int>(full.h);
        const LuaObject width = metadata["width"];
        if (width.IsNil()) {
            Log(3, "metadata for image contains no width information. \n\tSetting width to %d.\n", fullWidth);
            metadata.SetInteger("width", fullWidth);
        } else if (width.IsInteger() && width.GetInteger() != fullWidth) {
            Log(3, "metadata for image contains incorrect width information. \n\tWidth should be %d but is %d. "
                   "Correcting.\n",
                fullWidth, width.GetInteger());
            metadata.SetInteger("width", fullWidth);
        }
        const LuaObject height = metadata["height"];
        if (height.IsNil()) {
            Log(3, "metadata for image contains no height information. \n\tSetting height to %d.\n", fullHeight);
            metadata.SetInteger("height", fullHeight);
        } else if (height.IsInteger() && height.GetInteger() != fullHeight) {
            Log(3, "metadata for image contains incorrect height information. \n\tHeight should be %d but is %d. "
                   "Correcting.\n",
                fullHeight, height.GetInteger());
            metadata.SetInteger("height", fullHeight);
        }
    }

    // Any value keys the top-left colour, false included.
    if (!metadata["colorKey"].IsNil())
        SetColorKeyFromTopLeftPixel();
    else
        SetColorKey(0, 0);

    // combinedAlpha is checked first and wins when both it and noAlpha are true.
    const LuaObject combinedAlpha = metadata["combinedAlpha"];
    const LuaObject noAlpha = metadata["noAlpha"];
    if (combinedAlpha.IsBoolean() && combinedAlpha.GetBoolean()) {
        m_Flags |= IMAGEFLAG_COMBINED_ALPHA;
        m_Flags &= ~IMAGEFLAG_NO_ALPHA;
    } else if (noAlpha.IsBoolean() && noAlpha.GetBoolean()) {
        DisableAlpha();
    }
}

LuaObject Image::GetMetadata() const
{
    // Returns a nil object when there is no metadata, never a null pointer.
    return m_Metadata ? *m_Metadata : LuaObject();
}

// The old table is only deleted when this image owns it and it is not the one being set. The new
// pointer is stored without changing the ownership flag.
void Image::SetMetadata(LuaObject* metadata)
{
    if ((m_Flags & IMAGEFLAG_OWNS_METADATA) && m_Metadata && m_Metadata != metadata)
        delete m_Metadata;
    m_Metadata = metadata;
}

// ---------------------------------------------------------------------------
// Frames and sizes

void Image::BuildFrameRects(int frameWidth, int frameHeight, int numFrames, int gapY)
{
    // Frames are laid left to right and wrap to a new row when the next one would not fit. For
    // example, on a 100-wide surface with 40x30 frames, a gap of 2 and 5 frames, the frames sit at
    // (0,0), (40,0), (0,32), (40,32) and (0,64). The coordinates are narrowed to 16 bits for Rect.
    VELK_ASSERT(numFrames > 0);
    const Size full = GetFullSize();
    // Any earlier frame list is replaced.
    m_FrameRects.emplace();
    m_FrameRects->reserve(static_cast<std::size_t>(numFrames));
    m_FrameWidth = full.w;
    m_FrameHeight = full.h;
    m_FrameGap = gapY;
    const long long surfaceWidth = full.w;
    long long x = 0;
    long long y = 0;
    for (int i = 0; i < numFrames; ++i) {
        if (x > surfaceWidth - frameWidth) {
            x = 0;
            y += static_cast<long long>(frameHeight) + gapY;
        }
        AddFrameRect(Rect(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                          static_cast<std::uint16_t>(frameWidth), static_cast<std::uint16_t>(frameHeight)));
        x += frameWidth;
    }
}

// m_FrameWidth and m_FrameHeight hold the common frame size, or 0 once frames of different sizes
// have been added.
void Image::AddFrameRect(const Rect& rect)
{
    if (m_FrameRects->empty()) {
        m_FrameWidth = rect.w;
        m_FrameHeight = rect.h;
    } else if (rect.w != m_FrameWidth || rect.h != m_FrameHeight) {
        m_FrameWidth = 0;
        m_FrameHeight = 0;
    }
    m_FrameRects->push_back(rect);
}

Rect Image::GetFrameRect(int frame) const
{
    // Without a frame list, every frame number gives the whole surface.
    if (!m_FrameRects) {
        const Size full = GetFullSize();
        return Rect(0, 0, static_cast<std::uint16_t>(full.w), static_cast<std::uint16_t>(full.h));
    }
    VELK_ASSERT(frame >= 0);
    VELK_ASSERT(frame < (int)m_FrameRects->size());
    return (*m_FrameRects)[static_cast<std::size_t>(frame)];
}

int Image::GetNumFrames() const
{
    return m_FrameRects ? static_cast<int>(m_FrameRects->size()) : 1;
}

Image::Size Image::GetFullSize() const
{
    SDL_Surface* surface = GetSurface();
    return {static_cast<std::uint32_t>(surface->w), static_cast<std::uint32_t>(surface->h)};
}

SDL_Surface* Image::GetSurface() const
{
    return m_SurfaceRecord->GetSDLSurface();
}

void Image::MarkPixelsChanged()
{
    if (m_SurfaceRecord)
        m_SurfaceRecord->MarkChanged();
}

// Counts Bpp x w x h without the row padding. For example, a 128x32 image at 4 bytes per pixel
// uses 16384 bytes.
std::size_t Image::CalcMemoryUsage(bool force)
{
    if ((m_Flags & IMAGEFLAG_SHARED_PIXELS) && !force)
        return 0;
    SDL_Surface* surface = GetSurface();
    return static_cast<std::size_t>(surface->format->BytesPerPixel) * static_cast<std::size_t>(surface->h) *
           static_cast<std::size_t>(surface->w);
}

// ---------------------------------------------------------------------------
// Alpha and colour key

void Image::SetAlphaProperties(std::uint32_t flag, std::uint8_t alpha)
{
    if (SDL_SetAlpha(GetSurface(), flag, alpha) != 0) {
        VELK_THROW(ImageException, (boost::format("SetAlpha failed:\nflag = %1%\nalpha = %2%\nerror = %3%") % flag %
                                    static_cast<int>(alpha) % SDL_GetError())
                                       .str());
    }
}

void Image::SetColorKey(std::uint32_t flag, std::uint32_t key)
{
    if (SDL_SetColorKey(GetSurface(), flag, key) != 0) {
        VELK_THROW(ImageException,
                   (boost::format("SetColorKey failed:\nflag = %1%\nkey = %2%\nerror = %3%") % flag % key % SDL_GetError())
                       .str());
    }
}

void Image::SetColorKeyFromTopLeftPixel()
{
    SDL_Surface* surface = GetSurface();
    std::uint32_t key = 0;
    if (surface->w > 0 && surface->h > 0) {
        // The first 32-bit value of row 0 is read under a lock. An empty surface uses key 0.
        SurfaceLock lock(surface);
        key = PixelRow(surface, 0)[0];
    }
    SetColorKey(SDL_SRCCOLORKEY, key);
}

std::uint32_t Image::AlphaFlagsOf(const SDL_Surface* surface)
{
    // A format without an alpha mask gives NO_ALPHA, so such pictures are drawn by plain copy.
    return surface->format->Amask ? 0u : std::uint32_t{IMAGEFLAG_NO_ALPHA};
}

void Image::DisableAlpha()
{
    SetAlphaProperties(0, 0);
    m_Flags |= IMAGEFLAG_NO_ALPHA;
    m_Flags &= ~(IMAGEFLAG_VIDMEM | IMAGEFLAG_COMBINED_ALPHA);
}

void Image::RefreshVideoSurface(bool deleteFirst)
{
    SurfaceManager* manager = SurfaceManager::GetInstance();
    // deleteFirst drops the SURFACETYPE_D3D copy before it is made again from the SURFACETYPE_SDL
    // one.
    if (deleteFirst)
        manager->DeleteSurfaceOfType(m_SurfaceRecord, SURFACETYPE_D3D);
    manager->Node_RefreshSurfaceType(m_SurfaceRecord, SURFACETYPE_D3D, SURFACETYPE_SDL);
}

// ---------------------------------------------------------------------------
// Drawing into other images

void Image::DrawOnto(const Rect* sourceRect, Image* target, const Rect* destRect)
{
    // NO_ALPHA copies, COMBINED_ALPHA uses the combined-alpha blend, and anything else blends by
    // per-pixel alpha.
    int shaderType = SHADERTYPE_BLENDPIXELALPHA;
    if (m_Flags & IMAGEFLAG_NO_ALPHA)
        shaderType = SHADERTYPE_COPY;
    else if (m_Flags & IMAGEFLAG_COMBINED_ALPHA)
        shaderType = SHADERTYPE_BLENDCOMBINEDALPHA;
    SDLImageRenderer renderer(target);
    renderer.DrawImage(this, shaderType, destRect, sourceRect, 255, 0.0f, false, false);
}

void Image::DrawFrameOnto(Image* target, int x, int y, int frame)
{
    const Point<int> at(x, y);
    // A negative frame draws the whole surface.
    if (frame < 0) {
        AlphaBlitOnto(nullptr, target, &at);
        return;
    }
    const Rect source = GetFrameRect(frame);
    AlphaBlitOnto(&source, target, &at);
}

void Image::DrawFrameOntoImage(Image* target, int x, int y, int frame)
{
    const Size full = GetFullSize();
    // Copies the pixels, alpha included, without blending. The destination rectangle takes the
    // source's size.
    const Rect source = frame < 0 ? Rect(0, 0, static_cast<std::uint16_t>(full.w), static_cast<std::uint16_t>(full.h))
                                  : GetFrameRect(frame);
    const Rect dest(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), source.w, source.h);
    SDLImageRenderer renderer(target);
    renderer.DrawImage(this, SHADERTYPE_COPY, &dest, &source, 255, 0.0f, false, false);
}

void Image::AlphaBlitOnto(const Rect* sourceRect, Image* target, const Point<int>* targetPoint)
{
    PixelTimer timer;
    SDL_Surface* source = GetSurface();
    SDL_Surface* dest = target->GetSurface();
    // Both surfaces must be 32-bit. Alpha is read from the top byte, and the three colour bytes
    // below it are at shifts 0, 8 and 16.
    VELK_ASSERT(source->format->BytesPerPixel == 4 && dest->format->BytesPerPixel == 4);

    int sx = 0, sy = 0, w = source->w, h = source->h;
    if (sourceRect) {
        sx = sourceRect->x;
        sy = sourceRect->y;
        w = sourceRect->w;
        h = sourceRect->h;
    }
    int dx = targetPoint ? targetPoint->x : 0;
    int dy = targetPoint ? targetPoint->y : 0;
    // When ClipBlit returns false, nothing is drawn and no time is recorded.
    if (!ClipBlit(source->w, source->h, dest->w, dest->h, sx, sy, dx, dy, w, h))
        return;

    target->MarkPixelsChanged();
    {
        SurfaceLock sourceLock(source);
        SurfaceLock destLock(dest);
        for (int row = 0; row < h; ++row) {
            const std::uint32_t* s = PixelRow(source, sy + row) + sx;
            std::uint32_t* d = PixelRow(dest, dy + row) + dx;
            for (int i = 0; i < w; ++i) {
                const std::uint32_t sp = s[i];
                const std::uint32_t dp = d[i];
                const std::uint32_t da = dp >> 24;
                // A fully transparent destination pixel takes the source pixel as it is.
                if (da == 0) {
                    d[i] = sp;
                    continue;
                }
                const std::uint32_t sa = sp >> 24;
                // The output alpha is da + sa - da*sa/255. For example, da = 128 and sa = 128 give
                // 128 + 128 - 64 = 192. Since da*sa/255 never exceeds sa, the unsigned subtraction
                // stays non-negative.
                std::uint32_t out = ((da + (sa - da * sa / 255)) & 0xFF) << 24;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const std::uint32_t sc = (sp >> shift) & 0xFF;
                    const std::uint32_t dc = (dp >> shift) & 0xFF;
                    // Divided by 256, not 255: an opaque source lands one step short.
                    out |= ((sa * sc + (255 - sa) * dc) >> 8) << shift;
                }
                d[i] = out;
            }
        }
    }
    if (BlitPerformanceManager* blits = timer.GetManager())
        blits->AddCompositing(w, h, timer.ElapsedMilliseconds());
}

void Image::ApplyAlphaMask(Image* mask)
{
    PixelTimer timer;
    SDL_Surface* surface = GetSurface();
    SDL_Surface* maskSurface = mask->GetSurface();
    VELK_ASSERT(surface->format->BytesPerPixel == 4 && maskSurface->format->BytesPerPixel == 4);
    const std::uint32_t alphaMask = surface->format->Amask;
    const int alphaShift = surface->format->Ashift;
    const std::uint32_t maskAlphaMask = maskSurface->format->Amask;
    const int maskAlphaShift = maskSurface->format->Ashift;
    MarkPixelsChanged();
    {
        SurfaceLock lock(surface);
        SurfaceLock maskLock(maskSurface);
        for (int y = 0; y < surface->h; ++y) {
            std::uint32_t* p = PixelRow(surface, y);
            // Rows and columns outside the mask are cleared to 0, colour included.
            const std::uint32_t* m = y < maskSurface->h ? PixelRow(maskSurface, y) : nullptr;
            for (int x = 0; x < surface->w; ++x) {
                if (!m || x >= maskSurface->w) {
                    p[x] = 0;
                    continue;
                }
                const std::uint32_t ma = (m[x] & maskAlphaMask) >> maskAlphaShift;
                if (ma == 0) {
                    p[x] = 0;
                    continue;
                }
                const std::uint32_t a = (p[x] & alphaMask) >> alphaShift;
                // The alpha is only ever lowered to the mask's value. For example, a = 200 with a
                // mask of 100 becomes 100, while a = 50 stays 50.
                if (ma < a)
                    p[x] = (p[x] & ~alphaMask) | (ma << alphaShift);
            }
        }
    }
    // The accelerated copy is stale now; the next draw uploads the new pixels.
    SurfaceManager::GetInstance()->DeleteSurfaceOfType(m_SurfaceRecord, SURFACETYPE_D3D);
    if (BlitPerformanceManager* blits = timer.GetManager())
        blits->AddClip(surface->w, surface->h, timer.ElapsedMilliseconds());
}

// ---------------------------------------------------------------------------
// New images from this one

std::unique_ptr<Image> Image::ExtractFrame(int frame)
{
    const Rect rect = GetFrameRect(frame);
    // A fresh 1-frame image of the frame's size with flags 0, filled by copying the frame.
    auto result = std::make_unique<Image>(rect.w, rect.h, 1, 0);
    DrawFrameOntoImage(result.get(), 0, 0, frame);
    return result;
}

std::unique_ptr<Image> Image::Clone()
{
    // Shares the pixels with this image, so a change to the pixels of one shows in both.
    return std::make_unique<Image>(*this);
}

std::unique_ptr<Image> Image::CreateDeepCopy()
{
    const Size full = GetFullSize();
    // A surface of its own, a copy of the whole picture and its own metadata object. The frames
    // are then rebuilt from the common frame size and count.
    auto copy = std::make_unique<Image>(static_cast<int>(full.w), static_cast<int>(full.h), 1,
                                        IMAGEFLAG_OWNS_METADATA | (m_Flags & kImageCopiedFlags));
    copy->SetMetadata(new LuaObject(GetMetadata()));
    DrawFrameOntoImage(copy.get(), 0, 0, -1);
    copy->SetAlpha(m_Alpha);
    copy->BuildFrameRects(static_cast<int>(m_FrameWidth), static_cast<int>(m_FrameHeight), GetNumFrames(), m_FrameGap);
    return copy;
}

void Image::RegisterAsResource(const std::string& name)
{
    auto info = std::make_unique<ResourceInfo>();
    // The catalog entry gets a clone that shares the pixels, and ownership passes to the
    // ResourceInfo.
    info->SetResource(Clone().release());
    info->SetType(RESOURCE_IMAGE);
    RequireResourceCatalog().AddInfo(name, std::move(info));
}

std::unique_ptr<Image> Image::LoadFromFile(const std::string& path)
{
    const std::string bytes = ReadPictureFile(path);
    // No metadata is passed, so the image is one frame and its flags come only from the surface's
    // alpha mask.
    return SDLImageLoader::LoadImageA(bytes.data(), bytes.size(), nullptr, path);
}

std::unique_ptr<Image> Image::MakeFromFile(const std::string& path)
{
    try {
        // Any engine Exception, whether from reading or decoding, becomes a logged warning and a
        // null result.
        return LoadFromFile(path);
    } catch (const Exception& e) {
        LogWrite("WARNING: Image::MakeFromFile failed.\n %s\n", e.GetMessage().c_str());
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// The loader

bool SDLImageLoader::CanLoad(const ResourceInfo& info) const
{
    const std::string& location = info.GetLocation();
    // Five characters is the shortest name with one of these extensions, such as "a.png".
    if (location.size() < 5)
        return false;
    return EndsWith(location, ".png") || EndsWith(location, ".jpeg") || EndsWith(location, ".jpg") ||
           EndsWith(location, ".bmp");
}

void SDLImageLoader::LoadResource(FileReader* reader, ResourceInfo& info)
{
    const std::string& location = info.GetLocation();
    VELK_ASSERT(reader != 0);
    VELK_ASSERT(location.empty() == false);
    const char* bytes = nullptr;
    std::size_t size = 0;
    reader->Read(location, bytes, size);
    // The info's own metadata is passed by pointer. The image's flags come from AlphaFlagsOf, so
    // it does not own that metadata and never deletes it.
    std::unique_ptr<Image> image = LoadImageA(bytes, size, &info.GetMetadata(), location);
    info.SetResource(image.release());
    info.SetType(RESOURCE_IMAGE);
}

std::unique_ptr<Image> SDLImageLoader::LoadImageA(const char* bytes, std::size_t size, LuaObject* metadata,
                                                  const std::string& file)
{
    // The file name is appended to each error message when one is known.
    const std::string where = file.empty() ? std::string() : "\nfile=" + file;
    PictureHeader header;
    const std::string refusal = RefusalBeforeDecoding(bytes, size, header);
    if (!refusal.empty())
        VELK_THROW(ResourceLoadError, (boost::format("Could not load image:\nerror=%1%%2%") % refusal % where).str());
    // SDL_RWFromConstMem takes an int size, so larger buffers get no stream.
    SDL_RWops* stream = size <= static_cast<std::size_t>(INT_MAX)
                            ? SDL_RWFromConstMem(bytes, static_cast<int>(size))
                            : nullptr;
    if (!stream)
        VELK_THROW(ResourceLoadError,
                   (boost::format("SDL_RWFromMem failed:\nerror=%1%%2%") % SDL_GetError() % where).str());
    SDL_Surface* surface = DecodePicture(stream, header.kind);
    // The stream is closed as soon as decoding ends, whether or not a surface was made.
    SDL_RWclose(stream);
    if (!surface)
        VELK_THROW(ResourceLoadError,
                   (boost::format("Could not load image:\nerror=%1%%2%") % IMG_GetError() % where).str());
    return std::make_unique<Image>(surface, Image::AlphaFlagsOf(surface), metadata);
}
