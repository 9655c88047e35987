/*
 * Tests for the surface, screen, log and display-layer helpers. The fixture starts SDL video and a
 * DDraw object at normal cooperative level. Make then builds system-memory offscreen surfaces with
 * a chosen depth and channel masks and wraps each one in a CDXSurface that the fixture owns.
 * TearDown destroys those wrappers before it releases the DDraw object. Pixel reads and writes
 * happen between Lock and Unlock. The screen and log tests work without the fixture and feed in a
 * fake clock and a collecting text function.
 */
#include "engine/runtime/CDXLog.h"
#include "engine/runtime/CDXScreen.h"
#include "engine/runtime/CDXSurface.h"
#include "engine/runtime/FileVersion.h"
#include "platform/d3d/D3DLayer.h"
#include "OsTestSupport.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Plain surfaces of the display layer need SDL's video (here its dummy driver), no OpenGL.
class CDXSurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each ASSERT returns from SetUp on failure, so a failed step skips the ones after it and
        // can leave dd null.
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        ASSERT_EQ(DDraw::Create(&dd), DD_OK);
        ASSERT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    }
    void TearDown() override
    {
        // The wrappers go first so that no CDXSurface outlives the DDraw object. dd is checked
        // because SetUp may have stopped before DDraw::Create set it.
        surfaces.clear();
        if (dd)
            dd->Release();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Defaults give a 32-bit 8-8-8 RGB surface, and 8 bits selects a palette-indexed format. The
    // returned reference stays valid after later calls because the vector holds unique_ptrs, and
    // growing it moves only the pointers. Failure uses EXPECT rather than ASSERT because the
    // function must still return a reference.
    CDXSurface& Make(int width, int height, std::uint32_t bits = 32, std::uint32_t r = 0xFF0000,
                     std::uint32_t g = 0xFF00, std::uint32_t b = 0xFF)
    {
        DDSurfaceDesc desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        desc.width = static_cast<std::uint32_t>(width);
        desc.height = static_cast<std::uint32_t>(height);
        desc.pixelFormat.flags = bits == 8 ? DDPF_PALETTEINDEXED8 : DDPF_RGB;
        desc.pixelFormat.rgbBitCount = bits;
        desc.pixelFormat.rMask = r;
        desc.pixelFormat.gMask = g;
        desc.pixelFormat.bMask = b;
        DDSurface* surface = nullptr;
        EXPECT_EQ(dd->CreateSurface(desc, &surface), DD_OK);
        surfaces.push_back(std::make_unique<CDXSurface>());
        surfaces.back()->Attach(surface, width, height, nullptr);
        // The format is read after Attach, so GetPixelFormat reflects the masks passed in desc.
        surfaces.back()->ReadPixelFormat();
        return *surfaces.back();
    }

    DDraw* dd = nullptr;
    std::vector<std::unique_ptr<CDXSurface>> surfaces;
};

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file yields an empty vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t LE32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    // The fourth byte is widened before its shift by 24 because a promoted int would overflow for
    // bytes of 0x80 and up. For example, bytes 36 00 00 00 give 54.
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

} // namespace

TEST_F(CDXSurfaceTest, PixelFormatsGetTheirDepthCodes)
{
    struct Case
    {
        std::uint32_t bits, r, g, b;
        int depth;
    };
    // The two 16-bit cases differ only in green width: a 5-bit green (0x3E0) gives depth 15, and a
    // 6-bit green (0x7E0) gives 16.
    for (const Case& c : {Case{16, 0x7C00, 0x3E0, 0x1F, 15}, Case{16, 0xF800, 0x7E0, 0x1F, 16},
                          Case{24, 0xFF0000, 0xFF00, 0xFF, 24}, Case{32, 0xFF0000, 0xFF00, 0xFF, 32},
                          Case{8, 0, 0, 0, 8}}) {
        CDXSurface& surface = Make(4, 4, c.bits, c.r, c.g, c.b);
        EXPECT_EQ(surface.GetPixelFormat().depth, c.depth) << c.bits << " bits, green " << c.g;
    }
    // Each Make appends, so surfaces[1] is the 5-6-5 surface of the second case. Masks are stored
    // shifted down: 0xF800 >> 11 = 31 and 0x7E0 >> 5 = 63.
    const CDXSurface::PixelFormat& f565 = surfaces[1]->GetPixelFormat();
    EXPECT_EQ(f565.redMask, 31);
    EXPECT_EQ(f565.redShift, 11);
    EXPECT_EQ(f565.greenMask, 63);
    EXPECT_EQ(f565.greenShift, 5);
}

TEST_F(CDXSurfaceTest, LocksAndDeviceContextsAreCounted)
{
    CDXSurface& surface = Make(8, 8);
    // Lock and Unlock return the new count. Unlocking at zero returns DDERR_NOTLOCKED rather than
    // going negative.
    EXPECT_EQ(surface.Lock(), 1);
    EXPECT_EQ(surface.Lock(), 2);
    EXPECT_EQ(surface.Unlock(), 1);
    // Still locked: the pixels are there.
    EXPECT_NE(surface.GetPixels(), nullptr);
    EXPECT_EQ(surface.GetLockCount(), 1);
    EXPECT_EQ(surface.Unlock(), 0);
    EXPECT_EQ(surface.GetPixels(), nullptr);
    EXPECT_EQ(surface.Unlock(), DDERR_NOTLOCKED);

    // A second GetDC hands back the same handle and raises the count. ReleaseDC returns 0 while a
    // DC was outstanding and -1 once none is.
    void* dc = surface.GetDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(surface.GetDC(), dc);
    EXPECT_EQ(surface.ReleaseDC(), 0);
    EXPECT_EQ(surface.GetDCCount(), 1);
    EXPECT_EQ(surface.ReleaseDC(), 0);
    EXPECT_EQ(surface.GetDCCount(), 0);
    EXPECT_EQ(surface.ReleaseDC(), -1);
}

TEST_F(CDXSurfaceTest, ALostSurfaceIsRestoredOnceByTheLock)
{
    CDXSurface& surface = Make(8, 8);
    // Marks every layer surface lost. The next Lock restores this one before locking it.
    LoseAllD3DLayerSurfaces();
    EXPECT_EQ(surface.GetDDS()->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(surface.Lock(), 1);
    EXPECT_EQ(surface.GetDDS()->IsLost(), DD_OK);
    // Lost while locked: the unlock restores it as well.
    LoseAllD3DLayerSurfaces();
    EXPECT_EQ(surface.Unlock(), 0);
    EXPECT_EQ(surface.GetDDS()->IsLost(), DD_OK);
    // Nothing to reload from.
    EXPECT_EQ(surface.ReloadFromFile(), -2);
}

TEST_F(CDXSurfaceTest, LinesStopAtTheClipRectangle)
{
    // The surface is 600 rows tall but clipped to rows 0..99. A line from row 500 to row 5 is
    // therefore drawn only on rows 5 to 99, because the bottom edge is exclusive.
    CDXSurface& surface = Make(20, 600);
    surface.SetClipRect(DDRect{0, 0, 20, 100});
    ASSERT_EQ(surface.Lock(), 1);
    surface.VLine(500, 5, 3, 0x123456);
    for (int y : {4, 5, 99, 100})
        EXPECT_EQ(surface.GetPixel(3, y), (y >= 5 && y <= 99) ? 0x123456u : 0u) << "row " << y;
    // Read through the pixels themselves: GetPixel itself stops at the clip.
    std::uint32_t below;
    // At 32 bits, the pixel at (3, 100) starts at 100 * pitch + 3 * 4 bytes.
    std::memcpy(&below, surface.GetPixels() + 100 * surface.GetPitch() + 3 * 4, 4);
    EXPECT_EQ(below, 0u);

    // A line whose fixed row is outside, or whose span is wholly outside, draws nothing.
    surface.HLine(0, 19, 100, 0xFF);
    // This span lies wholly left of the clip.
    surface.HLine(-10, -1, 50, 0xFF);
    // Given right to left, this span is cut to columns 18 and 19 of the 20-wide surface.
    surface.HLine(25, 18, 60, 0xABCDEF);
    std::memcpy(&below, surface.GetPixels() + 100 * surface.GetPitch(), 4);
    EXPECT_EQ(below, 0u);
    EXPECT_EQ(surface.GetPixel(0, 50), 0u);
    EXPECT_EQ(surface.GetPixel(17, 60), 0u);
    EXPECT_EQ(surface.GetPixel(18, 60), 0xABCDEFu);
    EXPECT_EQ(surface.GetPixel(19, 60), 0xABCDEFu);
    surface.Unlock();
}

TEST_F(CDXSurfaceTest, BlendedPixelsMoveByAlphaOver256)
{
    CDXSurface& wide = Make(2, 1);
    CDXSurface& narrow = Make(2, 1, 16, 0xF800, 0x7E0, 0x1F);
    ASSERT_EQ(wide.Lock(), 1);
    wide.PutPixel(0, 0, 0xFF000000 | 0x204060);
    wide.PutAAPixel(0, 0, 0x60A0E0, 128);
    // Half way on each channel; the top byte is written 0.
    EXPECT_EQ(wide.GetPixel(0, 0), 0x4070A0u);
    wide.Unlock();
    ASSERT_EQ(narrow.Lock(), 1);
    narrow.PutPixel(0, 0, 0);
    // With alpha 256 the result is the full source, here all 16 bits set.
    narrow.PutAAPixel(0, 0, 0xFFFF, 256);
    EXPECT_EQ(narrow.GetPixel(0, 0), 0xFFFFu);
    narrow.Unlock();
}

TEST_F(CDXSurfaceTest, FillsStayInsideTheClipRectangle)
{
    CDXSurface& surface = Make(10, 10);
    surface.SetClipRect(DDRect{2, 2, 8, 8});
    // {0,0,5,5} meets the clip {2,2,8,8} in {2,2,5,5}. {8,8,10,10} lies wholly past the exclusive
    // right and bottom edges, so it still returns DD_OK but writes nothing.
    EXPECT_EQ(surface.Fill(DDRect{0, 0, 5, 5}, 0xFF00FF), DD_OK);
    EXPECT_EQ(surface.Fill(DDRect{8, 8, 10, 10}, 0xFFFFFF), DD_OK);
    ASSERT_EQ(surface.Lock(), 1);
    // The clip is widened before reading because GetPixel also stops at the clip.
    surface.SetClipRect(DDRect{0, 0, 10, 10});
    EXPECT_EQ(surface.GetPixel(1, 1), 0u);
    EXPECT_EQ(surface.GetPixel(2, 2), 0xFF00FFu);
    EXPECT_EQ(surface.GetPixel(4, 4), 0xFF00FFu);
    EXPECT_EQ(surface.GetPixel(5, 5), 0u);
    EXPECT_EQ(surface.GetPixel(9, 9), 0u);
    surface.Unlock();
}

TEST_F(CDXSurfaceTest, BitmapsArePaddedBottomUpRows)
{
    const TempFolder folder;
    const std::filesystem::path path = folder / "surface.bmp";
    CDXSurface& surface = Make(260, 3);
    ASSERT_EQ(surface.Lock(), 1);
    surface.PutPixel(0, 0, 0x112233);    // top row
    surface.PutPixel(249, 2, 0xAABBCC);  // bottom row, last column of the area
    surface.Unlock();

    const DDRect area{0, 0, 250, 3};
    // Each row of 250 pixels is 750 bytes, padded to 752, a multiple of 4. The header is 54 bytes,
    // with file size at 2, data offset at 10, width at 18, height at 22 and bit count at 28.
    ASSERT_EQ(surface.SaveAsBMP(path.c_str(), &area), 1);
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 54u + 752u * 3u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(LE32(bytes, 2), 54u + 752u * 3u);
    EXPECT_EQ(LE32(bytes, 10), 54u);
    EXPECT_EQ(LE32(bytes, 18), 250u);
    EXPECT_EQ(LE32(bytes, 22), 3u);
    EXPECT_EQ(bytes[28], 24);
    // The file's first row is the area's bottom one.
    const std::size_t last = 54 + 249 * 3;
    EXPECT_EQ((std::vector<std::uint8_t>{bytes[last], bytes[last + 1], bytes[last + 2], bytes[750 + 54], bytes[751 + 54]}),
              (std::vector<std::uint8_t>{0xCC, 0xBB, 0xAA, 0, 0}));
    // The third file row, at 54 + 2 * 752, holds the area's top row.
    const std::size_t top = 54 + 2 * 752;
    EXPECT_EQ((std::vector<std::uint8_t>{bytes[top], bytes[top + 1], bytes[top + 2]}),
              (std::vector<std::uint8_t>{0x33, 0x22, 0x11}));

    // 5-6-5 pixels widen to 8 bits a channel.
    CDXSurface& narrow = Make(1, 1, 16, 0xF800, 0x7E0, 0x1F);
    ASSERT_EQ(narrow.Lock(), 1);
    // 0xF81F holds red 31, green 0 and blue 31. Each channel is shifted up to 8 bits (0xF8). The
    // single 3-byte row pads to 4, giving 58 bytes.
    narrow.PutPixel(0, 0, 0xF81F);
    narrow.Unlock();
    ASSERT_EQ(narrow.SaveAsBMP(path.c_str()), 1);
    const std::vector<std::uint8_t> one = ReadBytes(path);
    ASSERT_EQ(one.size(), 58u);
    EXPECT_EQ((std::vector<std::uint8_t>{one[54], one[55], one[56]}), (std::vector<std::uint8_t>{0xF8, 0, 0xF8}));

    // An area reaching past the surface is cut to it, never read beyond.
    const DDRect beyond{250, 1, 300, 9};
    // {250,1,300,9} is cut to the 260x3 surface, leaving 10 columns and 2 rows. 30 bytes a row
    // pads to 32.
    ASSERT_EQ(surface.SaveAsBMP(path.c_str(), &beyond), 1);
    const std::vector<std::uint8_t> cut = ReadBytes(path);
    EXPECT_EQ(LE32(cut, 18), 10u);
    EXPECT_EQ(LE32(cut, 22), 2u);
    EXPECT_EQ(cut.size(), 54u + 32u * 2u);

    // No name; no front buffer to take an 8-bit surface's palette from.
    EXPECT_EQ(surface.SaveAsBMP(""), -1);
    // Returns -4 because an 8-bit surface has no front buffer to supply its palette.
    EXPECT_EQ(Make(2, 2, 8).SaveAsBMP(path.c_str()), -4);
}

// This test does not use the fixture, so SDL video was never initialised.
TEST(CDXScreenTest, WithoutADisplayObjectBothCreatesAreRefused)
{
    // SDL's video not started: the display object cannot be made.
    CDXScreen screen;
    EXPECT_EQ(screen.GetDD(), nullptr);
    EXPECT_EQ(screen.CreateWindowed(nullptr, 64, 48), -1);
    EXPECT_EQ(screen.CreateFullScreen(nullptr, 64, 48, 32), -1);
}

namespace {
std::uint64_t g_Now = 0;
// Returns g_Now so the test moves the screen's clock by hand.
std::uint64_t FakeNow()
{
    return g_Now;
}
} // namespace

TEST(CDXScreenTest, TheFrameRateIsKeptUntilMoreThanASecondHasPassed)
{
    g_Now = 0;
    CDXScreen::SetTimeSource(&FakeNow);
    {
        CDXScreen screen;
        // At 1000 ms exactly one second has passed, which is not more than a second, so no rate is
        // published yet.
        for (std::uint64_t t : {250, 500, 750, 1000}) {
            g_Now = t;
            screen.Flip(0, 1, 0);
        }
        EXPECT_EQ(screen.GetFPS(), 0);
        g_Now = 1001;
        // This is the fifth flip, and the four earlier frames over 1001 ms give 4000 / 1001, which
        // truncates to 3.
        screen.Flip(0, 1, 0);
        // Four frames counted over 1001 ms.
        EXPECT_EQ(screen.GetFPS(), 3);
        g_Now = 1500;
        // Only 499 ms have passed since 1001, so the rate is kept.
        screen.Flip(0, 1, 0);
        EXPECT_EQ(screen.GetFPS(), 3);
    }
    // Runs after the inner scope has destroyed the screen, so the default time source is back
    // before any other test.
    CDXScreen::SetTimeSource(nullptr);
}

namespace {
std::vector<std::string> g_Lines;
void CollectLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char text[512];
    // vsnprintf truncates anything past 511 characters and always terminates the buffer.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    g_Lines.push_back(text);
}
} // namespace

TEST(CDXLogTest, LinesGoToTheTextFunctionAsDataAndAreCut)
{
    CDXLog log;
    EXPECT_THAT(log.GetFileName(), ::testing::MatchesRegex("cdx[0-9]{14}\\.log"));
    g_Lines.clear();
    log.SetTextFunction(&CollectLine);
    log.SetFlags(CDXLog::CDXLOG_TEXTFUNCTION);
    // "100% sure" arrives as an argument and must reach the text function unformatted: its % is
    // not read as a conversion.
    log.Write("START: %s", "100% sure");
    // Dropped at the default level. After SetLevel(2), WriteDetail does come through.
    log.WriteDetail("only at level 2");
    log.Write("%s", std::string(400, 'x').c_str());
    log.SetLevel(2);
    log.WriteDetail("now %d", 2);
    ASSERT_EQ(g_Lines.size(), 3u);
    EXPECT_THAT(g_Lines[0], ::testing::MatchesRegex("CDX: [0-9]+: START: 100% sure\n"));
    // The 400-character line is cut to exactly 256 characters.
    EXPECT_EQ(g_Lines[1].size(), 256u);
    EXPECT_THAT(g_Lines[2], ::testing::MatchesRegex("CDX: [0-9]+: now 2\n"));
}

TEST(D3DLayerTest, WithoutOpenGLTheProbesAndTheVersionReportSaySo)
{
    // A library name that cannot be loaded makes the probe report false.
    EXPECT_FALSE(IsD3DLayerLibraryPresent("libno-such-gl.so.1"));
    // The test main runs without an X display.
    EXPECT_FALSE(CanBringUpD3DLayer());
    std::uint32_t packed = 1;
    char text[16] = "x";
    // The version query fails with 0 and clears both of its outputs.
    EXPECT_EQ(GetDXVersion(&packed, text, sizeof(text)), 0u);
    EXPECT_EQ(packed, 0u);
    EXPECT_STREQ(text, "");
    EXPECT_THAT(DDErrorText(DDERR_SURFACELOST), ::testing::StartsWith("DDERR_SURFACELOST"));
}

TEST(D3DLayerTest, RenderersOnTheProcessorAreToldFromGraphicsCards)
{
    const struct
    {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"GDI Generic", true},
        {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSoftwareOpenGLRenderer(c.renderer), c.software) << (c.renderer ? c.renderer : "(null)");
}
