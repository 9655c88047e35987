/*
 * Draws the game through a Direct3D-style device on an SDL window and installs itself as the
 * display manager's accelerated back end at static initialisation. ApplyDisplayParams tears
 * everything down but the renderer and rebuilds SDL video, the screen, the device, viewport and
 * texture-piece limits, in that order. Drawing goes into a FrameRecorder that UpdateScreen replays
 * into a scene and flips. Pictures are cut into square power-of-two texture pieces, uniform or
 * fitted, whose video memory is counted as they are made and freed. HandleDisplayModeChange waits
 * for a busy display, restores, re-applies or falls back to software, and the current backend and
 * sleep function are shared as globals.
 */
#include "engine/runtime/DisplayBackendD3D.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/CDXImage.h"
#include "engine/runtime/CDXScreen.h"
#include "engine/runtime/D3DImageRenderer.h"
#include "engine/runtime/Resource.h"
#include "engine/runtime/SDLVideo.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Set by the constructor and cleared by the destructor only while it still points at that backend.
DisplayBackendD3D* g_CurrentBackend = nullptr;

std::string NoDeviceText(const char* clsid, DDResult result)
{
    return (boost::format("Could not create Direct3D device with clsid=%1%: %2%") % clsid % DDErrorText(result)).str();
}

void RealSleep(std::uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Used for the waits in HandleDisplayModeChange; SetSleepFunction can replace it, and passing null
// restores the real sleep.
DisplayBackendD3D::SleepFunction g_Sleep = &RealSleep;

const char* const kPrefix = "DisplayBackendD3D::ApplyDisplayParams: ";

void Step(const char* text)
{
    LogWrite("%s%s\n", kPrefix, text);
}

std::string Bytes(std::uint32_t bytes)
{
    // "1,234,567": thousands grouped for reading.
    std::string digits = std::to_string(bytes);
    // Commas go in from the right: 1234567 has 7 digits, so one is inserted at 4 ("1234,567") and
    // one at 1 ("1,234,567"); stopping at i > 0 keeps 123456 from getting a leading comma.
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    return digits;
}

std::unique_ptr<DisplayBackend> MakeD3DBackend()
{
    return std::make_unique<DisplayBackendD3D>();
}

// The accelerated back end is there for the display manager from the start.
[[maybe_unused]] const bool g_FactoryInstalled = [] {
    // Runs during static initialisation of this file, before any backend is asked for.
    DisplayManager::SetAcceleratedBackendFactory(&MakeD3DBackend);
    return true;
}();

} // namespace

[[noreturn]] void ThrowDXError(const char* function, const char* what, DDResult result)
{
    char code[16];
    // "0x" plus eight hex digits and the terminator need 11 bytes, within the 16 given.
    std::snprintf(code, sizeof(code), "0x%08X", static_cast<unsigned>(result));
    throw Exception(__FILE__, __LINE__, function, __DATE__, __TIME__,
                    (boost::format("%1%: %2%, %3%") % what % code % DDErrorText(result)).str());
}

// ---------------------------------------------------------------- D3DDividedTexture

D3DDividedTexture::D3DDividedTexture(DisplayBackendD3D* backend, int width, int height)
    : m_Width(width), m_Height(height), m_Backend(backend)
{
}

D3DDividedTexture::~D3DDividedTexture()
{
    // Every exception is swallowed, since ClearTexturePiece can throw through ThrowDXError and a
    // throwing destructor would terminate the program.
    try {
        for (Piece& piece : m_Pieces) {
            // A piece still bound to the device is unbound first; ClearTexturePiece unbinds stage
            // 0 and clears isSet on every piece of every registered picture.
            if (piece.isSet && m_Backend)
                m_Backend->ClearTexturePiece();
            // Takes back exactly what AddPiece added, four bytes per texel: a 64 by 64 piece
            // returns 16384.
            AddMemUsage(MEMUSAGE_IMAGES_IN_VIDMEM, -piece.textureWidth * piece.textureHeight * 4);
            if (piece.texture)
                piece.texture->Release();
        }
    } catch (...) {
    }
}

// ---------------------------------------------------------------- DisplayBackendD3D

DisplayBackendD3D::DisplayBackendD3D()
{
    g_CurrentBackend = this;
    // Registered here and unregistered in the destructor, so divided textures are only made while
    // a backend exists.
    SurfaceManager::GetInstance()->SetDividedTextureMaker(this);
    // A surface with a source file reloads itself through the image readers.
    const CDXImageLoadFunction loader = &CDXImage::GetImage;
    SetCDXImageLoader(loader);
}

DisplayBackendD3D::~DisplayBackendD3D()
{
    try {
        if (g_CurrentBackend == this)
            g_CurrentBackend = nullptr;
        // The recorder holds the renderer by reference, so it goes first, then the renderer, then
        // the device that the renderer's scene used; SDL video is shut down last.
        m_Frame.reset();
        m_ImageRenderer.reset();
        ShutdownD3D();
        SurfaceManager::GetInstance()->SetDividedTextureMaker(nullptr);
        ShutdownSDLVideo();
        m_CurrentDisplayParams.reset();
    } catch (...) {
    }
}

DisplayBackendD3D* DisplayBackendD3D::GetCurrent()
{
    return g_CurrentBackend;
}

void DisplayBackendD3D::SetSleepFunction(SleepFunction function)
{
    g_Sleep = function ? function : &RealSleep;
}

void DisplayBackendD3D::ApplyDisplayParams(const DisplayParams& params)
{
    // The old parameters are dropped at once, so if the rebuild below throws, no parameters remain
    // current.
    if (m_CurrentDisplayParams) {
        Step("Deleting old display params.");
        m_CurrentDisplayParams.reset();
    }
    // Every apply starts from nothing but the renderer, which may be the
    // caller (a scene that found the display changed).
    ShutdownD3D();
    // Cleared so UpdateScreen presents again after an earlier fallback.
    m_GaveUp = false;

    Step("Initializing Direct3DX.");
    bool mayHaveHardware = false;
    // Also reports whether a hardware device may be possible, which the next check uses.
    if (!CanBringUpD3DLayer(&mayHaveHardware))
        VELK_THROW(DisplayBackendInitError,
                   AssertionText("CanBringUpD3DLayer()", "OpenGL cannot be brought up on this display."));
    // Without direct rendering the hardware device would be refused anyway,
    // after loading a software renderer for nothing.
    if (params.use3DAcceleration && !mayHaveHardware)
        VELK_THROW(DisplayBackendInitError, NoDeviceText("IID_IDirect3DHALDevice", DDERR_NO3D));

    // A window in OpenGL mode cannot become an ordinary one again: each apply
    // makes it anew.
    Step("Shutting down SDL video subsystem.");
    ShutdownSDLVideo();
    m_hWnd = nullptr;
    Step("Trying to initialize SDL's x11 driver.");
    bool result = InitSDLVideo("x11");
    // A failed x11 start throws with SDL's own error text.
    VELK_ASSERT_THROW(DisplayBackendInitError, result == true, GetSDLVideoInitError());

    Step("Setting window style + size.");
    Step("Displaying window.");

    Step("Creating CDXScreen.");
    m_CDXScreen = std::make_unique<CDXScreen>();
    DDraw* dd = m_CDXScreen->GetDD();
    if (!dd)
        VELK_THROW(DisplayBackendInitError, AssertionText("m_CDXScreen->GetDD() != 0", "No display object."));
    DDCaps driverCaps, emulationCaps;
    const DDResult capsResult = dd->GetCaps(&driverCaps, &emulationCaps);
    // A caps failure is only logged; the caps serve the log alone.
    if (DDFailed(capsResult)) {
        LogWrite("DisplayBackendD3D::ApplyDisplayParams: WARNING: IDirectDraw7::GetCaps() failed, result=%x, "
                 "message=\"%s\".\n",
                 static_cast<unsigned>(capsResult), DDErrorText(capsResult));
    } else {
        LogWrite("DirectDraw caps:\n");
        // Both the driver and the emulation caps are logged in the same three lines.
        for (const auto& [label, caps] : {std::pair{"Driver", &driverCaps}, {"Emulation", &emulationCaps}}) {
            LogWrite("  %s: dwCaps=%08X, dwCaps2=%08X\n", label, caps->caps, caps->caps2);
            LogWrite("  %s: total video memory: %s bytes (%d)\n", label, Bytes(caps->videoMemoryTotal).c_str(),
                     static_cast<int>(caps->videoMemoryTotal));
            LogWrite("  %s: free video memory: %s bytes (%d)\n", label, Bytes(caps->videoMemoryFree).c_str(),
                     static_cast<int>(caps->videoMemoryFree));
        }
    }

    Step("Retrieving Direct3D object.");
    // The Direct3D object comes from the screen's display object, so the screen must exist first.
    DDResult hr = dd->QueryDirect3D(&m_D3D);
    if (DDFailed(hr))
        ThrowDXError("DisplayBackendD3D::ApplyDisplayParams", "IDirectDraw7::QueryInterface failed", hr);

    const int width = static_cast<int>(params.width), height = static_cast<int>(params.height);
    if (params.fullScreen) {
        Step("Calling CDXScreen::CreateFullScreen.");
        // A negative result is failure and its value goes into the message; the 32 is bits per
        // pixel.
        const std::int32_t created = m_CDXScreen->CreateFullScreen(nullptr, width, height, 32, 0);
        if (created < 0)
            VELK_THROW(DisplayBackendInitError,
                       (boost::format("m_CDXScreen->CreateFullScreen(GetHWND(), %1%, %2%, 32) failed: %3%") % width %
                        height % created)
                           .str());
    } else {
        Step("Calling CDXScreen::CreateWindowed.");
        const std::int32_t created = m_CDXScreen->CreateWindowed(nullptr, width, height);
        if (created < 0)
            VELK_THROW(DisplayBackendInitError,
                       (boost::format("m_CDXScreen->CreateWindowed(GetHWND(), %1%, %2%) failed: %3%") % width %
                        height % created)
                           .str());
        Step("Repositioning window.");
    }
    // The window exists from the screen's front buffer on.
    m_hWnd = GetSDLWindowHandle();
    if (Application* app = APP)
        app->SetWindowHandle(m_hWnd);
    Step("Applying SDL video size hack.");

    // The hardware device when acceleration is asked for, otherwise the MMX device; either renders
    // into the screen's back buffer.
    const char* clsid = params.use3DAcceleration ? "IID_IDirect3DHALDevice" : "IID_IDirect3DMMXDevice";
    LogWrite("%sCreating a Direct3D device with clsid=\"%s\"\n", kPrefix, clsid);
    hr = m_D3D->CreateDevice(clsid, m_CDXScreen->GetBack()->GetDDS(), &m_Device);
    if (DDFailed(hr))
        VELK_THROW(DisplayBackendInitError, NoDeviceText(clsid, hr));

    Step("Retrieving Direct3D device caps.");
    D3DDeviceDesc deviceCaps;
    hr = m_Device->GetCaps(&deviceCaps);
    if (DDFailed(hr))
        ThrowDXError("DisplayBackendD3D::ApplyDisplayParams", "IDirect3DDevice7::GetCaps failed", hr);
    Step("Initializing Direct3D viewport.");
    D3DViewport viewport;
    viewport.width = params.width;
    viewport.height = params.height;
    hr = m_Device->SetViewport(viewport);
    if (DDFailed(hr))
        ThrowDXError("DisplayBackendD3D::ApplyDisplayParams", "IDirect3DDevice7::SetViewport", hr);
    Step("Clearing the display.");
    // Clears to opaque black in ARGB, so the first frame shows no leftover contents.
    hr = m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    if (DDFailed(hr))
        ThrowDXError("DisplayBackendD3D::ApplyDisplayParams", "IDirect3DDevice7::Clear", hr);

    // At least 1, so the clamps in SetTexturePieceSettings never get an upper bound below their
    // lower bound.
    m_MaxTextureDimension = static_cast<int>(std::max<std::uint32_t>(deviceCaps.maxTextureWidth, 1));
    // The application's properties default to uniform 64-pixel pieces; without an application the
    // previous values are re-clamped to the new device's limit.
    if (Application* app = APP)
        SetTexturePieceSettings(app->RetrieveBoolProperty("useUniformTexturePieceDimensions", true),
                                app->RetrieveIntegerProperty("minimumTexturePieceDimension", 64),
                                app->RetrieveIntegerProperty("globalTexturePieceDimension", 64));
    else
        SetTexturePieceSettings(m_UseUniformPieces, m_MinimumPieceDimension, m_UniformPieceDimension);

    // Made once and kept across re-applies; the recorder is invalidated so the next UpdateScreen
    // draws the whole frame again.
    if (!m_ImageRenderer) {
        Step("Creating an ImageRenderer.");
        m_ImageRenderer = std::make_unique<D3DImageRenderer>(this);
        m_Frame = std::make_unique<FrameRecorder>(*m_ImageRenderer);
    }
    m_Frame->Invalidate();
    Step("Cleaning up old full-screen display settings.");
    m_SavedFullScreenDisplaySettings = false;
    // Stored near the end, after every step that can throw has passed.
    m_CurrentDisplayParams = std::make_unique<DisplayParams>(params);
    if (!params.fullScreen)
        EnableMaximizeBox();
    else
        LogWrite("%sFull screen: %s.\n", kPrefix, FullScreenCoverText(CoverScreenInFullScreen()));
    // A new display never starts with a system dialog pending.
    m_ModalSystemDialogEnabled = false;
}

void DisplayBackendD3D::SetTexturePieceSettings(bool useUniformPieces, int minimumDimension, int uniformDimension)
{
    m_UseUniformPieces = useUniformPieces;
    // Textures of no size or beyond the device's limit cannot be made.
    m_UniformPieceDimension = std::clamp(uniformDimension, 1, m_MaxTextureDimension);
    m_MinimumPieceDimension = std::clamp(minimumDimension, 1, m_MaxTextureDimension);
    m_UniformPieceShift = 0;
    // The shift counts halvings down to 1, the floor of log2: 64 gives 6.
    for (int d = m_UniformPieceDimension; d > 1; d >>= 1)
        ++m_UniformPieceShift;
}

ImageRenderer* DisplayBackendD3D::GetScreenImageRenderer()
{
    return m_Frame.get();
}

void DisplayBackendD3D::UpdateScreen()
{
    // Nothing is presented before the first apply or after giving up on the display.
    if (!m_ImageRenderer || !m_Frame || !m_CDXScreen || m_GaveUp)
        return;
    // Drawing on the renderer itself (not through the screen's recorder)
    // opened the scene already; that is presented as drawn.
    const bool drawnDirectly = m_ImageRenderer->IsInScene();
    if (!m_Frame->HasChanged() && !drawnDirectly)
        return;  // the front buffer still shows this frame
    if (!drawnDirectly) {
        // A scene that cannot begin skips this frame; the recording stays changed for the next
        // try.
        if (!m_ImageRenderer->BeginScene())
            return;
        const DDResult hr = m_Device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        if (DDFailed(hr))
            ThrowDXError("DisplayBackendD3D::UpdateScreen", "IDirect3DDevice7::Clear", hr);
    }
    // Replaying can end in giving up the display, so the state is checked again before the scene
    // is ended.
    m_Frame->Replay();
    if (m_GaveUp || !m_ImageRenderer)
        return;
    m_ImageRenderer->EndScene();
    // Waits for vertical sync only when the current parameters ask for it.
    m_CDXScreen->Flip(m_CurrentDisplayParams && m_CurrentDisplayParams->waitForVSync ? 1 : 0, 1, 0);
}

void DisplayBackendD3D::InvalidateScreen()
{
    if (m_Frame)
        m_Frame->Invalidate();
}

void DisplayBackendD3D::ClearScreen()
{
    if (m_Frame && !m_GaveUp)
        m_Frame->Clear();
}

std::intptr_t DisplayBackendD3D::HandleWindowsMessage(WindowHandle, std::uint32_t message, std::uintptr_t wParam,
                                                      std::intptr_t)
{
    // Minimising a full-screen window marks the desktop mode as restored; a restore after that
    // re-acquires the display through HandleDisplayModeChange.
    if (message == WM_SIZE && wParam == SIZE_MINIMIZED && IsFullScreen()) {
        LogWrite("DisplayBackendD3D::HandleWindowsMessage: Attempting to restore desktop's resolution.\n");
        m_SavedFullScreenDisplaySettings = true;
    } else if (message == WM_SIZE && wParam == SIZE_RESTORED && IsFullScreen() && m_SavedFullScreenDisplaySettings) {
        LogWrite("DisplayBackendD3D::HandleWindowsMessage: Attempting to switch back to fullscreen app (from "
                 "desktop.)\n");
        m_SavedFullScreenDisplaySettings = false;
        HandleDisplayModeChange();
    } else if (message == WM_ACTIVATE && wParam == WA_INACTIVE && IsFullScreen() && !m_ModalSystemDialogEnabled) {
        LogWrite("DisplayBackendD3D::HandleWindowsMessage: Attempting to minimize fullscreen window.\n");
        SDL_WM_IconifyWindow();
    }
    // Every message reports 0, handled or not.
    return 0;
}

bool DisplayBackendD3D::IsCurrentDisplayValid()
{
    return true;
}

void DisplayBackendD3D::MakeScreenshot(const std::string& path)
{
    if (!m_CDXScreen) {
        LogWrite("WARNING: Could not save screenshot: DisplayBackendD3D::m_CDXScreen == NULL\n");
        return;
    }
    CDXSurface* front = m_CDXScreen->GetFront();
    if (!front) {
        LogWrite("WARNING: Could not save screenshot: frontBuffer == NULL\n");
        return;
    }
    // The window's client area is the whole front buffer here.
    const DDRect area{0, 0, front->GetWidth(), front->GetHeight()};
    const int result = front->SaveAsBMP(path.c_str(), &area);
    if (result < 0) {
        // -2 means the file could not be created; any other negative result is reported as a
        // failed read.
        LogWrite("WARNING: Could not save screenshot: %s\n",
                 result == -2 ? "The file could not be created." : "The front buffer could not be read.");
        return;
    }
    LogWrite("Screenshot successfully saved to \"%s\".\n", path.c_str());
}

void DisplayBackendD3D::PrepareForModalSystemDialog()
{
    VELK_ASSERT(m_CurrentDisplayParams != 0);
    // In full screen the display flips to the desktop surface so the dialog can be seen; the
    // parameters must be set, as asserted.
    if (m_CurrentDisplayParams->fullScreen && m_CDXScreen && m_CDXScreen->GetDD())
        m_CDXScreen->GetDD()->FlipToGDISurface();
    m_ModalSystemDialogEnabled = true;
}

void DisplayBackendD3D::CleanupFromModalSystemDialog()
{
    // Must follow PrepareForModalSystemDialog; it re-enables the iconify on focus loss.
    VELK_ASSERT(m_ModalSystemDialogEnabled == true);
    m_ModalSystemDialogEnabled = false;
}

DDSurface* DisplayBackendD3D::MakeTextureSurface(int width, int height)
{
    VELK_ASSERT(m_CDXScreen && m_CDXScreen->GetDD());
    DDSurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.caps = DDSCAPS_TEXTURE;
    desc.width = static_cast<std::uint32_t>(width);
    desc.height = static_cast<std::uint32_t>(height);
    DDSurface* texture = nullptr;
    const DDResult hr = m_CDXScreen->GetDD()->CreateSurface(desc, &texture);
    if (DDFailed(hr))
        ThrowDXError("DisplayBackendD3D::MakeTextureSurface", "D3DXCreateTexture failed", hr);
    return texture;
}

void DisplayBackendD3D::AddPiece(SDL_Surface* surface, D3DDividedTexture& texture, int x, int y, int w, int h,
                                 int size)
{
    D3DDividedTexture::Piece piece;
    // The texture is always size by size, even for an edge piece, while rect holds the part of the
    // picture it covers.
    piece.texture = MakeTextureSurface(size, size);
    piece.textureWidth = size;
    piece.textureHeight = size;
    piece.rect = Rect(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w),
                      static_cast<std::uint16_t>(h));
    AddMemUsage(MEMUSAGE_IMAGES_IN_VIDMEM, size * size * 4);
    // Pushed before the copy, so if the copy throws, the texture's destructor still releases the
    // surface and takes back the memory count.
    texture.GetPieces().push_back(piece);
    CopySurfaceDataIntoTexture(surface, piece.texture, x, y, w, h);
}

void DisplayBackendD3D::CutUniformPieces(SDL_Surface* surface, D3DDividedTexture& texture)
{
    const int P = m_UniformPieceDimension, shift = m_UniformPieceShift;
    const int W = surface->w, H = surface->h;
    const int step = 1 << shift;
    // Example with 64-pixel pieces (shift 6) on a 200 by 100 picture: 4 columns and 2 rows; the
    // last column is 8 wide and the second row 36 high, each still on a 64 by 64 texture.
    const int columns = (W + step - 1) >> shift, rows = (H + step - 1) >> shift;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const int x = c << shift, y = r << shift;
            AddPiece(surface, texture, x, y, std::min(P, W - x), std::min(P, H - y), P);
        }
}

void DisplayBackendD3D::CutFittedPieces(SDL_Surface* surface, D3DDividedTexture& texture, int x, int y, int w, int h)
{
    const int M = m_MinimumPieceDimension;
    while (h > 0 && w > 0) {
        const int s = std::min(w, h);
        // P is the smallest power of two above (M + s - 1) / 2. With M 64 on 200 by 100: s 100
        // gives P 128, a 128 by 100 piece at (0, 0); the remaining 72 columns recurse with s 72, P
        // 128, a 72 by 100 piece at (128, 0); h then goes negative and the loop ends.
        const int half = (M + s - 1) / 2;
        int P = 1;
        while (P <= half)
            P <<= 1;
        AddPiece(surface, texture, x, y, std::min(P, w), std::min(P, h), P);
        // The strip to the right of the piece is cut at the piece's height, then the loop moves
        // down by P.
        if (w > P)
            CutFittedPieces(surface, texture, x + P, y, w - P, std::min(P, h));
        y += P;
        h -= P;
    }
}

std::unique_ptr<DividedTexture> DisplayBackendD3D::MakeDividedTexture(SDL_Surface* surface)
{
    // A null or empty picture gets no texture.
    if (!surface || surface->w == 0 || surface->h == 0)
        return nullptr;
    auto texture = std::make_unique<D3DDividedTexture>(this, surface->w, surface->h);
    if (m_UseUniformPieces)
        CutUniformPieces(surface, *texture);
    else
        CutFittedPieces(surface, *texture, 0, 0, surface->w, surface->h);
    return texture;
}

void CopySurfaceDataIntoTexture(SDL_Surface* surface, DDSurface* texture, int x, int y, int width, int height)
{
    DDSurfaceDesc desc;
    DDResult hr = texture->Lock(nullptr, &desc, DDBLT_WAIT);
    if (DDFailed(hr))
        ThrowDXError("CopySurfaceDataIntoTexture", "IDirectDrawSurface7::Lock failed", hr);
    auto* out = static_cast<std::uint32_t*>(desc.surface);
    // The rectangle is copied with the texture's own pitch, which may exceed four bytes times the
    // width.
    CopySurfaceRect(surface, out, desc.pitch, x, y, width, height);
    // What SDL's blits leave out is see-through here: the colour key, and
    // the alpha of a picture drawn without its own alpha.
    const bool keyed = (surface->flags & SDL_SRCCOLORKEY) != 0;
    const bool opaque = !(surface->flags & SDL_SRCALPHA);
    if (keyed || opaque) {
        // The key is compared on the colour bytes only, ignoring alpha.
        const std::uint32_t key = surface->format->colorkey & 0x00FFFFFF;
        for (int row = 0; row < height; ++row) {
            // Rows step by the pitch in bytes, not by the width.
            std::uint32_t* p = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(out) + row * desc.pitch);
            for (int i = 0; i < width; ++i) {
                // A picture without its own alpha becomes opaque first; a keyed pixel then loses
                // its alpha, so it ends up see-through even on an opaque picture.
                if (opaque)
                    p[i] |= 0xFF000000;
                if (keyed && (p[i] & 0x00FFFFFF) == key)
                    p[i] &= 0x00FFFFFF;
            }
        }
    }
    hr = texture->Unlock(nullptr);
    if (DDFailed(hr))
        ThrowDXError("CopySurfaceDataIntoTexture", "IDirectDrawSurface7::Unlock failed", hr);
}

void DisplayBackendD3D::SetTexturePiece(D3DDividedTexture::Piece& piece)
{
    // Binds to stage 0 and marks the piece, so its destructor knows to unbind it.
    const DDResult hr = m_Device->SetTexture(0, piece.texture);
    if (DDFailed(hr))
        ThrowDXError("DisplayBackendD3D::SetTexturePiece", "IDirect3DDevice7::SetTexture(T) failed", hr);
    piece.isSet = true;
}

void DisplayBackendD3D::ClearTexturePiece()
{
    // Without a device nothing is bound, so there is nothing to clear.
    if (!m_Device)
        return;
    const DDResult hr = m_Device->SetTexture(0, nullptr);
    if (DDFailed(hr))
        ThrowDXError("DisplayBackendD3D::ClearTexturePiece", "IDirect3DDevice7::SetTexture(NULL) failed", hr);
    // No piece of any picture is on the device any more.
    for (SurfaceRecord* record = SurfaceManager::GetInstance()->GetHead(); record; record = record->GetNext())
        if (D3DSurface* d3d = record->GetD3DSurface())
            for (auto& piece : static_cast<D3DDividedTexture*>(d3d->GetTexture())->GetPieces())
                piece.isSet = false;
}

bool DisplayBackendD3D::HandleDisplayModeChange()
{
    VELK_ASSERT(m_CDXScreen && m_CDXScreen->GetDD());
    DDraw* dd = m_CDXScreen->GetDD();
    DDResult hr = dd->TestCooperativeLevel();
    if (hr == DDERR_EXCLUSIVEMODEALREADYSET) {
        // Another program holds the display: wait for it, but not for ever.
        int tries = 1;
        // tries counts checks including the first; each extra check follows a 100 ms sleep, up to
        // kMaxBusyDisplayTries checks in all.
        while (hr == DDERR_EXCLUSIVEMODEALREADYSET && tries < kMaxBusyDisplayTries) {
            g_Sleep(100);
            hr = dd->TestCooperativeLevel();
            ++tries;
        }
        if (hr == DDERR_EXCLUSIVEMODEALREADYSET) {
            const std::string rule = "-------------------------------------------------------------------------\n";
            LogWrite("%s", rule.c_str());
            LogWrite("DisplayBackendD3D::HandleDisplayModeChange: Error initializing display:\nPARAMS: 3daccel=ON, "
                     "fullscreen=%s\nEXCEPTION INFO:\nThe display stayed in use by another program after %d tries "
                     "(%s)\n",
                     OnOffText(IsFullScreen()), tries, DDErrorText(hr));
            LogWrite("%s", rule.c_str());
            LogWrite("DisplayBackendD3D::HandleDisplayModeChange: Falling back to the display without 3D "
                     "acceleration.\n");
            // Giving up stops UpdateScreen, frees every D3D picture and asks the application for
            // the software display; the caller sees false.
            m_GaveUp = true;
            SurfaceManager::GetInstance()->All_DeleteSurfacesOfType(SURFACETYPE_D3D);
            if (Application* app = APP)
                app->FallBackToSoftwareDisplay();
            return false;
        }
        // Free again: the surfaces are still lost, and are restored below
        // (a scene could not begin on them).
        if (DDFailed(hr) && hr != DDERR_WRONGMODE)
            ThrowDXError("DisplayBackendD3D::HandleDisplayModeChange",
                         "Post DDERR_EXCLUSIVEMODEALREADYSET call to IDirectDraw7::TestCooperativeLevel failed", hr);
    }
    // Whatever happens below, the next UpdateScreen redraws the whole frame.
    if (m_Frame)
        m_Frame->Invalidate();
    if (!DDFailed(hr)) {
        // On success the D3D pictures are dropped and the screen restored; a non-zero Restore
        // throws.
        SurfaceManager::GetInstance()->All_DeleteSurfacesOfType(SURFACETYPE_D3D);
        if (m_CDXScreen->Restore() != 0)
            VELK_THROW(Exception, "CDXScreen::Restore failed");
        return true;
    }
    if (hr == DDERR_WRONGMODE) {
        VELK_ASSERT(m_CurrentDisplayParams != 0);
        // Copied first, because ApplyDisplayParams drops the current parameters before using them.
        const DisplayParams params = *m_CurrentDisplayParams;
        ApplyDisplayParams(params);
        return true;
    }
    // ThrowDXError never returns, so no value is needed after it.
    ThrowDXError("DisplayBackendD3D::HandleDisplayModeChange", "IDirectDraw7::TestCooperativeLevel failed", hr);
}

void DisplayBackendD3D::ShutdownD3D()
{
    if (m_Device) {
        DDSurface* texture = nullptr;
        // A texture still bound at shutdown is found here; the reference returned is released and
        // the stage is then cleared.
        const DDResult hr = m_Device->GetTexture(0, &texture);
        if (DDFailed(hr))
            ThrowDXError("DisplayBackendD3D::ShutdownD3D", "IDirect3DDevice7::GetTexture failed", hr);
        if (texture) {
            // A texture left set is unset rather than held past its device.
            texture->Release();
            ClearTexturePiece();
        }
        // The scene is ended and the D3D pictures freed before the device goes, since they belong
        // to it.
        if (m_ImageRenderer)
            m_ImageRenderer->EndScene();
        SurfaceManager::GetInstance()->All_DeleteSurfacesOfType(SURFACETYPE_D3D);
        const std::uint32_t count = m_Device->Release();
        m_Device = nullptr;
        // A remaining count means something still holds the device, which the assertion rejects.
        VELK_ASSERT(count == 0);
    } else {
        SurfaceManager::GetInstance()->All_DeleteSurfacesOfType(SURFACETYPE_D3D);
    }
    if (m_D3D) {
        m_D3D->Release();
        m_D3D = nullptr;
    }
    // The screen goes last, after the device that rendered into its back buffer.
    m_CDXScreen.reset();
}
