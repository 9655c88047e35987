/*
 * Draws a reel's progress as a row of pieces, each one filled, unfilled or ignored. SetNumPieces
 * resets every piece to unfilled, and FillPiece and IgnorePiece change one 1-based piece through
 * SetPiece. Any real change calls UpdateGraphics, which drops the old child and builds a new one
 * from the actor's "pieces" chart. That chart is keyed first by the piece count and then by each
 * piece's state in order. Scripts reach the three setters only through the tool hook.
 */
#include "game/views/WoppleWheelProgressOverlay.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"

namespace {

// Maps a piece state to its key in the "pieces" chart. Any other value trips the assert.
const char* PieceStateName(int state)
{
    switch (state) {
    case WoppleWheelProgressOverlay::PIECE_FILLED:
        return "filled";
    case WoppleWheelProgressOverlay::PIECE_UNFILLED:
        return "unfilled";
    case WoppleWheelProgressOverlay::PIECE_IGNORED:
        return "ignored";
    }
    VELK_ASSERT(0);
    return "";
}

// Argument 1 must be the overlay and argument 2 is the piece number, truncated to int. SetPiece
// logs an out-of-range number rather than raising a script error.
int Script_FillPiece(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        auto* overlay = RequireScriptObject<WoppleWheelProgressOverlay>(L, 1, "a reel's progress overlay");
        overlay->FillPiece(static_cast<int>(luaL_checknumber(L, 2)));
        return 0;
    });
}

int Script_IgnorePiece(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        auto* overlay = RequireScriptObject<WoppleWheelProgressOverlay>(L, 1, "a reel's progress overlay");
        overlay->IgnorePiece(static_cast<int>(luaL_checknumber(L, 2)));
        return 0;
    });
}

// A count of zero or less leaves the overlay with no pieces.
int Script_SetNumPieces(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        auto* overlay = RequireScriptObject<WoppleWheelProgressOverlay>(L, 1, "a reel's progress overlay");
        overlay->SetNumPieces(static_cast<int>(luaL_checknumber(L, 2)));
        return 0;
    });
}

} // namespace

// Scripts are given nothing of the overlay: its reel fills it.
void WoppleWheelProgressOverlayClassHook(Class*) {}

VELK_REGISTER_CLASS(WoppleWheelProgressOverlay, "Actor", WoppleWheelProgressOverlayClassHook,
                    InstantiateObjectOfClass<WoppleWheelProgressOverlay>);

namespace {

// The tests script the pieces.
void WoppleWheelProgressOverlayToolHook(Class* c)
{
    RegisterScriptMethod(c, "FillPiece", Script_FillPiece);
    RegisterScriptMethod(c, "IgnorePiece", Script_IgnorePiece);
    RegisterScriptMethod(c, "SetNumPieces", Script_SetNumPieces);
}

ToolClassHookRegistration s_WoppleWheelProgressOverlayTools("WoppleWheelProgressOverlay",
                                                            WoppleWheelProgressOverlayToolHook);

} // namespace

WoppleWheelProgressOverlay::WoppleWheelProgressOverlay() = default;

WoppleWheelProgressOverlay::~WoppleWheelProgressOverlay() = default;

void WoppleWheelProgressOverlay::SetNumPieces(int n)
{
    m_PieceCount = n;
    // The vector is clamped but the count is not. For n = -2 the vector is empty while
    // m_PieceCount stays -2, which UpdateGraphics then uses as the chart key.
    m_PieceStates.assign(n > 0 ? n : 0, PIECE_UNFILLED);
    UpdateGraphics();
}

void WoppleWheelProgressOverlay::FillPiece(int i)
{
    SetPiece(i, PIECE_FILLED);
}

void WoppleWheelProgressOverlay::IgnorePiece(int i)
{
    SetPiece(i, PIECE_IGNORED);
}

void WoppleWheelProgressOverlay::SetPiece(int i, int state)
{
    // The tools' scripts call this too: a piece that is not there is named and left alone.
    if (i < 1 || i > static_cast<int>(m_PieceStates.size())) {
        LogWrite("WARNING: WoppleWheelProgressOverlay: there is no piece %d of %d\n", i,
                 static_cast<int>(m_PieceStates.size()));
        return;
    }
    // Setting a piece to the state it already has does not rebuild the picture.
    if (m_PieceStates[i - 1] == state)
        return;
    // Pieces are numbered from 1 and stored from 0.
    m_PieceStates[i - 1] = state;
    UpdateGraphics();
}

void WoppleWheelProgressOverlay::Reset()
{
    // A reset leaves one unfilled piece.
    SetNumPieces(1);
}

void WoppleWheelProgressOverlay::UpdateGraphics()
{
    // The old shape goes first, so if the chart has no entry the overlay is left empty rather than
    // showing a stale shape.
    DestroyChildren();
    LuaObject node = RetrieveProperty("pieces");
    if (!node.IsTable())
        return;
    // Example: three pieces that are filled, unfilled and ignored read
    // pieces[3]["filled"]["unfilled"]["ignored"]. A step that is not a table ends the walk, and
    // the warning below fires.
    node = node[m_PieceCount];
    for (std::int32_t state : m_PieceStates) {
        if (!node.IsTable())
            break;
        node = node[PieceStateName(state)];
    }
    if (!node.IsTable()) {
        LogWrite("WARNING: WoppleWheelProgressOverlay: the chart has no shape for %d pieces\n", m_PieceCount);
        return;
    }
    // The node found is instantiated as an object description. If the result is not an Actor,
    // nothing is added.
    auto* shape = dynamic_cast<Actor*>(ClassManager::GetInstance()->InstantiateObject(node));
    if (shape)
        AddChild(shape);
}
