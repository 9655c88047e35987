/*
 * Runs a single reel: its strip of squares, its spin and what it shows once stopped. Callers set
 * how many squares of each type the reel carries and may name a result. BuildStrip then lays the
 * squares out by type, shuffles the number squares and renders one master strip. Spin picks a
 * start position so that a fixed slowdown from kStartSpeed ends on the result. In the Spinning
 * state each update calls StepSpin, which moves faded clones of the master strip, slows down,
 * passes squares the set forbids and finally snaps to a square and enters Stopped. Shown strips
 * and bonus pictures are held as Lua handles and resolved through Held, so an object destroyed
 * elsewhere reads as absent.
 */
#include "game/views/WoppleWheelView.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/core/TypeConversion.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Canvas.h"
#include "engine/runtime/Image.h"
#include "engine/runtime/ImageEffects.h"
#include "engine/runtime/Sound.h"
#include "engine/runtime/Utility.h"
#include "engine/ui/Label.h"
#include "game/rules/WoppleGameEvents.h"
#include "game/views/WoppleWheelAnimation.h"
#include "game/views/WoppleWheelProgressOverlay.h"
#include "game/views/WoppleWheelSetView.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Indexed by type value. GetWheelTypeString bounds the index against WheelTypeBlank, the last name
// here.
const char* const kWheelTypeNames[] = {
    "WheelTypeNumber",  "WheelTypeFreeSpin",     "WheelTypeJoker",      "WheelTypeSuperJoker", "WheelTypeDevil",
    "WheelTypeDevilCherub", "WheelTypeCherub",   "WheelTypeCoin",       "WheelTypeGem",
    "WheelTypeWoppleVision", "WheelTypeMultiplier", "WheelTypeSpinning", "WheelTypeBlank",
};

// The face of each symbol with a picture of its own.
const char* SymbolImageName(int type)
{
    // Types that return nullptr get no picture here. Number squares are drawn from labels, the
    // multiplier face is composed in MakeMultiplierImage, and BuildStrip gives devil-cherub
    // squares the devil picture.
    switch (type) {
    case WheelTypeFreeSpin:
        return "FreeSpin1.png";
    case WheelTypeJoker:
        return "cell_joker.png";
    case WheelTypeSuperJoker:
        return "cell_s_joker.png";
    case WheelTypeDevil:
        return "cell_devil.png";
    case WheelTypeCherub:
        return "cell_mcherub.png";
    case WheelTypeCoin:
        return "cell_coin.png";
    case WheelTypeWoppleVision:
        return "cell_wopplevision.png";
    default:
        return nullptr;
    }
}

// The run-out: the pixels a reel covers from full speed until it is slow enough to land.
double RunOutDistance()
{
    // Adds one step of travel per speed level. Example: a start of 30, a step of 5 and a landing
    // speed of 10 give 30+25+20+15+10 = 100. Spin starts that far before the target.
    double distance = 0.0;
    for (double speed = WoppleWheelView::kStartSpeed; speed >= WoppleWheelView::kLandingSpeed;
         speed -= WoppleWheelView::kDeceleration)
        distance += speed;
    return distance;
}

template <typename T>
T* Held(const LuaObject& handle)
{
    // Yields null when the handle no longer names an object, names one of another type, or names
    // one that is being destroyed.
    auto* object = dynamic_cast<T*>(Object::FromLuaObject(handle));
    return object && !object->IsBeingDestroyed() ? object : nullptr;
}

// Destroys what the handle still holds, taking it out of its parent first.
void DestroyHeld(const LuaObject& handle)
{
    Actor* actor = Held<Actor>(handle);
    if (!actor)
        return;
    // A child leaves through its parent; an actor with no parent is destroyed directly.
    if (Actor* parent = actor->GetParent())
        parent->DestroyChild(actor);
    else
        actor->Destroy();
}

WoppleWheelView* RequireWheel(lua_State* L)
{
    return RequireScriptObject<WoppleWheelView>(L, 1, "a reel");
}

int Script_IsAJoker(lua_State* L)
{
    // A spinning reel is read with GetWheelType(false) and so is never a joker here.
    return CallBoundMember(L, [L]() -> int {
        int type = RequireWheel(L)->GetWheelType(false);
        lua_pushboolean(L, type == WheelTypeJoker || type == WheelTypeSuperJoker);
        return 1;
    });
}

int Script_GetWheelType(lua_State* L)
{
    // Optional argument 2 is ignoreSpinning. When it is absent or nil, a spinning reel reports
    // WheelTypeSpinning.
    return CallBoundMember(L, [L]() -> int {
        lua_pushnumber(L, RequireWheel(L)->GetWheelType(lua_toboolean(L, 2) != 0));
        return 1;
    });
}

int Script_GetWheelTypeName(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        lua_pushstring(L, RequireWheel(L)->GetWheelTypeName(lua_toboolean(L, 2) != 0).c_str());
        return 1;
    });
}

int Script_GetWheelNumber(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        lua_pushnumber(L, RequireWheel(L)->GetWheelNumber());
        return 1;
    });
}

int Script_SetResult(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        // Argument 3 defaults to 0. It only matters for WheelTypeNumber, where SetResult checks it
        // against the reel's range.
        RequireWheel(L)->SetResult(static_cast<int>(luaL_checknumber(L, 2)), static_cast<int>(luaL_optnumber(L, 3, 0)));
        return 0;
    });
}

int Script_SetNumberOfTypedSquares(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        RequireWheel(L)->SetNumberOfTypedSquares(static_cast<int>(luaL_checknumber(L, 2)),
                                                 static_cast<int>(luaL_checknumber(L, 3)));
        return 0;
    });
}

int Script_BuildStrip(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        RequireWheel(L)->BuildStrip();
        return 0;
    });
}

int Script_ShowHilite(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        RequireWheel(L)->ShowHilite();
        return 0;
    });
}

int Script_HideHilite(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        RequireWheel(L)->HideHilite();
        return 0;
    });
}

} // namespace

void WoppleWheelViewClassHook(Class* c)
{
    // wheelSize sizes each square and the strip window, and is the box ApplyScale fits pictures
    // into.
    RegisterMemberProperty(c, TYPE_POINT, MemberOf(&WoppleWheelView::m_WheelSize), "wheelSize");
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&WoppleWheelView::m_BaseNumber), "baseNumber");
    // wheelNumber is read straight from the field but written through SetWheelNumberProperty, so a
    // write also updates the cover picture and the button name.
    c->RegisterPropertyGetter(
        CreatePropertyAccessor(TYPE_INT32, MemberOf(&WoppleWheelView::m_WheelNumber), "wheelNumber"));
    c->RegisterPropertySetter(
        PropertyAccessor::CreateMemberSetter(MemberSetter(&WoppleWheelView::SetWheelNumberProperty), "wheelNumber"));
    RegisterScriptMethod(c, "IsAJoker", Script_IsAJoker);
}

VELK_REGISTER_CLASS(WoppleWheelView, "Actor", WoppleWheelViewClassHook, InstantiateObjectOfClass<WoppleWheelView>);

// The rules set the reels up and read them themselves; the picture tour lands
// them where its pictures want them.
void WoppleWheelViewToolHook(Class* c)
{
    // The multiplier feeds MakeMultiplierImage when the symbol images are first built, and the
    // set's GetTotalMultiplier.
    RegisterMemberProperty(c, TYPE_INT32, MemberOf(&WoppleWheelView::m_Multiplier), "multiplier");
    RegisterScriptMethod(c, "GetWheelType", Script_GetWheelType);
    RegisterScriptMethod(c, "GetWheelTypeName", Script_GetWheelTypeName);
    RegisterScriptMethod(c, "GetWheelNumber", Script_GetWheelNumber);
    RegisterScriptMethod(c, "SetResult", Script_SetResult);
    RegisterScriptMethod(c, "SetNumberOfTypedSquares", Script_SetNumberOfTypedSquares);
    RegisterScriptMethod(c, "BuildStrip", Script_BuildStrip);
    RegisterScriptMethod(c, "ShowHilite", Script_ShowHilite);
    RegisterScriptMethod(c, "HideHilite", Script_HideHilite);
}

namespace {
ToolClassHookRegistration s_WoppleWheelViewTools("WoppleWheelView", WoppleWheelViewToolHook);
} // namespace

// ---------------------------------------------------------------- number pictures

std::unique_ptr<Image> CreateNumberImageActor(int number, const std::string& digitStrip, int spacing)
{
    // Digit d uses frame d-1 and 0 uses frame 9, then frame 10 is appended. Example: 205 gives
    // frames 1, 9, 4, 10. A number of 0 or less gives frame 10 alone.
    std::vector<int> frames;
    for (int rest = number; rest > 0; rest /= 10) {
        int digit = rest % 10;
        frames.insert(frames.begin(), digit == 0 ? 9 : digit - 1);
    }
    frames.push_back(10);

    Image digits(digitStrip);
    const int frameW = static_cast<int>(digits.GetSize().w);
    const int frameH = static_cast<int>(digits.GetSize().h);
    const int count = static_cast<int>(frames.size());
    // Spacing goes between frames only, not after the last. The max keeps the canvas at least 1 by
    // 1.
    Canvas canvas(std::max(1, frameW * count + (count - 1) * spacing), std::max(1, frameH),
                  CANVAS_DESTROY_TARGET | CANVAS_COMPOSE_ALPHA);
    for (int frame : frames) {
        canvas.DrawImageFrame(&digits, frame);
        canvas.Translate(frameW + spacing, 0);
    }
    return canvas.GetTargetSurface()->CreateDeepCopy();
}

// ---------------------------------------------------------------- states

namespace WoppleWheelViewStates {

void Spinning::Update()
{
    m_Wheel.StepSpin();
}

void Stopped::OnEnterState()
{
    m_Wheel.OnStopped();
}

} // namespace WoppleWheelViewStates

// ---------------------------------------------------------------- the reel

WoppleWheelView::WoppleWheelView()
{
    // A reel starts in NotYetStarted with no shown strips, so GetWheelType reports WheelTypeBlank
    // until it is built and spun.
    AddState(new WoppleWheelViewStates::NotYetStarted(), false);
    AddState(new WoppleWheelViewStates::Spinning(*this), false);
    AddState(new WoppleWheelViewStates::Stopped(*this), false);
    SetState("NotYetStarted");
}

WoppleWheelView::~WoppleWheelView()
{
    try {
        // Both spin loops are stopped. Exceptions are only logged because a destructor must not
        // throw.
        Sound::StopChannel(m_SpinSoundA);
        Sound::StopChannel(m_SpinSoundB);
    } catch (...) {
        LogWrite("WARNING: WoppleWheelView::~WoppleWheelView: %s\n", CurrentExceptionMessage().c_str());
    }
}

void WoppleWheelView::OnPostSpawn()
{
    Actor::OnPostSpawn();
    // Any of these lookups may be null, and every use below checks first.
    m_GrayTintFull = FindChild("grayTintFull", true);
    m_WheelCover = FindChild("wheelCover", true);
    m_MotionOverlay = FindChild("wheelMotionOverlay", true);
    m_ProgressOverlay = FindChild("progressOverlay", true);
    m_WheelHilite = FindChild("wheelHilite", true);
    m_WheelButton = FindChild("wheelButton", true);
}

WoppleWheelProgressOverlay* WoppleWheelView::GetProgressOverlay() const
{
    return dynamic_cast<WoppleWheelProgressOverlay*>(m_ProgressOverlay);
}

WoppleWheelSetView* WoppleWheelView::GetSetView() const
{
    Actor* container = GetParent();
    // The path is reel, then wheelContainer, then set, matching how the set's OnPostSpawn adds
    // reels. A reel placed anywhere else has no set.
    return container ? dynamic_cast<WoppleWheelSetView*>(container->GetParent()) : nullptr;
}

void WoppleWheelView::SetWheelNumberProperty(const LuaObject& value)
{
    SetWheelNumber(value.GetInteger());
}

void WoppleWheelView::SetWheelNumber(int n)
{
    m_WheelNumber = n;
    // The children are looked up here too, in case OnPostSpawn has not found them yet.
    if (!m_WheelCover)
        m_WheelCover = FindChild("wheelCover", true);
    if (!m_WheelButton)
        m_WheelButton = FindChild("wheelButton", true);
    // Example: for number 3 with the default format, the cover shows "wheelBackground3.png" and
    // the button becomes "wheelButton3". That is the name GetSymbolContainer and the set's
    // AddListenerToWheelButtons look for.
    if (m_WheelCover)
        m_WheelCover->SetImageFromName(
            (boost::format(RetrieveStringProperty("wheelBackgroundFormat", "wheelBackground%1%.png")) % n).str());
    if (m_WheelButton)
        m_WheelButton->SetName((boost::format("wheelButton%1%") % n).str());
}

std::string WoppleWheelView::GetWheelTypeString(int type)
{
    if (type < 0 || type > WheelTypeBlank)
        return "ERROR";
    return kWheelTypeNames[type];
}

void WoppleWheelView::SetResult(int type, int number)
{
    // A number of another reel would be looked up outside the strip's slots.
    if (type == WheelTypeNumber) {
        // Example: reel 2 has base 16, and with 15 number squares it carries 16 to 30. A result of
        // 31 gives index 15 and asserts. The number count must therefore be set before the result.
        const int index = number - m_BaseNumber;
        VELK_ASSERT_MSG(index >= 0 && index < m_SquareCounts[WheelTypeNumber],
                        (boost::format("Reel %1% cannot land on %2%: it carries %3% to %4%.") % m_WheelNumber %
                         number % m_BaseNumber % (m_BaseNumber + m_SquareCounts[WheelTypeNumber] - 1))
                            .str());
    }
    m_ResultType = type;
    m_ResultNumber = number;
}

void WoppleWheelView::SetNumberOfTypedSquares(int type, int count)
{
    VELK_ASSERT(type >= 0 && type < kNumStripTypes);
    // Negative counts become 0. The counts only take effect at the next BuildStrip.
    m_SquareCounts[type] = std::max(0, count);
}

int WoppleWheelView::GetNumberOfTypedSquares(int type) const
{
    // An out-of-range type reads as 0 squares.
    return type >= 0 && type < kNumStripTypes ? m_SquareCounts[type] : 0;
}

int WoppleWheelView::GetTotalSquares() const
{
    int total = 0;
    for (int count : m_SquareCounts)
        total += count;
    return total;
}

Image* WoppleWheelView::GetSymbolImage(int index) const
{
    return index >= 0 && index < GetNumSymbolImages() ? m_SymbolImages[index].get() : nullptr;
}

// ---------------------------------------------------------------- pictures

void WoppleWheelView::ApplyScale(Actor& actor) const
{
    // The const_cast is needed because the property lookup is not const. Scaling is off unless
    // "applyScale" is set.
    if (!const_cast<WoppleWheelView*>(this)->RetrieveBoolProperty("applyScale", false))
        return;
    if (!actor.GetOwnImage() || actor.GetWidth() == 0 || actor.GetHeight() == 0)
        return;
    // One factor, the smaller of the two ratios, keeps the aspect and fits both sides. Example:
    // 200x150 into 100x100 gives min(0.5, 0.667) = 0.5. Children get the same factor and are
    // realigned.
    const double factor = std::min(static_cast<double>(m_WheelSize.x) / actor.GetWidth(),
                                   static_cast<double>(m_WheelSize.y) / actor.GetHeight());
    actor.SetImage(ZoomImage(*actor.GetOwnImage(), factor, true), actor.GetImageName());
    for (Actor* child : actor.GetChildren()) {
        if (child->GetOwnImage())
            child->SetImage(ZoomImage(*child->GetOwnImage(), factor, true), child->GetImageName());
        child->UpdateAlignment();
    }
}

std::unique_ptr<Image> WoppleWheelView::MakeSymbolImage(const std::string& imageName) const
{
    // A throwaway actor loads and scales the picture, and only a copy of its image is kept.
    Actor face;
    face.SetImageFromName(imageName);
    ApplyScale(face);
    return std::make_unique<Image>(*face.GetOwnImage());
}

std::unique_ptr<Image> WoppleWheelView::MakeMultiplierImage() const
{
    Actor face;
    face.SetImageFromName("reel_multiply_bg.png");
    auto* number = new Actor();
    number->SetImage(CreateNumberImageActor(m_Multiplier, "reel_text_numbers.png", 0), std::string());
    number->SetAlignment(RectAlignment::Center);
    number->SetAlignTo(RectAlignment::Center);
    face.AddChild(number);
    // The number is aligned before scaling, and its position is read after ApplyScale to place it
    // on the canvas.
    number->UpdateAlignment();
    ApplyScale(face);

    // Face and number are flattened into one image, so the strip holds one picture per square.
    Canvas canvas(std::max(1, face.GetWidth()), std::max(1, face.GetHeight()),
                  CANVAS_DESTROY_TARGET | CANVAS_COMPOSE_ALPHA);
    canvas.DrawImageFrame(face.GetOwnImage(), 0);
    canvas.Translate(number->GetX(), number->GetY());
    canvas.DrawImageFrame(number->GetOwnImage(), 0);
    return canvas.GetTargetSurface()->CreateDeepCopy();
}

void WoppleWheelView::BuildSymbolImages()
{
    m_SymbolImages.clear();
    // The first kFirstNumberImage entries are indexed by type. Number pictures follow, so entry
    // kFirstNumberImage+i shows m_BaseNumber+i.
    m_SymbolImages.resize(kFirstNumberImage);
    for (int type = 0; type < kFirstNumberImage; ++type) {
        if (const char* name = SymbolImageName(type))
            m_SymbolImages[type] = MakeSymbolImage(name);
    }
    m_SymbolImages[WheelTypeMultiplier] = MakeMultiplierImage();

    const std::string labelResource = RetrieveStringProperty("labelResource", "WheelNumberLabel");
    for (int i = 0; i < m_SquareCounts[WheelTypeNumber]; ++i) {
        // A label is made per number. Its image is copied before unique_ptr frees the label.
        std::unique_ptr<Object> made(ClassManager::GetInstance()->InstantiateObjectFromResource(labelResource));
        auto* label = dynamic_cast<Label*>(made.get());
        VELK_ASSERT_MSG(label != 0, (boost::format("\"%1%\" is not a label.") % labelResource).str());
        label->SetText((boost::format("%1%") % (m_BaseNumber + i)).str(), true);
        Image* image = label->GetOwnImage();
        m_SymbolImages.push_back(image ? std::make_unique<Image>(*image) : nullptr);
    }

    Application* app = Application::GetInstance();
    // With hardware acceleration on, each picture's video surface is refreshed.
    if (app && app->IsHWAccelEnabled())
        for (std::unique_ptr<Image>& image : m_SymbolImages)
            if (image)
                image->RefreshVideoSurface(false);
}

// ---------------------------------------------------------------- the strip

void WoppleWheelView::BuildStrip()
{
    // Symbol images are made on the first build and reused after that.
    if (m_SymbolImages.empty())
        BuildSymbolImages();

    m_SquareTypes.clear();
    for (int type = 0; type < kNumStripTypes; ++type)
        m_SquareTypes.insert(m_SquareTypes.end(), m_SquareCounts[type], type);

    const int numbers = m_SquareCounts[WheelTypeNumber];
    m_NumberToSlot.assign(numbers, -1);
    m_SlotToNumber.assign(numbers, -1);
    for (int i = 0; i < numbers; ++i) {
        // Each number i takes a random free slot, retrying on taken ones, so the two vectors form
        // inverse permutations. Example with three numbers: m_SlotToNumber = [2,0,1] means the
        // first number square shows base+2.
        int k = RandomInt(numbers);
        while (m_SlotToNumber[k] != -1)
            k = RandomInt(numbers);
        m_SlotToNumber[k] = i;
        m_NumberToSlot[i] = k;
    }

    m_MasterStrip = std::make_unique<WoppleWheelAnimation>();
    m_MasterStrip->SetSquareSize(m_WheelSize.x, m_WheelSize.y);
    int numberSlot = 0;
    for (int type : m_SquareTypes) {
        Image* image = nullptr;
        if (type == WheelTypeNumber)
            image = GetSymbolImage(kFirstNumberImage + m_SlotToNumber[numberSlot++]);
        else if (type == WheelTypeDevilCherub)
            image = GetSymbolImage(WheelTypeDevil);
        else
            image = GetSymbolImage(type);
        m_MasterStrip->AddSquareImage(image ? std::make_unique<Image>(*image) : nullptr);
    }
    // The visible window is one pixel shorter than the wheel size.
    m_MasterStrip->SetWindowSize(m_WheelSize.x, m_WheelSize.y - 1);
    m_MasterStrip->SetSize(m_WheelSize.x, m_WheelSize.y - 1);
    m_MasterStrip->UpdateAlignment();

    // Clones of the old master are removed so the next ShowStrips clones the new one.
    ClearSquares();
}

void WoppleWheelView::DestroyStrip(const LuaObject& handle)
{
    DestroyHeld(handle);
}

void WoppleWheelView::ClearSquares()
{
    for (const LuaObject& handle : m_ShownStrips)
        DestroyStrip(handle);
    m_ShownStrips.clear();
}

std::vector<WoppleWheelAnimation*> WoppleWheelView::GetShownStrips() const
{
    std::vector<WoppleWheelAnimation*> strips;
    for (const LuaObject& handle : m_ShownStrips)
        if (WoppleWheelAnimation* strip = Held<WoppleWheelAnimation>(handle))
            strips.push_back(strip);
    return strips;
}

WoppleWheelAnimation* WoppleWheelView::GetFirstSquare() const
{
    return m_ShownStrips.empty() ? nullptr : Held<WoppleWheelAnimation>(m_ShownStrips.front());
}

Actor* WoppleWheelView::GetSymbolContainer() const
{
    // Prefers the child named for the current number, as renamed by SetWheelNumber, then the
    // button found at spawn, then the reel itself.
    Actor* button = FindChild((boost::format("wheelButton%1%") % m_WheelNumber).str());
    if (!button)
        button = m_WheelButton;
    return button ? button : const_cast<WoppleWheelView*>(this);
}

void WoppleWheelView::ShowStrips(int count)
{
    // Extra clones are trimmed from the back, then new clones are added until there are count
    // strips.
    while (static_cast<int>(m_ShownStrips.size()) > count) {
        DestroyStrip(m_ShownStrips.back());
        m_ShownStrips.pop_back();
    }
    Actor* button = GetSymbolContainer();
    while (static_cast<int>(m_ShownStrips.size()) < count) {
        WoppleWheelAnimation* strip = m_MasterStrip->Clone().release();
        strip->SetZOrder(3);
        strip->SetAlignment(RectAlignment::Center);
        strip->SetAlignTo(RectAlignment::Center);
        button->AddChild(strip);
        strip->UpdateAlignment();
        m_ShownStrips.push_back(strip->GetLuaObject());
    }
    // Alpha: 1 strip gives 255, 2 strips give max(128, 127) = 128, and more strips also give 128.
    // It never goes below 128.
    const int alpha = std::max(128, 255 / count);
    for (WoppleWheelAnimation* strip : GetShownStrips()) {
        strip->SetAlpha(static_cast<std::uint8_t>(alpha));
        strip->SetShaderType(4);
        strip->SetVisible(true);
    }
}

// ---------------------------------------------------------------- the bonus reels' pictures

void WoppleWheelView::SetCherubPicture(std::unique_ptr<Actor> picture)
{
    // Any earlier picture is destroyed first. The new one joins the symbol container and is then
    // tracked only by its handle.
    DestroyHeld(m_CherubPicture);
    m_CherubPicture = LuaObject();
    if (!picture)
        return;
    Actor* raw = picture.release();
    GetSymbolContainer()->AddChild(raw);
    raw->UpdateAlignment();
    m_CherubPicture = raw->GetLuaObject();
}

Actor* WoppleWheelView::GetCherubPicture() const
{
    return Held<Actor>(m_CherubPicture);
}

void WoppleWheelView::SetMultiplierOverlay(std::unique_ptr<Actor> overlay)
{
    DestroyHeld(m_MultiplierOverlay);
    m_MultiplierOverlay = LuaObject();
    if (!overlay)
        return;
    Actor* raw = overlay.release();
    // The multiplier overlay sits on the reel itself rather than in the symbol container.
    AddChild(raw);
    raw->UpdateAlignment();
    m_MultiplierOverlay = raw->GetLuaObject();
}

Actor* WoppleWheelView::GetMultiplierOverlay() const
{
    return Held<Actor>(m_MultiplierOverlay);
}

void WoppleWheelView::ClearBonusPictures()
{
    // The square the cherub sat over shows again.
    if (GetCherubPicture())
        if (WoppleWheelAnimation* square = GetFirstSquare())
            square->SetVisible(true);
    // Both pictures are dropped even when no square was found to show again.
    SetCherubPicture(nullptr);
    SetMultiplierOverlay(nullptr);
}

// ---------------------------------------------------------------- the spin

void WoppleWheelView::Spin()
{
    // What the last stop brought does not turn with the new one.
    ClearBonusPictures();
    // The first spin builds the strip on demand.
    if (!m_MasterStrip)
        BuildStrip();
    if (m_MotionOverlay)
        m_MotionOverlay->SetVisible(true);
    const int total = GetTotalSquares();
    VELK_ASSERT_MSG(total > 0, (boost::format("Reel %1% has no squares to spin.") % m_WheelNumber).str());
    const int stripH = m_MasterStrip->GetWheelSize().y;
    // Square height uses integer division; for example, 1500 / 15 = 100.
    const int square = stripH / total;
    if (m_ResultType == WheelTypeBlank) {
        // A blank result starts on a random square boundary and lands wherever the run-out carries
        // it.
        m_Position = RandomInt(total) * square;
    } else {
        // Starts from the first square of the result's type. A number then adds its shuffled slot.
        auto first = std::find(m_SquareTypes.begin(), m_SquareTypes.end(), m_ResultType);
        int index = first == m_SquareTypes.end() ? -1 : static_cast<int>(first - m_SquareTypes.begin());
        if (m_ResultType == WheelTypeNumber) {
            const int number = m_ResultNumber - m_BaseNumber;
            VELK_ASSERT_MSG(number >= 0 && number < static_cast<int>(m_NumberToSlot.size()),
                            (boost::format("Reel %1% cannot land on %2%: it carries %3% to %4%.") % m_WheelNumber %
                             m_ResultNumber % m_BaseNumber % (m_BaseNumber + m_NumberToSlot.size() - 1))
                                .str());
            index += m_NumberToSlot[number];
        }
        const int target = index * square;
        // Started so far back that the run-out ends half a pixel above the target.
        m_Position = std::fmod(20.0 * stripH - std::ceil(RunOutDistance()) + target, stripH);
        // Example: stripH 1500, target 300 and a run-out of 100 give fmod(30000 - 100 + 300, 1500)
        // = 200, and the run-out carries the reel from 200 to 300. The 20 strip lengths keep the
        // operand positive unless the run-out exceeds them, and this check covers that case.
        if (m_Position < 0)
            m_Position += stripH;
    }
    m_Speed = kStartSpeed;
    Sound::StopChannel(m_SpinSoundA);
    Sound::StopChannel(m_SpinSoundB);
    // Both loops restart after the old channels stop, so repeated spins never stack sounds.
    m_SpinSoundA = Sound::Play("WheelSpinA.ogg", true);
    m_SpinSoundB = Sound::Play("WheelSpinB.ogg", true);
    // From here each update calls StepSpin.
    SetState("Spinning");
}

void WoppleWheelView::StepSpin()
{
    // Ghost count: speed 30 gives ceil(2.5) = 3 strips, speed 10 gives ceil(1.17) = 2, and speed 0
    // gives 1.
    const int count = std::max(1, static_cast<int>(std::ceil(m_Speed / 15.0 + 0.5)));
    if (static_cast<int>(m_ShownStrips.size()) != count)
        ShowStrips(count);
    std::vector<WoppleWheelAnimation*> strips = GetShownStrips();
    // Strip i trails by 2*i*speed/count, so the trail spans about two steps of travel.
    for (std::size_t i = 0; i < strips.size(); ++i)
        strips[i]->SetYPos(static_cast<int>(m_Position - 2.0 * i * m_Speed / count));

    const int stripH = m_MasterStrip->GetWheelSize().y;
    const int square = stripH / GetTotalSquares();
    m_Position += m_Speed;
    m_Speed -= kDeceleration;
    if (m_Position >= stripH)
        m_Position -= stripH;
    if (m_Speed > kLandingSpeed)
        return;
    // Below the landing speed the reel creeps at a constant kDeceleration until it crosses into a
    // new square.
    if (m_Speed < kDeceleration)
        m_Speed = kDeceleration;
    // The reel stops only when the next step crosses a square boundary. Example: square 100,
    // position 250, speed 60 takes it to 310, so here = 2 and next = 3.
    const int here = static_cast<int>(m_Position / square);
    const int next = static_cast<int>((m_Position + m_Speed) / square);
    if (here == next)
        return;
    // One of a kind symbols (a second devil, say) are passed by.
    WoppleWheelSetView* set = GetSetView();
    // GetWheelType(true) reads position plus speed, which is the square about to be entered. In
    // the set's counts this reel is still Spinning, so it never blocks itself. On a forbidden
    // square the speed is reset and the reel tries the next boundary.
    if (set && !set->IsTypeAllowed(GetWheelType(true))) {
        m_Speed = kLandingSpeed;
        return;
    }
    // The state changes before the speed and position are snapped below.
    SetState("Stopped");
    m_Speed = 0.0;
    // Snaps to the top of square next, wrapping past the strip's end.
    m_Position = static_cast<double>(square) * next;
    if (m_Position >= stripH)
        m_Position -= stripH;
    strips = GetShownStrips();
    if (!strips.empty()) {
        // The lead strip becomes fully opaque and every ghost is destroyed.
        strips.front()->SetYPos(static_cast<int>(m_Position));
        strips.front()->SetAlpha(255);
    }
    while (m_ShownStrips.size() > 1) {
        DestroyStrip(m_ShownStrips.back());
        m_ShownStrips.pop_back();
    }
}

void WoppleWheelView::OnStopped()
{
    WoppleWheelSetView* setView = GetSetView();
    VELK_ASSERT(setView);
    Sound::StopChannel(m_SpinSoundA);
    Sound::StopChannel(m_SpinSoundB);
    m_SpinSoundA = 0;
    m_SpinSoundB = 0;
    static const char* const kStopSounds[] = {"C_stop1.ogg", "C_stop2.ogg", "C_stop3.ogg", "C_stop4.ogg",
                                              "C_stop5.ogg", "C_stop4.ogg", "C_stop3.ogg"};
    // The stop sound follows the reel number: reels 1 to 5 rise, 6 and 7 mirror back down, and any
    // other number plays the first sound.
    Sound::Play(m_WheelNumber >= 1 && m_WheelNumber <= 7 ? kStopSounds[m_WheelNumber - 1] : "C_stop1.ogg");
    auto* payload = new LuaObject;
    payload->AssignNewTable(ObjectLuaState());
    // isFinished is true when no reel in the set reports WheelTypeSpinning.
    payload->SetBoolean("isFinished", setView->AreAllWheelsStopped());
    setView->NotifyObservers(WOPPLE_WHEELANIMATIONUPDATE, payload, false);
    if (m_MotionOverlay)
        m_MotionOverlay->SetVisible(false);
    // The result is cleared, so a later Spin without SetResult lands on a random square.
    m_ResultType = WheelTypeBlank;
    m_ResultNumber = 0;
}

int WoppleWheelView::GetWheelType(bool ignoreSpinning) const
{
    // ignoreSpinning lets a caller read the square under a reel that is still moving.
    if (!ignoreSpinning && GetStateName() == "Spinning")
        return WheelTypeSpinning;
    if (m_ShownStrips.empty() || !m_MasterStrip || m_SquareTypes.empty())
        return WheelTypeBlank;
    const int total = static_cast<int>(m_SquareTypes.size());
    const int square = m_MasterStrip->GetWheelSize().y / total;
    // Example: 15 squares on a 1500 strip makes a square 100. Position 250 with speed 0 gives
    // index 2. A moving reel reports the square it is entering.
    const int index = static_cast<int>((m_Position + m_Speed) / square) % total;
    return m_SquareTypes[index];
}

std::string WoppleWheelView::GetWheelTypeName(bool ignoreSpinning) const
{
    return GetWheelTypeString(GetWheelType(ignoreSpinning));
}

int WoppleWheelView::GetWheelNumber() const
{
    if (GetStateName() == "Spinning" || !m_MasterStrip || m_SquareTypes.empty())
        return -1;
    const int total = static_cast<int>(m_SquareTypes.size());
    const int square = m_MasterStrip->GetWheelSize().y / total;
    // Uses position only, without speed. The slot is mapped through m_SlotToNumber and added to
    // the base; the result is -1 while spinning, before a build, or on a square that is not a
    // number.
    const int slot = static_cast<int>(m_Position / square) % total;
    if (m_SquareTypes[slot] != WheelTypeNumber || slot >= static_cast<int>(m_SlotToNumber.size()))
        return -1;
    return m_BaseNumber + m_SlotToNumber[slot];
}

void WoppleWheelView::ShowHilite()
{
    if (m_WheelHilite)
        m_WheelHilite->SetVisible(true);
}

void WoppleWheelView::HideHilite()
{
    if (m_WheelHilite)
        m_WheelHilite->SetVisible(false);
}
