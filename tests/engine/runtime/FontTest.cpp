// Fonts from the built game data, found by file name through the resource
// catalogue: measuring, rendering with and without fixed spacing, the shared
// renderers, script properties and templates, and the errors of bad fonts.

#include "engine/runtime/Font.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/TypeConversion.h"
#include "engine/core/VelkLuaState.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Canvas.h"
#include "engine/runtime/DrawableImageCollection.h"
#include "engine/runtime/Image.h"
#include "engine/runtime/ResourceExtensions.h"
#include "engine/runtime/ResourceManager.h"
#include "engine/runtime/Utility.h"
#include "OsTestSupport.h"
#include "support/FakeCoreHost.h"
#include "support/Failure.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// The scanner in SetUp reads the fonts that ship with the built game data from here.
const std::string kFontsDir = std::string(VELK_GAME_DATA_DIR) + "/fonts";
// Names the file in its exact case; the "dejavusans.ttf" case shows that lookup does not ignore
// case.
const std::string kSans = "DejaVuSans.ttf";
// Red 200, green 30 and blue 60 are 0xC8, 0x1E and 0x3C, so ink pixels read 0xC81E3C below the
// alpha byte.
const Color kInk{200, 30, 60, 255};

// Reads one 32-bit pixel; the tests take its top byte as alpha.
std::uint32_t PixelAt(const Image& image, int x, int y)
{
    return PixelRow(image.GetSurface(), y)[x];
}

// The width and height of one character as the font's renderer measures it alone.
Point<int> CharSize(const Font& font, char c)
{
    FontRendererInfo info;
    font.SaveFontRendererInfo(info);
    // The renderer is looked up by the font's own key instead of going through Font::GetTextSize,
    // so the size leaves out the font's spacing adjustment.
    return FontRendererCache::Find(info.fontName, info.pointSize, info.fontIndex)->GetTextSize(std::string(1, c));
}

// The exact text of a failed SetFont; with an empty error it gives just the prefix, for the cases
// whose ending comes from SDL_ttf.
std::string CouldNotSetFont(const std::string& name, int size, int index, const std::string& error)
{
    return "Assertion failed: (m_TTFFont != 0)\nMessage: Could not set font:\nname = " + name + "\npoint size = " +
           std::to_string(size) + "\nindex = " + std::to_string(index) +
           "\nerror (from TTF_OpenFontIndexRW) = " + error;
}

// The fonts of the data folder in the catalogue, SDL_ttf running, and the
// core's classes and the templates as the application loads them.
class FontTest : public ::testing::Test
{
protected:
    // The Lua state, type tables and classes are set up before the catalogue is scanned,
    // ResourceLoader.lua runs after the scan, and TTF_Init comes last; an ASSERT failing in SetUp
    // stops the test before its body runs.
    void SetUp() override
    {
        ClearLogCache();
        state = VelkLuaState::Create();
        VelkLuaState::RunStartupScript(state);
        TypeConversion::InitializeTypeTables();
        ClassManager::GetInstance()->InitializeClasses();
        manager = std::make_unique<ResourceManager>();
        manager->AddResourceScanner(std::make_unique<WindowsDirectoryResourceScanner>(kFontsDir, true, true));
        manager->ScanAll();
        VelkLuaState::DoResourceFile(state, "ResourceLoader.lua");
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    }

    void TearDown() override
    {
        // Every Font is a local of the test body and is gone by now, so any renderer still cached
        // means a reference was not released; this check has to come before TTF_Quit.
        EXPECT_EQ(FontRendererCache::GetRendererCount(), 0u) << "a font kept its renderer";
        TTF_Quit();
        manager.reset();
        host.DeleteFlaggedObjects();
        ClassManager::DestroyInstance();
        VelkLuaState::Destroy();
        ClearLogCache();
    }

    // Discards whatever the chunk returns; Eval instead prefixes "return" and pops the one result
    // as a LuaObject.
    void Run(const std::string& source) { VelkLuaState::LoadStringA(state, source, 0, 0); }

    LuaObject Eval(const std::string& expression)
    {
        VelkLuaState::LoadStringA(state, "return " + expression, 0, 1);
        return LuaObject::PopFrom(state);
    }

    // A catalogue entry of the given bytes under the name.
    void AddFile(const std::string& name, const std::string& bytes)
    {
        auto info = std::make_unique<ResourceInfo>();
        info->SetLocation(name);
        // Serves the bytes from memory, so broken font contents can be tested without files on
        // disk.
        info->SetReader(new FakeCoreHost::MemoryReader(bytes));
        manager->AddInfo(name, std::move(info));
    }

    // The cache is cleared in SetUp and TearDown, so the text holds only this test's lines.
    static std::string LogText()
    {
        std::string text;
        for (const std::string& line : GetCachedLogLines())
            text += line;
        return text;
    }

    FakeCoreHost host{4};
    LuaState state;
    std::unique_ptr<ResourceManager> manager;
};

} // namespace

TEST_F(FontTest, MeasuresTextCharacterByCharacterWithSpacingAndLines)
{
    Font font(kSans, 24, 0);
    // Baselines measured one character at a time: 'W' is wider than 'i', and both share the line
    // height.
    const Point<int> i = CharSize(font, 'i');
    const Point<int> w = CharSize(font, 'W');
    ASSERT_GT(i.x, 0);
    ASSERT_GT(w.x, i.x);
    ASSERT_GT(i.y, 20);
    ASSERT_EQ(w.y, i.y);

    EXPECT_EQ(font.GetTextSize(""), Point<int>(0, 0));
    // With no adjustment, widths add and the height is one line.
    EXPECT_EQ(font.GetTextSize("iW"), Point<int>(i.x + w.x, i.y));

    // The adjustment goes before every character but the text's first, also
    // before the first character of a later line.
    font.SetCharacterSpacingAdjustment(2);
    EXPECT_EQ(font.GetTextSize("iW"), Point<int>(i.x + w.x + 2, i.y));
    EXPECT_EQ(font.GetTextSize("i\nWW"), Point<int>(w.x + 2 + w.x + 2, 2 * i.y));
    // Four Ws have three gaps, 4 * w.x + 6, which is wider than the second line's 2 + i.x.
    EXPECT_EQ(font.GetTextSize("WWWW\ni"), Point<int>(4 * w.x + 3 * 2, 2 * i.y));
    // An empty line adds no height; a final line feed ends the last line.
    EXPECT_EQ(font.GetTextSize("i\n\ni\n"), Point<int>(i.x + 2, 2 * i.y));
    // The spacing setting decides rendering only; measuring is always spaced.
    EXPECT_FALSE(font.GetUseAdjustedCharacterSpacing());
}

TEST_F(FontTest, RendersWholeTextInTheInkColour)
{
    Font font(kSans, 32, 0);
    std::unique_ptr<Image> image = font.RenderToImage("Hi!", kInk);
    ASSERT_NE(image, nullptr);
    // Measured as a whole by the renderer, not character by character.
    const Point<int> whole = FontRendererCache::Find(kSans, 32, 0)->GetTextSize("Hi!");
    EXPECT_EQ(image->GetSize().w, static_cast<std::uint32_t>(whole.x));
    EXPECT_EQ(image->GetSize().h, static_cast<std::uint32_t>(whole.y));
    EXPECT_EQ(image->GetNumFrames(), 1);
    // Whole-text rendering sets neither of these flags; spaced rendering, checked further down,
    // sets the shared-pixels one.
    EXPECT_EQ(image->GetFlags() & (IMAGEFLAG_NO_ALPHA | IMAGEFLAG_SHARED_PIXELS), 0u);

    int opaque = 0, clear = 0;
    for (int y = 0; y < whole.y; ++y) {
        for (int x = 0; x < whole.x; ++x) {
            const std::uint32_t pixel = PixelAt(*image, x, y);
            const std::uint32_t alpha = pixel >> 24;
            opaque += alpha == 255;
            clear += alpha == 0;
            if (alpha != 0) {
                // Every pixel with any alpha has exactly the ink colour, so smoothing shows only
                // in the alpha byte.
                ASSERT_EQ(pixel & 0xFFFFFF, 0xC81E3Cu) << x << "," << y;
            }
        }
    }
    // "Hi!" at 32 points has more than 50 fully opaque pixels and still more clear background than
    // ink.
    EXPECT_GT(opaque, 50);
    EXPECT_GT(clear, opaque);
}

TEST_F(FontTest, SpacedRenderingComposesCharactersSideBySide)
{
    Font font(kSans, 28, 0);
    font.SetUseAdjustedCharacterSpacing(true);
    font.SetCharacterSpacingAdjustment(5);
    const Point<int> a = CharSize(font, 'a');
    const Point<int> l = CharSize(font, 'l');
    std::unique_ptr<Image> image = font.RenderToImage("al", kInk);
    // a, then the 5-pixel gap, then l; the height is the taller of the two.
    ASSERT_EQ(image->GetSize().w, static_cast<std::uint32_t>(a.x + 5 + l.x));
    ASSERT_EQ(image->GetSize().h, static_cast<std::uint32_t>(std::max(a.y, l.y)));
    EXPECT_EQ(font.GetTextSize("al").x, a.x + 5 + l.x);
    // Unlike whole-text rendering, this image has IMAGEFLAG_SHARED_PIXELS set.
    EXPECT_NE(image->GetFlags() & IMAGEFLAG_SHARED_PIXELS, 0u);

    // Over the cleared picture each character arrives as rendered alone, alpha
    // included, and the gap between them stays clear.
    IndividualFontRenderer* renderer = FontRendererCache::Find(kSans, 28, 0);
    std::unique_ptr<Image> aAlone = renderer->RenderText("a", kInk, false);
    std::unique_ptr<Image> lAlone = renderer->RenderText("l", kInk, false);
    // Each row is checked in three bands: a's columns, the five gap columns that must be zero, and
    // l's columns shifted by a.x + 5.
    for (int y = 0; y < a.y; ++y) {
        for (int x = 0; x < a.x; ++x)
            ASSERT_EQ(PixelAt(*image, x, y), PixelAt(*aAlone, x, y)) << x << "," << y;
        for (int x = a.x; x < a.x + 5; ++x)
            ASSERT_EQ(PixelAt(*image, x, y), 0u) << x << "," << y;
        for (int x = 0; x < l.x; ++x)
            ASSERT_EQ(PixelAt(*image, a.x + 5 + x, y), PixelAt(*lAlone, x, y)) << x << "," << y;
    }

    // A negative adjustment overlaps the characters.
    font.SetCharacterSpacingAdjustment(-3);
    // -3 overlaps the characters by three columns: a.x + l.x - 3.
    EXPECT_EQ(font.RenderToImage("al", kInk)->GetSize().w, static_cast<std::uint32_t>(a.x + l.x - 3));
    // One that leaves no width is refused.
    font.SetCharacterSpacingAdjustment(-1000);
    // At 28 points, a.x + l.x - 1000 is not above zero, so the width assertion fires.
    EXPECT_EQ(FailureOf([&] { font.RenderToImage("al", kInk); }), "Assertion failed: (finalSize.x > 0)");
}

TEST_F(FontTest, EmptyTextRendersToAnEmptyImageInBothModes)
{
    Font font(kSans, 16, 0);
    for (bool spaced : {false, true}) {
        SCOPED_TRACE(spaced);
        font.SetUseAdjustedCharacterSpacing(spaced);
        std::unique_ptr<Image> image = font.RenderToImage("", kInk);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetSize().w, 0u);
        EXPECT_EQ(image->GetSize().h, 0u);
        EXPECT_EQ(image->GetNumFrames(), 1);
        // No flags at all in either mode, so spaced rendering does not set shared pixels for empty
        // text.
        EXPECT_EQ(image->GetFlags(), 0u);
    }
}

TEST_F(FontTest, FontsOfOneKeyShareOneRendererUntilTheLastGoes)
{
    auto first = std::make_unique<Font>(kSans, 20, 0);
    auto second = std::make_unique<Font>(kSans, 20, 0);
    Font larger(kSans, 21, 0);
    IndividualFontRenderer* shared = FontRendererCache::Find(kSans, 20, 0);
    ASSERT_NE(shared, nullptr);
    // Both 20-point fonts hold the one renderer; the 21-point font has its own, making two.
    EXPECT_EQ(shared->GetReferenceCount(), 2);
    EXPECT_EQ(FontRendererCache::GetRendererCount(), 2u);

    // Setting the same key again takes the new reference before dropping the old.
    first->SetFont(kSans, 20, 0);
    EXPECT_EQ(FontRendererCache::Find(kSans, 20, 0), shared);
    EXPECT_EQ(shared->GetReferenceCount(), 2);

    // Destroying one user lowers the count, but the renderer stays while the other font uses it.
    first.reset();
    ASSERT_EQ(FontRendererCache::Find(kSans, 20, 0), shared);
    EXPECT_EQ(shared->GetReferenceCount(), 1);
    EXPECT_GT(second->RenderToImage("still open", kInk)->GetSize().w, 0u);

    // With its last user gone the 20-point renderer leaves the cache; only the 21-point one
    // remains.
    second.reset();
    EXPECT_EQ(FontRendererCache::Find(kSans, 20, 0), nullptr);
    EXPECT_EQ(FontRendererCache::GetRendererCount(), 1u);

    // Moving to 20 points releases the 21-point renderer, its only user, and opens a new 20-point
    // one, so one remains.
    larger.SetPointSize(20);
    EXPECT_EQ(larger.GetPointSize(), 20);
    EXPECT_EQ(FontRendererCache::Find(kSans, 21, 0), nullptr);
    EXPECT_NE(FontRendererCache::Find(kSans, 20, 0), nullptr);
    EXPECT_EQ(FontRendererCache::GetRendererCount(), 1u);
}

TEST_F(FontTest, ABadFontIsAClearErrorAndTheFontKeepsItsFace)
{
    // 4096 bytes of 'x' are not a font, and Empty.ttf has no bytes at all.
    AddFile("NotAFont.ttf", std::string(4096, 'x'));
    AddFile("Empty.ttf", "");
    struct Case
    {
        std::string name;
        int size;
        int index;
        std::string error;  // empty: SDL_ttf's own text, whatever it is
    };
    const Case cases[] = {
        {"NoSuch.ttf", 16, 0, "Could not find resource info with name = NoSuch.ttf"},
        {"dejavusans.ttf", 16, 0, "Could not find resource info with name = dejavusans.ttf"},
        {"", 16, 0, "Could not find resource info with name = "},
        {"NotAFont.ttf", 16, 0, ""},
        {"Empty.ttf", 16, 0, "the font file is empty or too large"},
        {kSans, 16, 7, ""},
        {kSans, 0, 0, "the point size must be at least 1"},
        {kSans, -4, 0, "the point size must be at least 1"},
        {kSans, 16, -1, "the face index must not be negative"},
    };

    // The face and spacing set here must survive every failed SetFont in the loop.
    Font font(kSans, 18, 0);
    font.SetCharacterSpacingAdjustment(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.size) + " " + std::to_string(c.index));
        const std::string failure = FailureOf([&] { font.SetFont(c.name, c.size, c.index); });
        if (c.error.empty()) {
            const std::string prefix = CouldNotSetFont(c.name, c.size, c.index, "");
            // The prefix has to match exactly; the extra length shows that SDL_ttf's message
            // followed it.
            EXPECT_EQ(failure.substr(0, prefix.size()), prefix);
            EXPECT_GT(failure.size(), prefix.size());
        } else {
            EXPECT_EQ(failure, CouldNotSetFont(c.name, c.size, c.index, c.error));
        }
        // The constructor fails with the same message as SetFont does.
        EXPECT_EQ(FailureOf([&] { Font fresh(c.name, c.size, c.index); }), failure);

        EXPECT_EQ(font.GetFontName(), kSans);
        EXPECT_EQ(font.GetPointSize(), 18);
        // Only the 18-point renderer exists, so a failed attempt leaves none behind.
        EXPECT_EQ(FontRendererCache::GetRendererCount(), 1u);
        EXPECT_GT(font.RenderToImage("ok", kInk)->GetSize().w, 0u);
    }
    // A wrong case gets a hint in the log.
    EXPECT_NE(LogText().find("There is no resource named \"dejavusans.ttf\", but there is \"DejaVuSans.ttf\""),
              std::string::npos);
}

TEST_F(FontTest, NoFontOpensWhileTheFontLibraryIsDown)
{
    // The fixture's TTF_Init is undone to test opening while the library is down; TTF_Init is
    // called again so TearDown still finds it running.
    TTF_Quit();
    EXPECT_EQ(FailureOf([] { Font font(kSans, 16, 0); }),
              CouldNotSetFont(kSans, 16, 0, "the font library is not running"));
    ASSERT_EQ(TTF_Init(), 0);
    EXPECT_TRUE(Font(kSans, 16, 0).HasRenderer());
}

TEST_F(FontTest, ABadFontInAScriptTableLeavesTheFontUnsetWithTheReasonInTheLog)
{
    // Built from a script table, a bad font does not throw; it logs the reason and stays without a
    // renderer.
    Font font(Eval("{ fontName = 'NoSuch.ttf', fontSize = 12 }"));
    EXPECT_FALSE(font.HasRenderer());
    EXPECT_NE(LogText().find("Could not set font:\nname = NoSuch.ttf\npoint size = 12"), std::string::npos)
        << LogText();
    // Text operations assert on m_Renderer != 0, and the face accessors below assert on
    // m_Renderer.
    EXPECT_EQ(FailureOf([&] { font.GetTextSize("x"); }), "Assertion failed: (m_Renderer != 0)");
    EXPECT_EQ(FailureOf([&] { font.RenderToImage("x", kInk); }), "Assertion failed: (m_Renderer != 0)");
    EXPECT_EQ(FailureOf([&] { font.GetFontName(); }), "Assertion failed: (m_Renderer)");
    EXPECT_EQ(FailureOf([&] { font.GetPointSize(); }), "Assertion failed: (m_Renderer)");
    EXPECT_EQ(FailureOf([&] { font.SetPointSize(10); }), "Assertion failed: (m_Renderer)");
}

TEST_F(FontTest, PropertiesAndTemplatesSetTheFontOnceNameAndSizeAreKnown)
{
    // Templates give the face: ButtonFont is Dosis-ExtraBold.otf at 22 points, DialogTitleFont is
    // 32 points.
    std::unique_ptr<Font> button = Font::CreateFromTable("ButtonFont");
    EXPECT_EQ(button->GetFontName(), "Dosis-ExtraBold.otf");
    EXPECT_EQ(button->GetPointSize(), 22);
    Font title(Eval("'DialogTitleFont'"));
    EXPECT_EQ(title.GetPointSize(), 32);
    // The base template names the plain style, which a font accepts.
    Font base(Eval("'Font'"));
    EXPECT_EQ(base.GetFontName(), kSans);
    EXPECT_EQ(base.GetPointSize(), 16);
    // The base template's plain style is accepted, so nothing is logged as a warning.
    EXPECT_EQ(LogText().find("WARNING"), std::string::npos) << LogText();

    // A table that names a template and adds fields overrides it: fontSize 30 replaces the
    // template's 22.
    Font font(Eval("{ resource = 'ButtonFont', fontSize = 30, useAdjustedCharacterSpacing = true,"
                   "  characterSpacingAdjustment = -2 }"));
    EXPECT_EQ(font.GetFontName(), "Dosis-ExtraBold.otf");
    EXPECT_EQ(font.GetPointSize(), 30);
    EXPECT_TRUE(font.GetUseAdjustedCharacterSpacing());
    EXPECT_EQ(font.GetCharacterSpacingAdjustment(), -2);

    // Exposes the font to Lua as the global "font" so its properties can be read and set from
    // script.
    state.GetGlobals().SetObject("font", font.GetLuaObject());
    EXPECT_EQ(Eval("font.fontName").GetString(), "Dosis-ExtraBold.otf");
    EXPECT_EQ(Eval("font.fontSize").GetInteger(), 30);
    EXPECT_EQ(Eval("font.fontIndex").GetInteger(), 0);
    EXPECT_EQ(Eval("font.characterSpacingAdjustment").GetInteger(), -2);
    EXPECT_TRUE(Eval("font.useAdjustedCharacterSpacing").GetBoolean());
    Run("font.fontSize = 12; font.fontName = 'DejaVuSans.ttf'");
    EXPECT_EQ(font.GetFontName(), kSans);
    EXPECT_EQ(font.GetPointSize(), 12);
    // Setting style, from script or by the integer call, ends in "Assertion failed: (false)".
    EXPECT_NE(FailureOf([&] { Run("font.style = Resources.FontStyle.Bold"); }).find("Assertion failed: (false)"),
              std::string::npos);
    EXPECT_EQ(FailureOf([&] { font.ApplyIntegerProperty("style", 2); }), "Assertion failed: (false)");

    LuaObject stored;
    stored.AssignNewTable(state);
    // The stored table has the class name and the three fields of the face.
    font.StoreProperties(stored);
    EXPECT_EQ(stored["class"].GetString(), "Font");
    EXPECT_EQ(stored["fontName"].GetString(), kSans);
    EXPECT_EQ(stored["fontSize"].GetInteger(), 12);
    EXPECT_EQ(stored["fontIndex"].GetInteger(), 0);

    // A name alone is not enough to open anything.
    Font partial;
    partial.ApplyStringProperty("fontName", kSans);
    EXPECT_FALSE(partial.HasRenderer());
    // GetPointSize asserts when there is no renderer, so reading 14 shows that adding the size
    // opened the font.
    partial.ApplyIntegerProperty("fontSize", 14);
    EXPECT_EQ(partial.GetPointSize(), 14);

    Run("made = CreateObject{ class = 'Font', fontName = 'DejaVuSans.ttf', fontSize = 10 }");
    // Object::FromLuaObject gives the C++ object behind the script's "made", and the unique_ptr
    // deletes it at the end of the test.
    std::unique_ptr<Object> made(Object::FromLuaObject(state.GetGlobal("made")));
    ASSERT_NE(dynamic_cast<Font*>(made.get()), nullptr);
    EXPECT_EQ(static_cast<Font*>(made.get())->GetPointSize(), 10);

    // A number is not a font description, so construction asserts IsFont.
    EXPECT_EQ(FailureOf([&] { Font number(Eval("5")); }), "Assertion failed: (Font::IsFont(params))");
}

TEST_F(FontTest, ACopyTakesTheFaceButNotTheSpacing)
{
    Font source(kSans, 20, 0);
    Font plainCopy(source);
    EXPECT_TRUE(plainCopy == source);
    // The copy shares the source's renderer and compares equal.
    EXPECT_EQ(FontRendererCache::Find(kSans, 20, 0)->GetReferenceCount(), 2);

    source.SetUseAdjustedCharacterSpacing(true);
    // The copy leaves adjusted spacing off, and equality takes spacing into account, so the two
    // now differ.
    Font spacedCopy(source);
    EXPECT_FALSE(spacedCopy.GetUseAdjustedCharacterSpacing());
    EXPECT_FALSE(spacedCopy == source);
    source.SetUseAdjustedCharacterSpacing(false);
    source.SetCharacterSpacingAdjustment(3);
    // A spacing adjustment of 3 is not copied either.
    EXPECT_FALSE(Font(source) == source);
    EXPECT_FALSE(Font(kSans, 19, 0) == Font(kSans, 20, 0));

    FontRendererInfo info;
    source.SaveFontRendererInfo(info);
    EXPECT_EQ(info.fontName, kSans);
    EXPECT_EQ(info.pointSize, 20);
    EXPECT_EQ(info.fontIndex, 0);

    // A font never set copies as one not set, rather than failing to open "".
    Font unset;
    Font unsetCopy(unset);
    EXPECT_FALSE(unsetCopy.HasRenderer());
    EXPECT_TRUE(unsetCopy == unset);
    // With no renderer there is no key to save, so the call asserts.
    EXPECT_EQ(FailureOf([&] { unset.SaveFontRendererInfo(info); }), "Assertion failed: (m_Renderer)");
}

TEST_F(FontTest, CharactersAsSeparateImagesSitWhereSpacedRenderingPutsThem)
{
    Font font(kSans, 24, 0);
    font.SetCharacterSpacingAdjustment(3);
    const Point<int> a = CharSize(font, 'a');
    const Point<int> b = CharSize(font, 'b');

    DrawableImageCollection collection;
    // The first character is placed at the origin and the second at 10 + a.x + 3, where spaced
    // rendering would put it.
    collection.SetOrigin(10, 4);
    font.RenderToDrawableImageCollection("ab", kInk, collection);
    ASSERT_EQ(collection.GetImageCount(), 2u);
    EXPECT_EQ(collection.GetOffset(0), Point<int>(10, 4));
    EXPECT_EQ(collection.GetOffset(1), Point<int>(10 + a.x + 3, 4));
    EXPECT_EQ(collection.GetExtent(), Point<int>(10 + a.x + 3 + b.x, 4 + std::max(a.y, b.y)));

    const Point<int> extent = collection.GetExtent();
    // The canvas is 8 pixels larger on each axis; Translate(2, 1) moves the ink so it starts at
    // (12, 5).
    Canvas canvas(extent.x + 8, extent.y + 8, CANVAS_DESTROY_TARGET);
    canvas.Translate(2, 1);
    collection.Draw(canvas);
    const Image& target = *canvas.GetTargetSurface();
    auto inked = [&](int left, int top, int right, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += PixelAt(target, x, y) != 0;
        return count;
    };
    EXPECT_GT(inked(12, 5, 12 + a.x, 5 + a.y), 20);
    EXPECT_GT(inked(12 + a.x + 3, 5, 12 + a.x + 3 + b.x, 5 + b.y), 20);
    // Nothing is drawn left of x = 12 or above y = 5.
    EXPECT_EQ(inked(0, 0, 12, extent.y + 8), 0);
    EXPECT_EQ(inked(0, 0, extent.x + 8, 5), 0);

    collection.Clear();
    EXPECT_EQ(collection.GetImageCount(), 0u);
}

// The character cache follows the application's setting, so this one runs an
// application (which also shuts SDL_ttf down at its end).
TEST(FontCharacterCacheTest, SingleCharactersComeFromTheCacheOnlyWhenAllowedAndAsked)
{
    TempFolder root;
    // The application's data and config folders are redirected into the temporary folder.
    ScopedEnvironment data("XDG_DATA_HOME", root / "data");
    ScopedEnvironment config("XDG_CONFIG_HOME", root / "config");
    auto app = std::make_unique<Application>("FontTest", "Font Test", AppCodeFromString("FNT1"), 800, 600);
    VelkLuaState::RunStartupScript(VelkLuaState::Create());
    TypeConversion::InitializeTypeTables();
    ClassManager::GetInstance()->InitializeClasses();
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    {
        // The scope destroys the font and the catalogue before the final count of cached renderers
        // is checked.
        ResourceManager manager;
        manager.AddResourceScanner(std::make_unique<WindowsDirectoryResourceScanner>(kFontsDir, true, true));
        manager.ScanAll();
        Font font(kSans, 20, 0);
        IndividualFontRenderer* renderer = FontRendererCache::Find(kSans, 20, 0);
        // When both renders share one surface record, the second was served from the character
        // cache.
        auto sameRecord = [&](const std::string& text, const Color& first, const Color& second, bool allow) {
            std::unique_ptr<Image> one = renderer->RenderText(text, first, allow);
            std::unique_ptr<Image> two = renderer->RenderText(text, second, allow);
            return one->GetSurfaceRecord() == two->GetSurfaceRecord();
        };
        const Color blue{0, 0, 255, 255};

        // The application's setting starts off, so nothing is shared or cached even with allow
        // set.
        EXPECT_FALSE(sameRecord("a", kInk, kInk, true));
        EXPECT_EQ(renderer->GetCachedCharacterCount(), 0u);

        app->ApplyBoolProperty("useIndividuallyRenderedCharCache", true);
        EXPECT_TRUE(sameRecord("a", kInk, kInk, true));
        EXPECT_EQ(renderer->GetCachedCharacterCount(), 1u);
        // Allow false skips the cache, and text longer than one character is not cached.
        EXPECT_FALSE(sameRecord("a", kInk, kInk, false));
        EXPECT_FALSE(sameRecord("ab", kInk, kInk, true));
        EXPECT_EQ(renderer->GetCachedCharacterCount(), 1u);

        // A cached glyph is not handed out in another colour.
        std::unique_ptr<Image> inBlue = renderer->RenderText("a", blue, true);
        EXPECT_EQ(renderer->GetCachedCharacterCount(), 2u);
        const Image::Size size = inBlue->GetSize();
        int blueInk = 0;
        for (int y = 0; y < static_cast<int>(size.h); ++y)
            for (int x = 0; x < static_cast<int>(size.w); ++x)
                if (PixelAt(*inBlue, x, y) >> 24)
                    blueInk += (PixelAt(*inBlue, x, y) & 0xFFFFFF) == 0x0000FF;
        EXPECT_GT(blueInk, 20);

        // Nor in the same colour at another alpha: its ink is only as strong as that alpha.
        Color faint = kInk;
        faint.a = 64;
        // Alpha 64 makes a third entry; no pixel is stronger than 64.
        std::unique_ptr<Image> inFaint = renderer->RenderText("a", faint, true);
        EXPECT_EQ(renderer->GetCachedCharacterCount(), 3u);
        std::uint32_t strongest = 0;
        for (int y = 0; y < static_cast<int>(inFaint->GetSize().h); ++y)
            for (int x = 0; x < static_cast<int>(inFaint->GetSize().w); ++x)
                strongest = std::max(strongest, PixelAt(*inFaint, x, y) >> 24);
        EXPECT_GT(strongest, 0u);
        EXPECT_LE(strongest, 64u);

        // Spaced rendering goes through the cache and gives the same picture.
        font.SetUseAdjustedCharacterSpacing(true);
        // Pixels rendered with the cache on and with it off match exactly.
        std::unique_ptr<Image> cached = font.RenderToImage("aba", kInk);
        app->ApplyBoolProperty("useIndividuallyRenderedCharCache", false);
        std::unique_ptr<Image> fresh = font.RenderToImage("aba", kInk);
        ASSERT_EQ(cached->GetSize().w, fresh->GetSize().w);
        for (int y = 0; y < static_cast<int>(fresh->GetSize().h); ++y)
            for (int x = 0; x < static_cast<int>(fresh->GetSize().w); ++x)
                ASSERT_EQ(PixelAt(*cached, x, y), PixelAt(*fresh, x, y));
    }
    // Every renderer was released when the scope ended.
    EXPECT_EQ(FontRendererCache::GetRendererCount(), 0u);
    app.reset();
}
