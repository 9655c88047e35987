/*
 * Tests the SDL_image-based loader and the Image file helpers: which locations the loader accepts,
 * how decoded pictures are converted and flagged, how failures are reported, and how size limits
 * stop oversized files and pictures before decoding. Pictures are built in memory by the imagetest
 * encoders, written into a per-fixture temporary folder where needed, and checked through PixelAt
 * and the cached log. Small byte helpers forge PNG headers and patch BMP and GIF headers to claim
 * sizes far beyond the limits.
 */
#include "engine/runtime/Image.h"

#include "ImageTestSupport.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace imagetest;

namespace {

class SDLImageLoaderTest : public ImageFixture
{
protected:
    ResourceInfo& Entry(const std::string& location, const std::string& bytes)
    {
        // Each call replaces info, so a reference from an earlier call must not be used after the
        // next one.
        info = std::make_unique<ResourceInfo>();
        info->SetLocation(location);
        // The reader serves the given bytes from memory.
        info->SetReader(new FakeCoreHost::MemoryReader(bytes));
        return *info;
    }

    SDLImageLoader loader;
    std::unique_ptr<ResourceInfo> info;
    // Pictures on disk; gone with the fixture, passed or failed.
    TempFolder temp;
};

} // namespace

TEST_F(SDLImageLoaderTest, AcceptsItsExtensionsCaseSensitively)
{
    EXPECT_EQ(loader.GetDescription(), "SDL_Image image file loader");
    const std::pair<const char*, bool> cases[] = {
        {"/data/ball.png", true}, {"x.jpeg", true}, {"x.jpg", true}, {"x.bmp", true},
        {".png", false},          {"x.PNG", false}, {"x.Jpg", false}, {"x.gif", false},
        {"png", false},           {"", false},
    };
    // Only an exact lowercase extension after a name is accepted; a bare extension or a missing
    // name is refused.
    for (const auto& [location, accepted] : cases) {
        ResourceInfo entry;
        entry.SetLocation(location);
        EXPECT_EQ(loader.CanLoad(entry), accepted) << location;
    }
}

TEST_F(SDLImageLoaderTest, LoadsPicturesIntoTheStandardFormatWithTheirMetadata)
{
    const std::vector<std::uint32_t> pixels = {0xFF112233, 0x80445566, 0x00778899, 0xFFAABBCC};
    ResourceInfo& entry = Entry("/data/pair.png", EncodePng(4, 1, true, pixels));
    // The metadata asks for two frames, which the image must report.
    entry.SetMetadata(Eval("{numFrames = 2, width = 2, height = 1}"));
    loader.LoadResource(entry.GetReader(), entry);
    EXPECT_EQ(entry.GetType(), RESOURCE_IMAGE);
    auto* image = dynamic_cast<Image*>(entry.GetResource());
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(SurfaceManager::IsStandardPixelFormat(image->GetSurface()->format));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(PixelAt(*image, x, 0), pixels[static_cast<std::size_t>(x)]) << x;
    // A picture with alpha gets no flags, and the entry's metadata object passes through to the
    // image.
    EXPECT_EQ(image->GetFlags(), 0u);
    EXPECT_EQ(image->GetNumFrames(), 2);
    EXPECT_EQ(image->GetMetadata(), entry.GetMetadata());

    // Pictures without alpha are drawn by copy.
    for (const std::string& bytes : {EncodePng(2, 1, false, {0xFF010203, 0xFF040506}),
                                     EncodeBmp(2, 1, {0xFF010203, 0xFF040506})}) {
        // Opaque PNG and BMP pictures get IMAGEFLAG_NO_ALPHA, and their surfaces lack
        // SDL_SRCALPHA.
        std::unique_ptr<Image> opaque = SDLImageLoader::LoadImageA(bytes.data(), bytes.size(), nullptr);
        EXPECT_EQ(opaque->GetFlags(), std::uint32_t{IMAGEFLAG_NO_ALPHA});
        EXPECT_EQ(PixelAt(*opaque, 1, 0), 0xFF040506u);
        EXPECT_FALSE(opaque->GetSurface()->flags & SDL_SRCALPHA);
    }
}

TEST_F(SDLImageLoaderTest, RefusesWhatItCannotRead)
{
    const std::string garbage = "not a picture at all";
    EXPECT_THROW(SDLImageLoader::LoadImageA(garbage.data(), garbage.size(), nullptr), ResourceLoadError);
    const std::string failure = FailureWithFunctionOf([&] { SDLImageLoader::LoadImageA(garbage.data(), garbage.size(), nullptr); });
    // Only the start of the message is fixed; SDL's own error text follows "error=".
    EXPECT_EQ(failure.rfind("SDLImageLoader::LoadImageA: Could not load image:\nerror=", 0), 0u) << failure;

    ResourceInfo& entry = Entry("/data/a.png", "x");
    EXPECT_EQ(FailureWithFunctionOf([&] { loader.LoadResource(nullptr, entry); }),
              "SDLImageLoader::LoadResource: Assertion failed: (reader != 0)");
    // This replaces the earlier entry; an empty location trips the second assertion and leaves the
    // resource unset.
    ResourceInfo& nowhere = Entry("", "x");
    EXPECT_EQ(FailureWithFunctionOf([&] { loader.LoadResource(nowhere.GetReader(), nowhere); }),
              "SDLImageLoader::LoadResource: Assertion failed: (location.empty() == false)");
    EXPECT_EQ(nowhere.GetResource(), nullptr);
}

TEST_F(SDLImageLoaderTest, MakeFromFileGivesAnImageOrNullWithAWarning)
{
    const std::filesystem::path dir = temp.Path();
    const std::filesystem::path file = dir / "chosen.png";
    {
        std::ofstream out(file, std::ios::binary);
        out << EncodePng(1, 1, true, {0x7F010203});
    }
    // A file loaded directly has nil metadata.
    std::unique_ptr<Image> image = Image::MakeFromFile(file.string());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelAt(*image, 0, 0), 0x7F010203u);
    EXPECT_TRUE(image->GetMetadata().IsNil());

    ClearLogCache();
    const std::string missing = (dir / "missing.png").string();
    EXPECT_EQ(Image::MakeFromFile(missing), nullptr);
    // A failure returns null and logs exactly one warning naming the file and the OS reason.
    EXPECT_EQ(GetCachedLogLines(),
              std::vector<std::string>{"WARNING: Image::MakeFromFile failed.\n Could not open file: \"" + missing +
                                       "\", No such file or directory\n"});
}

TEST_F(SDLImageLoaderTest, APictureFileMayHoldUpToTheCapAndNotAByteMore)
{
    const std::filesystem::path dir = temp.Path();
    const std::filesystem::path file = dir / "large.png";
    std::ofstream(file.string()).close();
    // Sparse: read as zeros, which no decoder takes for a picture.
    std::filesystem::resize_file(file, Image::kLargestPictureFile);
    try {
        Image::LoadFromFile(file.string());
        ADD_FAILURE() << "zeros are no picture";
    } catch (const ResourceLoadError& e) {
        EXPECT_EQ(e.GetMessage().rfind("Could not load image:", 0), 0u) << e.GetMessage();
    }

    // One byte more, 8388609 against 8388608, and the file is refused by its size before any
    // decoding.
    std::filesystem::resize_file(file, Image::kLargestPictureFile + 1);
    ClearLogCache();
    EXPECT_EQ(Image::MakeFromFile(file.string()), nullptr);
    EXPECT_EQ(GetCachedLogLines(),
              std::vector<std::string>{"WARNING: Image::MakeFromFile failed.\n Not a picture file: \"" + file.string() +
                                       "\" holds 8388609 bytes, more than the 8388608 a picture may have\n"});
}

namespace {

void PutBigEndian(std::string& bytes, std::size_t at, std::uint32_t value)
{
    // Most significant byte first, into at through at + 3.
    for (int i = 3; i >= 0; --i, value >>= 8)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
}

std::uint32_t Crc32(const std::string& bytes, std::size_t from, std::size_t count)
{
    std::uint32_t crc = 0xFFFFFFFF;
    // The same bitwise CRC-32 that PNG chunks carry, over count bytes from from.
    for (std::size_t i = from; i < from + count; ++i) {
        crc ^= static_cast<unsigned char>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A 1 by 1 PNG whose header claims the size. With its checksum mended the
// header is sound, as a decoder would take it; left stale, a decoder that is
// reached stops at the header before it makes a surface.
std::string PngClaiming(std::uint32_t width, std::uint32_t height, bool sound)
{
    std::string bytes = EncodePng(1, 1, true, {0xFF000000});
    // A PNG starts with the 8-byte signature and the IHDR length and type, so width sits at 16 and
    // height at 20, and the chunk's CRC at 29 covers 17 bytes from 12: the type and 13 data bytes.
    PutBigEndian(bytes, 16, width);
    PutBigEndian(bytes, 20, height);
    if (sound)
        PutBigEndian(bytes, 29, Crc32(bytes, 12, 17));
    return bytes;
}

// 1 by 1, one colour, as the smallest GIF encoders write it.
const char kOnePixelGif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                            "!\xf9\x04\x00\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
                            "D\x01\x00;";

} // namespace

TEST_F(SDLImageLoaderTest, APictureThatCannotBeDecodedIsNamedWithTheReasonAndNothingHugeIsDecoded)
{
    const std::filesystem::path dir = temp.Path();
    const std::string good = EncodePng(2, 2, true, {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000});
    // 33554432 is 16384 x 2048, the exact product used by the at-the-pixels case.
    const std::string tooLarge = " pixels, too large to decode: a picture may be at most 16384 pixels wide and high "
                                 "and hold at most 33554432 pixels";
    // A JPEG's size stands in its frame marker, here after an APP0 segment;
    // the scan and the end follow, as a decoder looks for them.
    const char jpeg[] = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
                        "\xFF\xC0\x00\x11\x08\xFF\xFF\xFF\xFF\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01"
                        "\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00\x00\xFF\xD9";
    const std::string hugeJpeg(jpeg, sizeof(jpeg) - 1);
    // Rows from the top: a negative height.
    std::string hugeBmp = EncodeBmp(1, 1, {0xFF000000});
    // Written big-endian, the bytes land as 20 4E 00 00, which reads little-endian as 0x4E20, or
    // 20000, in the BMP width field.
    PutBigEndian(hugeBmp, 18, 0x204E0000);  // 20000, little-endian
    // -20000 is 0xFFFFB1E0, so the reversed bytes read back little-endian as that value.
    PutBigEndian(hugeBmp, 22, 0xE0B1FFFF);  // -20000
    // A GIF of a 1 by 1 screen whose picture is 20000 by 20000.
    std::string hugeGif(kOnePixelGif, sizeof(kOnePixelGif) - 1);
    // Past the separator and two 16-bit position fields (5 bytes) lie the picture's width and
    // height, each set to 0x4E20, or 20000, little-endian.
    hugeGif.replace(hugeGif.find(",\x00\x00\x00\x00\x01\x00\x01\x00", 0, 9) + 5, 4, "\x20\x4E\x20\x4E", 4);

    struct Case
    {
        const char* name;
        std::string bytes;
        std::string reason;
    };
    // 16384 x 1 and 16384 x 2048 sit exactly on the limits, pass the size check and stop at their
    // stale checksums; 1 x 16385 exceeds the side and 8192 x 4097 = 33562624 exceeds the pixel
    // cap.
    const std::vector<Case> cases = {
        {"empty.png", "", "the file is empty"},
        {"one-byte.png", "\x89", "the file holds only 1 byte, too few for a picture"},
        {"notes.png", "These are notes, no picture at all.\n", "it is no PNG, JPEG, BMP or GIF picture"},
        {"cut-in-its-header.png", good.substr(0, 20),
         "the PNG picture is cut short before its size and cannot be decoded"},
        {"cut-after-its-header.png", good.substr(0, 40), "Error reading the PNG file."},
        {"huge.png", PngClaiming(30000, 30000, true), "the PNG picture is 30000 x 30000" + tooLarge},
        // The limits: one pixel in reaches the decoder, one pixel out does not.
        {"at-the-side.png", PngClaiming(16384, 1, false), "Error reading the PNG file."},
        {"past-the-side.png", PngClaiming(1, 16385, true), "the PNG picture is 1 x 16385" + tooLarge},
        {"at-the-pixels.png", PngClaiming(16384, 2048, false), "Error reading the PNG file."},
        {"past-the-pixels.png", PngClaiming(8192, 4097, true), "the PNG picture is 8192 x 4097" + tooLarge},
        {"huge.jpg", hugeJpeg, "the JPEG picture is 65535 x 65535" + tooLarge},
        {"huge.bmp", hugeBmp, "the BMP picture is 20000 x 20000" + tooLarge},
        {"huge.gif", hugeGif, "the GIF picture is 20000 x 20000" + tooLarge},
    };
    for (const Case& each : cases) {
        const std::string path = (dir / each.name).string();
        std::ofstream(path, std::ios::binary) << each.bytes;
        ClearLogCache();
        // Each failure is one warning with the reason and the file's path.
        EXPECT_EQ(Image::MakeFromFile(path), nullptr) << each.name;
        EXPECT_EQ(GetCachedLogLines(),
                  std::vector<std::string>{"WARNING: Image::MakeFromFile failed.\n Could not load image:\nerror=" +
                                           each.reason + "\nfile=" + path + "\n"})
            << each.name;
    }

    // A picture of the game's data is named by its place.
    ResourceInfo& entry = Entry("images/notes.png", "These are notes.\n");
    // Through the loader, the failure names the resource's location instead of a disk path.
    EXPECT_EQ(FailureWithFunctionOf([&] { loader.LoadResource(entry.GetReader(), entry); }),
              "SDLImageLoader::LoadImageA: Could not load image:\nerror=it is no PNG, JPEG, BMP or GIF "
              "picture\nfile=images/notes.png");

    // Each kind goes to its own decoder, whatever the name says.
    const std::string gifPath = (dir / "photo.png").string();
    // A GIF under a .png name still decodes: the content chooses the decoder.
    std::ofstream(gifPath, std::ios::binary) << std::string(kOnePixelGif, sizeof(kOnePixelGif) - 1);
    std::unique_ptr<Image> gif = Image::MakeFromFile(gifPath);
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->GetFullSize().w, 1u);
    // Only the low 24 bits are compared, so the alpha byte is left out.
    EXPECT_EQ(PixelAt(*gif, 0, 0) & 0xFFFFFF, 0xFF0000u);
}
