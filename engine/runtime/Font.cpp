/*
 * Draws text with SDL_ttf. A Font is a script-facing object whose fontName, fontSize and fontIndex
 * properties select a shared IndividualFontRenderer. FontRendererCache hands these out by (file
 * name, point size, face index) and counts references, so fonts with the same three values share
 * one open face; it also keeps each font file's bytes by name, so every size and face of a file is
 * read only once. A renderer opens its face over those in-memory bytes and draws a whole string,
 * or one character whose image may be cached by character and colour. Font either draws a string
 * in one call or, with adjusted spacing, draws it character by character and composes the pieces
 * into one image or a DrawableImageCollection.
 */
#include "engine/runtime/Font.h"

#include "engine/core/Exception.h"
#include "engine/core/TypeConversion.h"
#include "engine/core/VelkLuaState.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/DrawableImageCollection.h"
#include "engine/runtime/Image.h"
#include "engine/runtime/Resource.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

using RendererKey = std::tuple<std::string, int, int>;

// Each font file's bytes, by file name, shared by all its sizes and faces.
std::map<std::string, std::shared_ptr<const std::vector<char>>>& FileBytes()
{
    // A function-local static, so the map exists before its first use; entries stay until
    // ForgetFileBytes, even after every renderer of that file is gone.
    static std::map<std::string, std::shared_ptr<const std::vector<char>>> bytes;
    return bytes;
}

// Raw pointers: a renderer goes only through Release, never with the process's
// static objects (SDL_ttf may be shut down by then).
std::map<RendererKey, IndividualFontRenderer*>& Renderers()
{
    // The map is allocated once and never deleted, so no destructor runs on it at exit and no face
    // is closed then.
    static auto* renderers = new std::map<RendererKey, IndividualFontRenderer*>();
    return *renderers;
}

// Checked on every RenderText call, so changing the property affects the next draw; without an
// Application the cache is off.
bool UseCharacterCache()
{
    Application* app = Application::GetInstance();
    return app && app->RetrieveBoolProperty("useIndividuallyRenderedCharCache", false);
}

// Packs RGBA into one word with r in the low byte, e.g. (255, 0, 0, 128) gives 0x800000FF; half of
// the character cache's key, so one letter in two colours is cached twice.
std::uint32_t PackColor(const Color& color)
{
    return static_cast<std::uint32_t>(color.r) | (static_cast<std::uint32_t>(color.g) << 8) |
           (static_cast<std::uint32_t>(color.b) << 16) | (static_cast<std::uint32_t>(color.a) << 24);
}

// SDL_ttf draws every glyph opaque whatever the colour's alpha: a text (or a
// label's shadow) in "Invisible" came out black, thickening the letters it sat
// behind. The colour's alpha scales the glyphs' own.
void ScaleGlyphAlpha(SDL_Surface* surface, std::uint8_t alpha)
{
    // Nothing to scale at full alpha, and only 32-bit surfaces with an alpha channel have
    // per-pixel alpha to scale.
    if (!surface || alpha == 255 || surface->format->BytesPerPixel != 4 || surface->format->Amask == 0)
        return;
    const SDL_PixelFormat& format = *surface->format;
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    for (int y = 0; y < surface->h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            const std::uint32_t a = (row[x] & format.Amask) >> format.Ashift;
            // Rounded product of the two alphas: a glyph pixel with a = 200 and alpha = 128 gives
            // (25600 + 127) / 255 = 100; the largest product, 255 × 255, fits easily in 32 bits.
            row[x] = (row[x] & ~format.Amask) | (((a * alpha + 127) / 255) << format.Ashift);
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
}

std::unique_ptr<Image> MakeEmptyImage()
{
    // Given for empty text, so callers get an image rather than null.
    return std::make_unique<Image>(0, 0, 1, 0u);
}

} // namespace

// ---------------------------------------------------------------------------
// IndividualFontRenderer

IndividualFontRenderer::IndividualFontRenderer(const std::string& fontName, int pointSize, int fontIndex)
    : m_FontName(fontName), m_PointSize(pointSize), m_FontIndex(fontIndex)
{
    // A face that cannot be opened ends in InitTTFFont's assertion, which carries the name, size,
    // index and reason.
    InitTTFFont();
}

IndividualFontRenderer::~IndividualFontRenderer()
{
    m_CharacterCache.clear();
    // Shutting SDL_ttf down has already freed every face; closing one now would free it twice.
    if (m_TTFFont && TTF_WasInit())
        TTF_CloseFont(m_TTFFont);
    m_TTFFont = nullptr;
}

void IndividualFontRenderer::InitTTFFont()
{
    std::string error;
    try {
        // Failures come back either as returned text or as an Exception from reading the resource;
        // both end up in the same assertion message.
        error = OpenTTFFont();
    } catch (const Exception& e) {
        error = e.GetMessage();
    }
    // A renderer without a face keeps no reference to the file bytes; the shared cache may still
    // hold them.
    if (!m_TTFFont)
        m_FontBytes.reset();
    VELK_ASSERT_MSG(m_TTFFont != 0, (boost::format("Could not set font:\nname = %1%\npoint size = %2%\nindex = "
                                                   "%3%\nerror (from TTF_OpenFontIndexRW) = %4%") %
                                     m_FontName % m_PointSize % m_FontIndex % error)
                                        .str());
}

std::string IndividualFontRenderer::OpenTTFFont()
{
    // What SDL_ttf does not check itself: without the library it would keep the
    // stream; a negative size or face index crashes it, and size 0 draws nothing.
    if (!TTF_WasInit())
        return "the font library is not running";
    if (m_PointSize < 1)
        return "the point size must be at least 1";
    if (m_FontIndex < 0)
        return "the face index must not be negative";

    // Another size or face of the same file may already have read the bytes; only on a miss is the
    // resource read.
    m_FontBytes = FontRendererCache::FindFileBytes(m_FontName);
    if (!m_FontBytes) {
        ResourceInfo* info = nullptr;
        RequireResourceCatalog().AcquireResource(m_FontName.c_str(), &info);
        FileReader* reader = info ? info->GetReader() : nullptr;
        if (!reader)
            return "the resource has no file to read";
        const char* data = nullptr;
        std::size_t size = 0;
        reader->Read(info->GetLocation(), data, size);
        // SDL_RWFromConstMem takes an int length, hence the INT_MAX limit; an empty file could
        // hold no face.
        if (size == 0 || size > static_cast<std::size_t>(INT_MAX)) {
            reader->Close();
            return "the font file is empty or too large";
        }
        m_FontBytes = std::make_shared<const std::vector<char>>(data, data + size);
        // The font keeps its own copy, so the reader's may go.
        reader->Close();
        FontRendererCache::KeepFileBytes(m_FontName, m_FontBytes);
    }

    // The stream reads straight from the shared bytes, so m_FontBytes must live as long as the
    // face.
    SDL_RWops* stream = SDL_RWFromConstMem(m_FontBytes->data(), static_cast<int>(m_FontBytes->size()));
    if (!stream)
        return SDL_GetError();
    // The 1 tells SDL_ttf to close the stream itself when the font is closed or fails to open.
    m_TTFFont = TTF_OpenFontIndexRW(stream, 1, m_PointSize, m_FontIndex);
    return m_TTFFont ? std::string() : std::string(TTF_GetError());
}

Point<int> IndividualFontRenderer::GetTextSize(const std::string& text) const
{
    Point<int> size;
    // Measures as one line; Font::GetTextSize calls this per character to build multi-line sizes.
    VELK_ASSERT_MSG(TTF_SizeText(m_TTFFont, text.c_str(), &size.x, &size.y) == 0,
                    (boost::format("Could not get size of rendered text: %1%") % TTF_GetError()).str());
    return size;
}

std::unique_ptr<Image> IndividualFontRenderer::RenderText(const std::string& text, const Color& color,
                                                          bool allowCache)
{
    // Only single characters are cached, and only when the caller allows it and the application
    // property is on.
    const bool useCache = allowCache && text.size() == 1 && UseCharacterCache();
    // The key uses the first byte and the packed colour; empty text keys on 0.
    const auto key = std::make_pair(static_cast<unsigned char>(text.empty() ? 0 : text[0]), PackColor(color));
    if (useCache) {
        auto found = m_CharacterCache.find(key);
        if (found != m_CharacterCache.end())
            return found->second->Clone();
    }

    SDL_Color ink;
    ink.r = color.r;
    ink.g = color.g;
    ink.b = color.b;
    // The colour's alpha is not passed here but applied afterwards by ScaleGlyphAlpha.
    ink.unused = 0;
    SDL_Surface* surface = TTF_RenderText_Blended(m_TTFFont, text.c_str(), ink);
    VELK_ASSERT_MSG(surface != 0, (boost::format("Couldn't render text, \"%1%\": %2%") % text % SDL_GetError()).str());
    ScaleGlyphAlpha(surface, color.a);
    auto image = std::make_unique<Image>(surface, 0u, nullptr);
    if (!useCache)
        return image;
    // On a miss the newly drawn image goes into the cache and the caller gets a clone, as on a
    // hit.
    std::unique_ptr<Image> copy = image->Clone();
    m_CharacterCache[key] = std::move(image);
    return copy;
}

// ---------------------------------------------------------------------------
// FontRendererCache

IndividualFontRenderer* FontRendererCache::Acquire(const std::string& fontName, int pointSize, int fontIndex)
{
    auto& renderers = Renderers();
    const RendererKey key(fontName, pointSize, fontIndex);
    auto found = renderers.find(key);
    if (found != renderers.end()) {
        // An existing renderer is shared: its count goes up and the same pointer comes back.
        ++found->second->m_ReferenceCount;
        return found->second;
    }
    // If the face fails to open, the assertion fires before the map entry is made, so a failed key
    // leaves no entry.
    auto renderer = std::make_unique<IndividualFontRenderer>(fontName, pointSize, fontIndex);
    renderers.emplace(key, renderer.get());
    // Ownership passes to the reference count; Release deletes the renderer when the count reaches
    // zero.
    return renderer.release();
}

void FontRendererCache::Release(IndividualFontRenderer* renderer)
{
    if (!renderer)
        return;
    // The renderer removes its own key before it is deleted, so Find and Acquire never return a
    // deleted renderer.
    if (--renderer->m_ReferenceCount > 0)
        return;
    Renderers().erase(RendererKey(renderer->m_FontName, renderer->m_PointSize, renderer->m_FontIndex));
    delete renderer;
}

std::shared_ptr<const std::vector<char>> FontRendererCache::FindFileBytes(const std::string& fontName)
{
    auto found = FileBytes().find(fontName);
    return found == FileBytes().end() ? nullptr : found->second;
}

void FontRendererCache::KeepFileBytes(const std::string& fontName, std::shared_ptr<const std::vector<char>> bytes)
{
    FileBytes()[fontName] = std::move(bytes);
}

void FontRendererCache::ForgetFileBytes()
{
    // Renderers still open keep their own shared pointer, so their faces' bytes stay valid; only
    // later opens read the files again.
    FileBytes().clear();
}

IndividualFontRenderer* FontRendererCache::Find(const std::string& fontName, int pointSize, int fontIndex)
{
    auto& renderers = Renderers();
    auto found = renderers.find(RendererKey(fontName, pointSize, fontIndex));
    // Looks up without changing the reference count.
    return found == renderers.end() ? nullptr : found->second;
}

std::size_t FontRendererCache::GetRendererCount()
{
    return Renderers().size();
}

// ---------------------------------------------------------------------------
// Font

void Font::ClassHook(Class* c)
{
    // These three are readable and writable; style below is only writable.
    for (const char* name : {"fontName", "fontSize", "fontIndex"}) {
        c->RegisterPropertyGetter(MakeNamedProperty(name));
        c->RegisterPropertySetter(MakeNamedProperty(name));
    }
    c->RegisterPropertySetter(MakeNamedProperty("style"));
    auto spacing = MemberOf(&Font::m_UseAdjustedCharacterSpacing);
    c->RegisterPropertyGetter(CreatePropertyAccessor(TYPE_BOOL, spacing, "useAdjustedCharacterSpacing"));
    c->RegisterPropertySetter(CreatePropertyAccessor(TYPE_BOOL, spacing, "useAdjustedCharacterSpacing"));
    auto adjustment = MemberOf(&Font::m_CharacterSpacingAdjustment);
    c->RegisterPropertyGetter(CreatePropertyAccessor(TYPE_INT32, adjustment, "characterSpacingAdjustment"));
    c->RegisterPropertySetter(CreatePropertyAccessor(TYPE_INT32, adjustment, "characterSpacingAdjustment"));
}

VELK_REGISTER_CLASS(Font, "Object", Font::ClassHook, InstantiateObjectOfClass<Font>);

Font::Font() = default;

Font::Font(const LuaObject& params)
{
    // A table is applied as properties; a string names a resource to take them from.
    VELK_ASSERT(Font::IsFont(params));
    if (params.IsTable())
        ApplyProperties(params);
    else
        ApplyNamedResource(params.GetString());
}

Font::Font(const std::string& fontName, int pointSize, int fontIndex)
{
    SetFont(fontName, pointSize, fontIndex);
}

Font::Font(const Font& other) : Object()
{
    // A font that was never set copies as one that is not set either.
    if (other.m_Renderer)
        SetFont(other.m_FontName, other.m_PointSize, other.m_FontIndex);
}

Font::~Font()
{
    // Release ignores null, so destroying a font that was never set does nothing to the cache.
    FontRendererCache::Release(m_Renderer);
    m_Renderer = nullptr;
}

std::unique_ptr<Font> Font::CreateFromTable(const std::string& name)
{
    auto font = std::make_unique<Font>();
    font->ApplyNamedResource(name);
    return font;
}

bool Font::IsFont(const LuaObject& params)
{
    return params.IsTable() || params.IsString();
}

void Font::SetFont(const std::string& fontName, int pointSize, int fontIndex)
{
    // The new renderer is acquired before the old one is released: when both have the same key,
    // the count goes up first and the face is not closed and opened again.
    IndividualFontRenderer* renderer = FontRendererCache::Acquire(fontName, pointSize, fontIndex);
    FontRendererCache::Release(m_Renderer);
    m_Renderer = renderer;
    m_FontName = fontName;
    m_PointSize = pointSize;
    m_FontIndex = fontIndex;
}

void Font::SetPointSize(int pointSize)
{
    VELK_ASSERT(m_Renderer);
    SetFont(m_FontName, pointSize, m_FontIndex);
}

std::string Font::GetFontName() const
{
    VELK_ASSERT(m_Renderer);
    return m_FontName;
}

int Font::GetPointSize() const
{
    VELK_ASSERT(m_Renderer);
    return m_PointSize;
}

void Font::ApplyClassicProperty(const std::string& name, const LuaObject& value)
{
    // The three values are staged so that a property naming only one of them is combined with the
    // current other two.
    std::string fontName = m_FontName;
    int pointSize = m_PointSize;
    int fontIndex = m_FontIndex;
    if (name == "fontName") {
        fontName = ReadStringFromObject(value);
    } else if (name == "fontSize") {
        pointSize = ReadIntegerFromObject(value);
    } else if (name == "fontIndex") {
        fontIndex = ReadIntegerFromObject(value);
    } else if (name == "style") {
        // Only the plain style exists; the base template names it, so it passes.
        if (ReadIntegerOrDefault(value, -1) != 0)
            VELK_ASSERT(false);
        return;
    } else {
        Object::ApplyClassicProperty(name, value);
        return;
    }
    // A renderer is opened only once a name and a size of at least 1 are known; e.g. a table that
    // gives fontName while the size is still below 1 just stores the name, and a later fontSize
    // opens the face.
    if (!fontName.empty() && pointSize >= 1) {
        // Stores the values only once the renderer for them is open.
        SetFont(fontName, pointSize, fontIndex);
        return;
    }
    // Stored without a renderer; the getters assert until one is opened.
    m_FontName = fontName;
    m_PointSize = pointSize;
    m_FontIndex = fontIndex;
}

void Font::StoreProperties(LuaObject& table)
{
    Object::StoreProperties(table);
    table.SetString("fontName", m_FontName);
    table.SetInteger("fontSize", m_PointSize);
    table.SetInteger("fontIndex", m_FontIndex);
}

Point<int> Font::GetTextSize(const std::string& text) const
{
    VELK_ASSERT(m_Renderer != 0);
    // Each character is measured on its own and the spacing adjustment is added before every
    // character but the string's first, e.g. "ab" with widths 5 and 6 and adjustment 1 gives 12.
    int lineWidth = 0;
    int lineHeight = 0;
    int totalHeight = 0;
    int widestLine = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A newline ends a line: its width competes for the widest and its tallest character's
        // height is added to the total.
        if (text[i] == '\n') {
            widestLine = std::max(widestLine, lineWidth);
            totalHeight += lineHeight;
            lineWidth = 0;
            lineHeight = 0;
            continue;
        }
        const Point<int> size = m_Renderer->GetTextSize(std::string(1, text[i]));
        lineWidth += size.x;
        if (i > 0)
            lineWidth += m_CharacterSpacingAdjustment;
        lineHeight = std::max(lineHeight, size.y);
    }
    // The last line has no newline after it, so its width and height are counted here; text ending
    // in a newline adds 0 for the empty line.
    return Point<int>(std::max(widestLine, lineWidth), totalHeight + lineHeight);
}

std::unique_ptr<Image> Font::RenderToImage(const std::string& text, const Color& color) const
{
    VELK_ASSERT(m_Renderer != 0);
    // Without adjusted spacing the whole string is drawn in one SDL_ttf call, uncached.
    if (!m_UseAdjustedCharacterSpacing) {
        if (text.empty())
            return MakeEmptyImage();
        return m_Renderer->RenderText(text, color, false);
    }

    std::vector<std::unique_ptr<Image>> characters;
    characters.reserve(text.size());
    Point<int> finalSize;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each character goes through the renderer's character cache.
        characters.push_back(m_Renderer->RenderText(std::string(1, text[i]), color, true));
        const Image::Size size = characters.back()->GetSize();
        finalSize.x += static_cast<int>(size.w);
        if (i > 0)
            finalSize.x += m_CharacterSpacingAdjustment;
        finalSize.y = std::max(finalSize.y, static_cast<int>(size.h));
    }
    // Empty text, or characters with no size at all, give the empty image.
    if (finalSize.x == 0 && finalSize.y == 0)
        return MakeEmptyImage();
    VELK_ASSERT(finalSize.x > 0);

    auto result = std::make_unique<Image>(finalSize.x, finalSize.y, 1, std::uint32_t{IMAGEFLAG_SHARED_PIXELS});
    SDL_Surface* surface = result->GetSurface();
    // Cleared to all-zero pixels before the characters are blended onto it.
    SDL_FillRect(surface, nullptr, 0);
    Point<int> at;
    for (const std::unique_ptr<Image>& character : characters) {
        // Every character is placed at y = 0, so they are top-aligned; x moves on by its width
        // plus the adjustment.
        character->AlphaBlitOnto(nullptr, result.get(), &at);
        at.x += static_cast<int>(character->GetSize().w) + m_CharacterSpacingAdjustment;
    }
    return result;
}

void Font::RenderToDrawableImageCollection(const std::string& text, const Color& color,
                                           DrawableImageCollection& collection) const
{
    VELK_ASSERT(m_Renderer != 0);
    int x = 0;
    for (char character : text) {
        // One image per character at its own x; no composite image is made.
        std::unique_ptr<Image> image = m_Renderer->RenderText(std::string(1, character), color, true);
        const int width = static_cast<int>(image->GetSize().w);
        collection.Add(std::move(image), x, 0);
        x += width + m_CharacterSpacingAdjustment;
    }
}

void Font::SaveFontRendererInfo(FontRendererInfo& info) const
{
    VELK_ASSERT(m_Renderer);
    // Read from the renderer, which holds the values the face was opened with; the Font's own
    // fields may hold staged values that opened nothing.
    info.fontName = m_Renderer->GetFontName();
    info.pointSize = m_Renderer->GetPointSize();
    info.fontIndex = m_Renderer->GetFontIndex();
}

bool Font::operator==(const Font& other) const
{
    // Compares the stored values, not the renderers, so two fonts with the same staged values
    // compare equal even without a face.
    return m_FontName == other.m_FontName && m_PointSize == other.m_PointSize && m_FontIndex == other.m_FontIndex &&
           m_UseAdjustedCharacterSpacing == other.m_UseAdjustedCharacterSpacing &&
           m_CharacterSpacingAdjustment == other.m_CharacterSpacingAdjustment;
}
