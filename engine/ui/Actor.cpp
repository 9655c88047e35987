// The actor's construction, its script properties and script methods, and its
// registration. The tree, drawing and scripts are in ActorTree.cpp; slides,
// fades, rotation and flattening in ActorEffects.cpp.

#include "engine/ui/Actor.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/core/ScriptFunctionRegistration.h"
#include "engine/core/TypeConversion.h"
#include "engine/core/VelkLuaState.h"
#include "engine/runtime/Image.h"
#include "engine/runtime/ImageRenderer.h"
#include "engine/runtime/Sound.h"
#include "engine/ui/ActorGroup.h"
#include "engine/ui/Animation.h"
#include "engine/ui/FlattenedActor.h"
#include "engine/ui/LayoutManager.h"

#include <algorithm>

namespace {

// Throws through RequireScriptObject, with "an actor" in its message, when the argument at that
// stack index is not an actor.
Actor* RequireActor(lua_State* L, int index)
{
    return RequireScriptObject<Actor>(L, index, "an actor");
}

void PushActor(lua_State* L, Actor* actor)
{
    // A null actor reaches the script as nil, so a failed search returns nil rather than an empty
    // object.
    if (actor)
        actor->GetLuaObject().Push(LuaState(L));
    else
        lua_pushnil(L);
}

bool OptionalBoolean(lua_State* L, int index)
{
    // Only a real boolean true counts: a missing argument, nil, or a number such as 1 all read as
    // false.
    return lua_type(L, index) == LUA_TBOOLEAN && lua_toboolean(L, index);
}

std::string StringArgument(lua_State* L, int index)
{
    // Wraps the stack slot so that ReadStringFromObject can convert it to text.
    LuaObject value(LuaState(L), index);
    return ReadStringFromObject(value);
}

// ---------------------------------------------------------------- script methods

int Script_AddChild(lua_State* L)
{
    // Each lambda returns how many values it left on the Lua stack as results, following the Lua
    // C-function convention: 0 for commands, 1 for queries.
    return CallBoundMember(L, [L]() -> int {
        Actor* self = RequireActor(L, 1);
        self->AddChild(RequireActor(L, 2));
        return 0;
    });
}

int Script_Destroy(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        RequireActor(L, 1)->Destroy();
        return 0;
    });
}

int Script_FindChild(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        Actor* self = RequireActor(L, 1);
        // Argument 2 is the child's name; argument 3, when it is true, searches the whole subtree.
        PushActor(L, self->FindChild(StringArgument(L, 2), OptionalBoolean(L, 3)));
        return 1;
    });
}

int Script_FindVisibleChild(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        Actor* self = RequireActor(L, 1);
        PushActor(L, self->FindVisibleChild(StringArgument(L, 2), OptionalBoolean(L, 3)));
        return 1;
    });
}

int Script_RecursiveFind(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        Actor* self = RequireActor(L, 1);
        // The same search as FindChild, with the recursive flag always true.
        PushActor(L, self->FindChild(StringArgument(L, 2), true));
        return 1;
    });
}

int Script_GetParent(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        PushActor(L, RequireActor(L, 1)->GetParent());
        return 1;
    });
}

int Script_IsSliding(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        lua_pushboolean(L, RequireActor(L, 1)->IsSliding());
        return 1;
    });
}

int Script_SlideTo(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        Actor* self = RequireActor(L, 1);
        LuaState state(L);
        // Argument 2 is read as a point; argument 3 is the duration passed to SlideTo.
        Point<int> dest(LuaObject(state, 2));
        self->SlideTo(dest, ReadIntegerFromObject(LuaObject(state, 3)));
        return 0;
    });
}

int Script_SetVisible(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        Actor* self = RequireActor(L, 1);
        // Argument 2 follows Lua truthiness: only nil and false hide the actor, so 0 shows it.
        // Argument 3 makes the change recursive only when it is a real boolean true.
        self->SetVisible(lua_toboolean(L, 2) != 0, OptionalBoolean(L, 3));
        return 0;
    });
}

int Script_GetGlobalCenterPoint(lua_State* L)
{
    return CallBoundMember(L, [L]() -> int {
        // The centre of the global rectangle is returned to the script as a point table.
        Point<int> center = RequireActor(L, 1)->GetGlobalRect().GetCenter();
        LuaObject result;
        center.StoreAsLuaObject(result, LuaState(L));
        result.Push(LuaState(L));
        return 1;
    });
}

// Registered as a free script function named "GetGlobalCenterPoint" rather than as a method in
// ActorClassHook, yet its first argument must still be an actor.
ScriptFunctionRegistration s_GetGlobalCenterPoint(Script_GetGlobalCenterPoint, "GetGlobalCenterPoint");

void RegisterNamed(Class* c, const char* name)
{
    c->RegisterPropertyGetter(MakeNamedProperty(name));
    c->RegisterPropertySetter(MakeNamedProperty(name));
}

} // namespace

// ---------------------------------------------------------------- registration

void ActorClassHook(Class* c)
{
    // "image", like the other names given to RegisterNamed, has a matching branch in
    // ApplyClassicProperty.
    RegisterNamed(c, "image");
    // Both the read and the write of "frame" go straight to the field through one accessor, not
    // through SetFrame.
    auto frame = MemberOf(&Actor::m_Frame);
    c->RegisterPropertyGetter(CreatePropertyAccessor(TYPE_INT32, frame, "frame"));
    c->RegisterPropertySetter(CreatePropertyAccessor(TYPE_INT32, frame, "frame"));
    RegisterNamed(c, "size");
    RegisterNamed(c, "color");
    RegisterNamed(c, "groups");
    RegisterNamed(c, "sound");
    // "zorder" and "layer" are read from the field but written through SetZOrderProperty and
    // SetLayerProperty. Their writes therefore pass through SetZOrder and SetLayer.
    c->RegisterPropertyGetter(CreatePropertyAccessor(TYPE_INT32, MemberOf(&Actor::m_ZOrder), "zorder"));
    c->RegisterPropertySetter(
        PropertyAccessor::CreateMemberSetter(MemberSetter(&Actor::SetZOrderProperty), "zorder"));
    c->RegisterPropertyGetter(CreatePropertyAccessor(TYPE_INT32, MemberOf(&Actor::m_Layer), "layer"));
    c->RegisterPropertySetter(PropertyAccessor::CreateMemberSetter(MemberSetter(&Actor::SetLayerProperty), "layer"));
    // Each of these names also has a branch in ApplyClassicProperty.
    for (const char* name : {"position", "globalPosition", "alignment", "rotation", "rotationAlignment", "alignTo",
                             "children", "playAnimation", "loopAnimation"})
        RegisterNamed(c, name);
    c->RegisterPropertySetter(
        PropertyAccessor::CreateMemberSetter(MemberSetter(&Actor::SetAlignmentOffsetProperty), "alignmentOffset"));
    // "alpha" has a setter only; writes are clamped to the range 0 to 255 before SetAlpha.
    c->RegisterPropertySetter(PropertyAccessor::CreateMemberSetter(MemberSetter(&Actor::SetAlphaProperty), "alpha"));
    c->RegisterPropertySetter(
        PropertyAccessor::CreateMemberSetter(MemberSetter(&Actor::SetLayoutManagerProperty), "layoutManager"));
    c->RegisterPropertySetter(
        PropertyAccessor::CreateMemberSetter(MemberSetter(&Actor::SetUseCombinedAlphaProperty), "useCombinedAlpha"));
    // Script writes go through SetVisible with recursive false, so children keep their own
    // visibility.
    c->RegisterPropertyGetter(CreatePropertyAccessor(TYPE_BOOL, MemberOf(&Actor::m_Visible), "visible"));
    c->RegisterPropertySetter(
        PropertyAccessor::CreateMemberSetter(MemberSetter(&Actor::SetVisibleProperty), "visible"));
    auto nonrectangular = MemberOf(&Actor::m_IsNonrectangular);
    c->RegisterPropertyGetter(CreatePropertyAccessor(TYPE_BOOL, nonrectangular, "isNonrectangular"));
    c->RegisterPropertySetter(CreatePropertyAccessor(TYPE_BOOL, nonrectangular, "isNonrectangular"));
    c->RegisterPropertySetter(
        PropertyAccessor::CreateMemberSetter(MemberSetter(&Actor::SetShaderTypeProperty), "shaderType"));
    c->RegisterPropertySetter(
        PropertyAccessor::CreateMemberSetter(MemberSetter(&Actor::SetScriptsProperty), "scripts"));

    RegisterScriptMethod(c, "AddChild", Script_AddChild);
    RegisterScriptMethod(c, "Destroy", Script_Destroy);
    RegisterScriptMethod(c, "FindChild", Script_FindChild);
    RegisterScriptMethod(c, "FindVisibleChild", Script_FindVisibleChild);
    RegisterScriptMethod(c, "RecursiveFind", Script_RecursiveFind);
    RegisterScriptMethod(c, "GetParent", Script_GetParent);
    RegisterScriptMethod(c, "IsSliding", Script_IsSliding);
    RegisterScriptMethod(c, "SlideTo", Script_SlideTo);
    RegisterScriptMethod(c, "SetVisible", Script_SetVisible);

    StoreClassDefaults(c);
}

// Actor derives from "Object" in the script class registry; ActorClassHook adds its properties and
// methods, and instances come from InstantiateObjectOfClass.
VELK_REGISTER_CLASS(Actor, "Object", ActorClassHook, InstantiateObjectOfClass<Actor>);

// ---------------------------------------------------------------- construction

Actor::Actor() = default;

// Builds the table {resource = name} and applies it like any property table, so construction takes
// the same path as a script-made actor.
Actor::Actor(const std::string& resourceName)
{
    Log(3, "Actor:: Actor %s\n", resourceName.c_str());
    LuaObject params;
    params.AssignNewTable(ObjectLuaState());
    params.SetString("resource", resourceName);
    Log(3, "Actor:: Init(params)\n");
    ApplyProperties(params);
}

// The colour actor starts with no size; CreateRectangle gives it one.
Actor::Actor(const Color& color) : m_Color(color), m_ColorMode(COLORMODE_DEFAULT | COLORMODE_FILL) {}

Actor* Actor::Create(const std::string& resourceName)
{
    // The unique_ptr deletes the actor if applying the resource throws; release hands ownership to
    // the caller.
    auto actor = std::make_unique<Actor>();
    actor->ApplyNamedResource(resourceName);
    return actor.release();
}

Actor* Actor::CreateAt(const std::string& resourceName, int x, int y, int zorder, EventReceiver* receiver)
{
    auto actor = std::make_unique<Actor>(resourceName);
    actor->SetPosition(x, y);
    actor->SetZOrder(zorder);
    // Without a receiver, the actor's raised events have nobody to go to until AddToGroup is
    // called.
    if (receiver)
        actor->AddToGroup(receiver);
    return actor.release();
}

Actor* Actor::CreateRectangle(const Color& color, int x, int y, int w, int h, int zorder, EventReceiver* receiver)
{
    auto actor = std::make_unique<Actor>(color);
    actor->SetPosition(x, y);
    // Needed because a fill has no image to take its size from.
    actor->SetSize(w, h);
    actor->SetZOrder(zorder);
    if (receiver)
        actor->AddToGroup(receiver);
    return actor.release();
}

// ---------------------------------------------------------------- applying properties

void Actor::ApplyPropertyTable(const LuaObject& table)
{
    ApplyProperties(table);
}

void Actor::ApplyResource(const std::string& name, const CoreHost::ResourceEntry& entry)
{
    // An image resource becomes the actor's own image under the resource's name. Every other
    // resource type goes to Object's handling.
    if (entry.type == RESOURCE_IMAGE) {
        SetImage(std::make_unique<Image>(name), name);
        return;
    }
    Object::ApplyResource(name, entry);
}

void Actor::ApplyClassicProperty(const std::string& name, const LuaObject& value)
{
    Log(3, "Actor:: ApplyClassicProperty %s\n", name.c_str());
    if (name == "image") {
        // Nil or an empty string removes the image and sets the size to 0 x 0.
        SetImageFromName(value.IsNil() ? std::string() : ReadStringFromObject(value));
    } else if (name == "playAnimation" || name == "loopAnimation") {
        // Nil or an empty name plays nothing. "loopAnimation" loops where "playAnimation" plays
        // once.
        std::string animation = value.IsNil() ? std::string() : ReadStringFromObject(value);
        if (!animation.empty())
            PlayAnimation(animation, name == "loopAnimation");
    } else if (name == "position") {
        Point<int> position(value);
        // Written directly into the 16-bit fields, not through SetPosition.
        m_X = static_cast<std::int16_t>(position.x);
        m_Y = static_cast<std::int16_t>(position.y);
    } else if (name == "globalPosition") {
        Point<int> position(value);
        // Without a parent, the global point is taken as local unchanged.
        if (m_Parent)
            position = m_Parent->GlobalToLocal(position);
        m_X = static_cast<std::int16_t>(position.x);
        m_Y = static_cast<std::int16_t>(position.y);
    } else if (name == "size") {
        Point<int> size(value);
        SetSize(size.x, size.y);
    } else if (name == "alignment") {
        SetAlignment(RetrieveRectAlignmentFromLuaObject(value));
    } else if (name == "rotation") {
        // Uses the rotation alignment already stored when this property is applied, and forces the
        // rotated image to be rebuilt.
        SetRotation(ReadNumberFromObject(value), static_cast<int>(m_RotationAlignment), true);
    } else if (name == "rotationAlignment") {
        m_RotationAlignment = RetrieveRectAlignmentFromLuaObject(value);
    } else if (name == "alignTo") {
        SetAlignTo(RetrieveRectAlignmentFromLuaObject(value));
    } else if (name == "color") {
        ApplyColorProperty(value);
    } else if (name == "groups") {
        ApplyGroupsProperty(value);
    } else if (name == "children") {
        ApplyChildrenProperty(value);
    } else if (name == "sound") {
        // Plays the sound at once; nothing is stored on the actor.
        Sound::Play(ReadStringFromObject(value));
    } else {
        Object::ApplyClassicProperty(name, value);
    }
}

void Actor::ApplyColorProperty(const LuaObject& value)
{
    if (value.IsBoolean()) {
        // true keeps whatever the actor shows; false ends the fill.
        if (!value.GetBoolean())
            m_ColorMode = COLORMODE_DEFAULT;
        return;
    }
    // SetColor turns on fill mode; ReleaseImages then drops both images and the image name.
    SetColor(Color(value));
    // The size stays: the fill covers what the image covered.
    ReleaseImages();
}

void Actor::ApplyGroupsProperty(const LuaObject& value)
{
    // Entries that are not tables are skipped. Each table entry must instantiate an ActorGroup.
    VELK_ASSERT_MSG(value.IsTable(), "\"groups\" must be a list of group tables.");
    for (LuaTableIterator it(value); it; it.Next()) {
        if (!it.GetValue().IsTable())
            continue;
        std::unique_ptr<Object> object(ClassManager::GetInstance()->InstantiateObject(it.GetValue()));
        auto* group = dynamic_cast<ActorGroup*>(object.get());
        VELK_ASSERT_MSG(group != 0, "An entry of \"groups\" did not make an ActorGroup.");
        // The group is moved from the temporary owner into m_OwnedGroups, which keeps it alive as
        // long as the actor.
        object.release();
        m_OwnedGroups.emplace_back(group);
        // A string key names the group, so {menu = {...}} makes a group named "menu". List entries
        // keep whatever name their own table gives.
        if (it.GetKey().IsString())
            group->SetName(it.GetKey().GetString());
        AddEventListener(group);
    }
}

void Actor::ApplyChildrenProperty(const LuaObject& value)
{
    VELK_ASSERT_MSG(value.IsTable(), "\"children\" must be a list of actor tables.");
    for (LuaTableIterator it(value); it; it.Next()) {
        if (!it.GetValue().IsTable())
            continue;
        // Each child table is instantiated through the class registry, and its class must derive
        // from Actor.
        std::unique_ptr<Object> object(ClassManager::GetInstance()->InstantiateObject(it.GetValue()));
        auto* child = dynamic_cast<Actor*>(object.get());
        VELK_ASSERT_MSG(child != 0, "An entry of \"children\" did not make an Actor.");
        // A string key becomes the child's name, as in the "groups" property.
        if (it.GetKey().IsString())
            child->SetName(it.GetKey().GetString());
        // The temporary owner still holds the child during AddChild, so a throw there deletes it.
        // Ownership is given up only once the child is in the tree.
        AddChild(child);
        object.release();
    }
}

void Actor::SetAlignmentOffsetProperty(const LuaObject& value)
{
    Point<int> offset(value);
    SetAlignmentOffset(offset.x, offset.y);
}

void Actor::SetAlphaProperty(const LuaObject& value)
{
    // Values outside the byte range are clamped rather than wrapped: 300 gives 255, and -5 gives
    // 0.
    SetAlpha(static_cast<std::uint8_t>(std::clamp(ReadIntegerFromObject(value), 0, 255)));
}

void Actor::SetLayoutManagerProperty(const LuaObject& value)
{
    // Nil detaches the manager. If the actor had made that manager itself, SetLayoutManager also
    // destroys it.
    if (value.IsNil()) {
        SetLayoutManager(nullptr);
        return;
    }
    if (value.IsTable()) {
        // A script table describes the manager; the actor makes and keeps it.
        std::unique_ptr<Object> made(LayoutManager::CreateFromTable(value));
        // SetLayoutManager runs first. It destroys any manager the actor previously made, since
        // that one differs from the new one, and then lays the actor out. Only after that does the
        // actor take ownership of the new manager.
        SetLayoutManager(static_cast<LayoutManager*>(made.get()));
        m_OwnedLayoutManager = std::move(made);
        return;
    }
    auto* manager = dynamic_cast<LayoutManager*>(Object::FromLuaObject(value));
    // Any other value must be the script self of an existing LayoutManager; the actor does not own
    // that one.
    VELK_ASSERT_MSG(manager != 0, "\"layoutManager\" must be a LayoutManager object or table.");
    SetLayoutManager(manager);
}

void Actor::SetZOrderProperty(const LuaObject& value)
{
    SetZOrder(ReadIntegerFromObject(value));
}

void Actor::SetLayerProperty(const LuaObject& value)
{
    SetLayer(ReadIntegerFromObject(value));
}

void Actor::SetUseCombinedAlphaProperty(const LuaObject& value)
{
    // Changes only the combined-alpha bit and leaves the other colour-mode bits as they are.
    if (ReadBooleanFromObject(value))
        m_ColorMode |= COLORMODE_COMBINED_ALPHA;
    else
        m_ColorMode &= ~static_cast<std::uint32_t>(COLORMODE_COMBINED_ALPHA);
}

void Actor::SetVisibleProperty(const LuaObject& value)
{
    SetVisible(ReadBooleanFromObject(value), false);
}

void Actor::SetShaderTypeProperty(const LuaObject& value)
{
    SetShaderType(value);
}

void Actor::SetScriptsProperty(const LuaObject& value)
{
    VELK_ASSERT_MSG(value.IsTable(), "\"scripts\" must be a list of scripts.");
    // Only entries 1 through GetN are added, each with an empty tag.
    int n = value.GetN();
    for (int i = 1; i <= n; ++i)
        AddScript(value.GetByIndex(i), "");
}

// ---------------------------------------------------------------- reading properties back

void Actor::StoreProperties(LuaObject& table)
{
    Object::StoreProperties(table);
    LuaState state = table.GetState();
    // The "image" key is the name when there is one, and "" when there is no image. It is left out
    // for an image set without a name.
    if (!m_ImageName.empty() || !m_Image)
        table.SetString("image", m_ImageName);
    table.SetInteger("frame", m_Frame);
    LuaObject point;
    Point<int>(m_X, m_Y).StoreAsLuaObject(point, state);
    table.SetObject("position", point);
    LuaObject global;
    Rect rect = GetGlobalRect();
    // "globalPosition" is the top-left corner of the global rectangle.
    Point<int>(rect.x, rect.y).StoreAsLuaObject(global, state);
    table.SetObject("globalPosition", global);
    LuaObject size;
    Point<int>(m_W, m_H).StoreAsLuaObject(size, state);
    table.SetObject("size", size);
    // The colour is stored only for fills; an image actor's colour is not saved.
    if (m_ColorMode & COLORMODE_FILL) {
        LuaObject color;
        m_Color.StoreAsLuaObject(color, state);
        table.SetObject("color", color);
    }
}

void Actor::StoreClassAndName(LuaObject& table)
{
    Object::StoreClassAndName(table);
    LuaState state = table.GetState();
    // Reads each value through the registered property getters. "color" and "size" are stored only
    // for fills, since SetImage takes the size from the image.
    table.SetObject("image", RetrieveProperty("image", state));
    table.SetObject("position", RetrieveProperty("position", state));
    if (m_ColorMode & COLORMODE_FILL) {
        table.SetObject("color", RetrieveProperty("color", state));
        table.SetObject("size", RetrieveProperty("size", state));
    }
    table.SetObject("zorder", RetrieveProperty("zorder", state));
}

// ---------------------------------------------------------------- image and look

void Actor::SetImageFromName(const std::string& name)
{
    // An empty name clears the image; any other name loads it as an Image.
    if (name.empty())
        SetImage(nullptr, name);
    else
        SetImage(std::make_unique<Image>(name), name);
}

void Actor::SetImage(std::unique_ptr<Image> image, const std::string& name)
{
    // Deletes the previous own image. Any rotated override image stays until SetRotation rebuilds
    // it.
    m_Image = std::move(image);
    m_ImageName = name;
    if (m_Image) {
        Image::Size size = m_Image->GetSize();
        m_W = static_cast<std::uint16_t>(size.w);
        m_H = static_cast<std::uint16_t>(size.h);
        // Turns off fill mode and marks the image mode, keeping the other bits. The image also
        // receives the stored alpha, so a new image matches SetAlpha calls made before it.
        m_ColorMode = (m_ColorMode & ~static_cast<std::uint32_t>(COLORMODE_FILL)) | COLORMODE_IMAGE;
        m_Image->SetAlpha(m_Alpha);
    } else {
        // Without an image the size becomes 0 x 0, and the colour-mode bits are left unchanged.
        m_W = 0;
        m_H = 0;
    }
    // Rebuilds the rotated copy from the new image, keeping the stored rotation alignment (the
    // -1).
    if (m_Rotation != 0.0)
        SetRotation(m_Rotation, -1, true);
    // The current frame must exist in the image now drawn: frame 3 with a two-frame image fails
    // the assertion.
    if (GetImage())
        VELK_ASSERT((int)m_Frame < GetImage()->GetNumFrames());
}

void Actor::SetFrame(int frame)
{
    // The rotated copy shows one frame, so it is rebuilt only when the frame actually changes.
    bool changed = frame != m_Frame;
    m_Frame = frame;
    if (changed && m_Rotation != 0.0)
        SetRotation(m_Rotation, -1, true);
    if (GetImage())
        VELK_ASSERT((int)m_Frame < GetImage()->GetNumFrames());
}

Image* Actor::GetImage() const
{
    // The rotated copy, while it exists, is drawn instead of the own image.
    return m_OverrideImage ? m_OverrideImage.get() : m_Image.get();
}

void Actor::ReleaseImages()
{
    // The width and height are kept, which lets a colour fill cover the area the image covered.
    m_Image.reset();
    m_ImageName.clear();
    m_OverrideImage.reset();
    m_OverrideOffsetX = 0;
    m_OverrideOffsetY = 0;
}

void Actor::SetAlpha(std::uint8_t alpha)
{
    m_Alpha = alpha;
    // The stored alpha is copied to both images; SetImage reapplies it to images set later.
    SetAlphaOfImages(alpha);
}

void Actor::SetAlphaOfImages(std::uint8_t alpha)
{
    if (m_Image)
        m_Image->SetAlpha(alpha);
    if (m_OverrideImage)
        m_OverrideImage->SetAlpha(alpha);
}

void Actor::SetColor(const Color& color)
{
    m_Color = color;
    // Replaces every mode bit, which clears the image and combined-alpha bits as well.
    m_ColorMode = COLORMODE_DEFAULT | COLORMODE_FILL;
}

void Actor::SetShaderType(const LuaObject& value)
{
    if (value.IsNumber()) {
        m_ShaderType = value.GetInteger();
    } else if (value.IsString()) {
        m_ShaderType = ShaderTypeFromString(value.GetString());
    } else {
        // Any value that is neither a number nor a string fails the assertion, and the message
        // names its type.
        VELK_ASSERT_MSG(false,
                        (boost::format("shaderTypeObject has the unusable type: %1%") % value.TypeName()).str());
    }
}

LayoutManager* Actor::GetLayoutManager() const
{
    // The dynamic_cast also gives null when the stored object is not a LayoutManager.
    return dynamic_cast<LayoutManager*>(Object::FromLuaObject(m_LayoutManager));
}

void Actor::SetLayoutManager(LayoutManager* manager)
{
    // Keeps only the script self, not a pointer, so the actor's reference to the manager does not
    // dangle.
    m_LayoutManager = manager ? manager->GetLuaObject() : LuaObject();
    // A manager the actor made itself is destroyed when it is replaced or cleared, but not when it
    // is set again.
    if (m_OwnedLayoutManager && m_OwnedLayoutManager.get() != manager)
        m_OwnedLayoutManager.reset();
    // Lays out the actor at once with the new manager.
    if (manager)
        manager->LayoutContainer(this);
}

// ---------------------------------------------------------------- animation

void Actor::PlayAnimation(const std::string& name, bool loop)
{
    // Started before it joins the tree, so an animation the image lacks leaves nothing behind.
    auto animation = std::make_unique<Animation>(name);
    // The animation is given its target and started before the old one is removed.
    animation->SetTarget(this);
    if (loop)
        animation->Loop(100);
    else
        animation->Play(100);
    // m_Animation is cleared and the old animation's target removed before DestroyChild. If the
    // old animation's teardown calls ForgetAnimation, it then finds nothing to clear.
    if (Animation* old = m_Animation) {
        m_Animation = nullptr;
        old->SetTarget(nullptr);
        DestroyChild(old);
    }
    m_Animation = animation.get();
    // AddChild makes the tree the owner of the animation; m_Animation is only a reference to that
    // child.
    AddChild(animation.release());
}

void Actor::ForgetAnimation(Animation* animation)
{
    // A call from an animation that has already been replaced leaves the current animation in
    // place.
    if (m_Animation == animation)
        m_Animation = nullptr;
}
