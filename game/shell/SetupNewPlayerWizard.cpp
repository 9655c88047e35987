/*
 * A multi-page dialog for setting up a new player: its pages come from the Lua global
 * SetupNewPlayerWizardDialogs, and each is created by name, added to the dialog and remembered by
 * its Lua handle. The page named ChoosePicturePage also gets a three-column radio grid of
 * pictures: boy, girl and the player's own. Every click arrives in OnButtonClick, which turns
 * pages, stores the typed name and sets the player.picture options. It also loads the player's own
 * picture, either through a file chooser or through a typed path. The player's table is
 * deep-copied on construction, so Cancel can put Options and Name back.
 */
#include "game/shell/SetupNewPlayerWizard.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/runtime/Image.h"
#include "engine/runtime/ImageEffects.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/runtime/Utility.h"
#include "engine/ui/Button.h"
#include "engine/ui/CommonDialogs.h"
#include "engine/ui/Grid.h"
#include "engine/ui/RadioButton.h"
#include "engine/ui/RadioButtonGrid.h"
#include "engine/ui/TextBox.h"
#include "platform/os/Folders.h"

#include <boost/format.hpp>

namespace {

// The photo shown when the player's own picture can't be read, and the value the custom choice
// takes when no custom path is stored.
const char* const kDefaultPicture = "photoPlayer.custom.png";
// The one page that receives the picture grid, and the only page FindOnPage searches.
const char* const kPicturePage = "ChoosePicturePage";

// One column per entry of kChoices; row 1 holds the picture and row 2 its radio button.
constexpr int kColumns = 3;
constexpr int kRows = 2;
constexpr int kCellWidth = 120;
constexpr int kCellHeight = 84;
constexpr int kCellSpacing = 10;
constexpr int kCellFontSize = 20;
constexpr int kHeaderFontSize = 28;
// The player's own photo fills the window of its cover.
constexpr int kPhotoWidth = 74;
constexpr int kPhotoHeight = 78;

// The name is both the radio button's name and, except for custom, the stem of the option value
// "<name>_hs.jpg".
struct PictureChoice
{
    const char* name;
    const char* text;
    int key;
    const char* picture;
};

// Order is column order, left to right; only the entry named custom gets the photo and cover laid
// over its picture.
const PictureChoice kChoices[kColumns] = {
    {"male", "Boy", 'm', "male_hs.jpg"},
    {"female", "Girl", 'f', "female_hs.jpg"},
    {"custom", "Custom", 'c', "custom_hs.jpg"},
};

// Null when there is no manager or it has no current player, so every caller checks.
Player* CurrentPlayer()
{
    PlayerManager* players = PlayerManager::GetInstance();
    return players ? players->GetCurrentPlayer(1) : nullptr;
}

// Nil unless there is a player and its Options is a table, so callers need only test IsTable.
LuaObject CurrentOptions()
{
    Player* player = CurrentPlayer();
    LuaObject options = player ? player->GetTable()["Options"] : LuaObject();
    return options.IsTable() ? options : LuaObject();
}

// False when there is no host as well as when no resource has that name.
bool HasResource(const std::string& name)
{
    CoreHost::ResourceEntry entry;
    CoreHost* host = GetCoreHost();
    return host && host->FindResourceEntry(name, true, entry);
}

// The assertion of GetText and SetText, in the words the game has always used.
[[noreturn]] void NoTextBox(const char* function)
{
    throw Exception("WoppleDialogs", __LINE__, function, __DATE__, __TIME__,
                    AssertionText("textBox!=0", "TextBox = NULL"));
}

// "~/..." as a shell would read it; anything else as typed, without the blanks round it.
std::string ExpandTypedPath(const std::string& typed)
{
    // Only spaces are trimmed; an all-space entry becomes "", which the Open button takes as a
    // change of mind.
    const auto first = typed.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    std::string path = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
    // rfind at 0 tests for a prefix, so "~/pics/me.png" expands but "~bob/x" stays as typed.
    if (path == "~" || path.rfind("~/", 0) == 0) {
        try {
            // Drops only the tilde and keeps the slash, so "~/pics/me.png" becomes the home folder
            // followed by "/pics/me.png".
            path = GetHomeFolder() + path.substr(1);
        } catch (const Exception&) {
            // No home: the path stays as typed and fails to read as such.
        }
    }
    return path;
}

} // namespace

// Order matters: pages must exist, and the grid be built, before ShowPage(1) hides every page but
// the first.
SetupNewPlayerWizard::SetupNewPlayerWizard() : Dialog("bkgDialogLarge.png", 0)
{
    SetName("SetupNewPlayerWizard");
    ApplyNamedResource("SetupNewPlayerWizard");

    m_PageList = ObjectLuaState().GetGlobal("SetupNewPlayerWizardDialogs");
    VELK_ASSERT_MSG(m_PageList.IsTable(), "The wizard's pages, SetupNewPlayerWizardDialogs, are missing.");
    // The page list is a 1-based Lua array, so its length is the page count.
    m_PageCount = m_PageList.GetN();
    // Slot 0 stays empty so that page numbers index m_Pages directly.
    m_Pages.resize(static_cast<size_t>(m_PageCount) + 1);
    for (int number = 1; number <= m_PageCount; ++number) {
        const std::string name = m_PageList[number].GetString();
        // After AddChild the dialog owns the page; only its Lua handle is kept, and GetPage turns
        // it back into an Actor.
        std::unique_ptr<Actor> page(Actor::Create(name));
        page->SetName(name);
        // The pages cover the dialog, so their children align on it.
        page->SetSize(GetWidth(), GetHeight());
        Actor* added = page.get();
        AddChild(page.release());
        m_Pages[static_cast<size_t>(number)] = added->GetLuaObject();
        if (name == kPicturePage)
            BuildPictureChoice(*added);
    }

    // Copied before any edit, so that Cancel restores the player as it was when the wizard opened.
    if (Player* player = CurrentPlayer())
        m_SavedPlayerData = DeepCopyLuaValue(player->GetTable());
    ShowPage(1);
}

SetupNewPlayerWizard::~SetupNewPlayerWizard()
{
    // Lua references are dropped here inside a catch, so that a failure is only logged and never
    // leaves the destructor.
    try {
        m_SavedPlayerData = LuaObject();
        m_Pages.clear();
        m_PageList = LuaObject();
        m_Grid = LuaObject();
    } catch (...) {
        LogWrite("WARNING: SetupNewPlayerWizard::~SetupNewPlayerWizard: %s\n", CurrentExceptionMessage().c_str());
    }
}

// ---------------------------------------------------------------- pages

Actor* SetupNewPlayerWizard::GetPage(int page) const
{
    // Numbers outside 1..m_PageCount give null, as does a handle that no longer resolves to an
    // Actor.
    if (page < 1 || page > m_PageCount)
        return nullptr;
    return dynamic_cast<Actor*>(Object::FromLuaObject(m_Pages[static_cast<size_t>(page)]));
}

void SetupNewPlayerWizard::ShowPage(int page)
{
    // Wraps around: with 3 pages, ShowPage(4) shows page 1 and ShowPage(0) shows page 3.
    if (page > m_PageCount)
        page = 1;
    else if (page < 1)
        page = m_PageCount;
    m_CurrentPage = page;

    // Every page is hidden first, so exactly the current one is left visible.
    for (int number = 1; number <= m_PageCount; ++number)
        if (Actor* each = GetPage(number))
            each->SetVisible(false, true);
    if (Actor* current = GetPage(m_CurrentPage))
        current->SetVisible(true, true);
    // Whatever was being asked on the picture page starts afresh.
    ShowPictureMessage(false);
    // Closing the path entry also brings back the grid and the Load button and restores the keys
    // of Next and Back.
    SetPathEntryOpen(false);

    // On a one-page wizard first and last are both true, so Next, Back and Okay are all hidden.
    const bool first = m_CurrentPage == 1;
    const bool last = m_CurrentPage == m_PageCount;
    if (Button* next = GetButton("NextButton"))
        next->SetVisible(!last);
    if (Button* back = GetButton("BackButton"))
        back->SetVisible(!first);
    if (Button* play = GetButton("OkayButton"))
        play->SetVisible(last && !first);
}

Actor* SetupNewPlayerWizard::FindOnPage(const std::string& name) const
{
    // Whatever name is asked for, only the first page called ChoosePicturePage is searched;
    // without one the result is null.
    for (int number = 1; number <= m_PageCount; ++number)
        if (Actor* page = GetPage(number))
            if (page->GetName() == kPicturePage)
                return page->FindChild(name, true);
    return nullptr;
}

// ---------------------------------------------------------------- text boxes

std::string SetupNewPlayerWizard::GetText(const std::string& childName) const
{
    // A missing child, or one that is not a TextBox, throws rather than returning an empty text.
    auto* textBox = dynamic_cast<TextBox*>(FindChild(childName, true));
    if (!textBox)
        NoTextBox("SetupNewPlayerWizard::GetText");
    return textBox->GetText();
}

void SetupNewPlayerWizard::SetText(const std::string& childName, const std::string& text)
{
    auto* textBox = dynamic_cast<TextBox*>(FindChild(childName, true));
    if (!textBox)
        NoTextBox("SetupNewPlayerWizard::SetText");
    textBox->SetText(text);
}

// ---------------------------------------------------------------- the picture

void SetupNewPlayerWizard::BuildPictureChoice(Actor& page)
{
    const std::string face = ConfiguredFontFace("ButtonFont");
    // 3 by 2 cells of 120 by 84, with 10 between them both ways.
    std::unique_ptr<RadioButtonGrid> grid(RadioButtonGrid::Make("", 0, 0, 0, kColumns, kRows, kCellWidth,
                                                                kCellHeight, 0, 0, kCellSpacing, kCellSpacing));
    grid->SetName("Grid");
    grid->SetLabelFont(face, kCellFontSize, DialogTextColor());
    // The page says what to do; the header only keeps the grid's own look.
    grid->AddHeaderLabel("", face, kHeaderFontSize, DialogTextColor());

    for (int column = 1; column <= kColumns; ++column) {
        // Columns are 1-based and kChoices 0-based, so column 1 is Boy.
        const PictureChoice& choice = kChoices[column - 1];
        std::unique_ptr<Actor> picture(new Actor(choice.picture));
        // name is a const char*, so it is compared as text through std::string and not as a
        // pointer.
        if (choice.name == std::string("custom")) {
            // The player's own photo, and the cover's frame over it.
            std::unique_ptr<Actor> photo(new Actor());
            photo->SetName("CustomPhoto");
            photo->SetZOrder(1);
            photo->SetAlignment(RectAlignment::Center);
            picture->AddChild(photo.release());
            std::unique_ptr<Actor> cover(new Actor("custom_cover.png"));
            cover->SetName("CustomCover");
            cover->SetZOrder(2);
            Actor* placed = cover.get();
            picture->AddChild(cover.release());
            placed->SetAlignment(RectAlignment::Center);
        }
        // Centres the picture in its cell: a 64-high picture is placed at y = (84 − 64) / 2 = 10.
        picture->SetPosition(0, (kCellHeight - picture->GetHeight()) / 2);
        grid->SetCellContent(picture.release(), column, 1);

        RadioButton* radio = grid->AddTextRadioButton(choice.name, choice.text, "Button.png", face, kCellFontSize,
                                                      choice.key, "boxCheck.png", 10, 10, column, 2);
        if (radio) {
            radio->SetPosition(radio->GetX(), (kCellHeight - radio->GetHeight()) / 2);
            // The cells are the buttons' parents: their clicks come here.
            radio->AddToGroup(this);
        }
        for (int row = 1; row <= kRows; ++row)
            grid->SetCellAlignment(column, row, Cell::CELLALIGN_CENTER);
    }

    // Centred on the dialog and then moved 6 right and 42 down: x = W/2 + 6 − w/2 for a dialog of
    // width W and a grid of width w.
    grid->SetPosition(GetWidth() / 2 + 6 - grid->GetWidth() / 2, GetHeight() / 2 + 42 - grid->GetHeight() / 2);
    // Set before UpdateFromPlayer, which finds the grid only through this handle.
    m_Grid = grid->GetLuaObject();
    RadioButtonGrid* made = grid.get();
    // Selects the button that matches the player's options and loads the custom photo before the
    // grid goes onto the page.
    UpdateFromPlayer();
    page.AddChild(grid.release());
    // The grid inherits the page's current visibility; ShowPage and SetPathEntryOpen change it
    // later.
    made->SetVisible(page.IsVisible(), true);

    // The Load button is required and its absence throws; the Open button is joined only when
    // present.
    auto* loadButton = dynamic_cast<Button*>(page.FindChild("LoadButton", true));
    if (!loadButton)
        throw Exception(__FILE__, __LINE__, "SetupNewPlayerWizard::SetupNewPlayerWizard", __DATE__, __TIME__,
                        AssertionText("loadButton!=0"));
    loadButton->AddToGroup(this);
    if (auto* open = dynamic_cast<Button*>(page.FindChild("OpenButton", true)))
        open->AddToGroup(this);
}

RadioButtonGrid* SetupNewPlayerWizard::GetPictureGrid() const
{
    return dynamic_cast<RadioButtonGrid*>(Object::FromLuaObject(m_Grid));
}

// An empty name gives null with an empty reason. Resource names are tried before files, a
// zero-sized image is refused, and an engine Exception becomes the reason.
std::unique_ptr<Image> SetupNewPlayerWizard::ReadPicture(const std::string& nameOrPath, std::string& reason)
{
    reason.clear();
    if (nameOrPath.empty())
        return nullptr;
    try {
        if (HasResource(nameOrPath))
            return std::make_unique<Image>(nameOrPath);
        std::unique_ptr<Image> image = Image::LoadFromFile(nameOrPath);
        if (image->GetSize().w <= 0 || image->GetSize().h <= 0) {
            reason = "The picture is empty.";
            return nullptr;
        }
        // Filed under its path, as the card files it, so that neither reads it twice.
        image->RegisterAsResource(nameOrPath);
        return image;
    } catch (const Exception& e) {
        reason = e.GetMessage();
        return nullptr;
    }
}

// Tries the stored custom path first, then kDefaultPicture; if neither reads, the photo is
// cleared.
void SetupNewPlayerWizard::ReloadCustomPhoto()
{
    RadioButtonGrid* grid = GetPictureGrid();
    Actor* photo = grid ? grid->FindChild("CustomPhoto", true) : nullptr;
    if (!photo)
        return;
    LuaObject options = CurrentOptions();
    LuaObject custom = options.IsTable() ? options["player.picture.custom"] : LuaObject();
    std::string name = custom.IsString() ? custom.GetString() : std::string();
    std::string reason;
    std::unique_ptr<Image> image = ReadPicture(name, reason);
    // Said once, not on every click that redraws the choice.
    if (!image && !name.empty() && name != m_RefusedPhoto) {
        m_RefusedPhoto = name;
        LogWrite("WARNING: SetupNewPlayerWizard: the player's own picture \"%s\" could not be read; the default "
                 "photo is shown.\n %s\n",
                 name.c_str(), reason.c_str());
    }
    if (!image) {
        name = kDefaultPicture;
        image = ReadPicture(name, reason);
    }
    if (!image) {
        photo->SetImage(nullptr, std::string());
        return;
    }
    const Image::Size size = image->GetSize();
    // Any other size is stretched on each axis: 148 by 156 zooms by 0.5 and 0.5; if zooming fails
    // the unscaled image stays.
    if (size.w != kPhotoWidth || size.h != kPhotoHeight) {
        if (auto zoomed = ZoomImageXY(*image, static_cast<double>(kPhotoWidth) / size.w,
                                      static_cast<double>(kPhotoHeight) / size.h, true))
            image = std::move(zoomed);
    }
    photo->SetImage(std::move(image), name);
    photo->UpdateAlignment();
}

// Refreshes both the name box and the grid from the current player; without a player the box is
// emptied.
void SetupNewPlayerWizard::UpdateFromPlayer()
{
    Player* player = CurrentPlayer();
    LuaObject name = player ? player->GetTable()["Name"] : LuaObject();
    SetText("TextBox", name.IsString() ? name.GetString() : std::string());

    RadioButtonGrid* grid = GetPictureGrid();
    if (!grid)
        return;
    LuaObject options = CurrentOptions();
    LuaObject picture = options.IsTable() ? options["player.picture"] : LuaObject();
    // "male_hs.jpg" selects male, nil or "female_hs.jpg" selects female, and anything else, a path
    // such as "/pics/me.png" included, selects custom.
    std::string choice = "female";
    if (picture.IsString() && picture.GetString() == "male_hs.jpg")
        choice = "male";
    else if (!picture.IsNil() && !(picture.IsString() && picture.GetString() == "female_hs.jpg"))
        choice = "custom";
    grid->SelectButton(choice);
    ReloadCustomPhoto();
}

void SetupNewPlayerWizard::ShowPictureMessage(bool shown)
{
    if (Actor* message = FindOnPage("PictureMessage"))
        message->SetVisible(shown, true);
}

bool SetupNewPlayerWizard::UsePicture(const std::string& path)
{
    LuaObject options = CurrentOptions();
    std::string reason;
    if (!ReadPicture(path, reason)) {
        LuaObject kept = options.IsTable() ? options["player.picture"] : LuaObject();
        LogWrite("WARNING: SetupNewPlayerWizard: the picture \"%s\" could not be read; the player keeps \"%s\".\n %s\n",
                 path.c_str(), kept.IsString() ? kept.GetString().c_str() : "female_hs.jpg", reason.c_str());
        ShowPictureMessage(true);
        return false;
    }
    ShowPictureMessage(false);
    if (options.IsTable()) {
        options.SetString("player.picture", path);
        options.SetString("player.picture.custom", path);
    }
    UpdateFromPlayer();
    return true;
}

void SetupNewPlayerWizard::LoadPicture()
{
    // Without a file chooser the typed-path panel opens instead; a chooser that returns an empty
    // string changes nothing.
    if (!CanChoosePictureFile()) {
        SetPathEntryOpen(true);
        return;
    }
    const std::string chosen = ChoosePictureFile();
    Log(2, "VelkGetOpenFileName %s\n", chosen.c_str());
    if (!chosen.empty())
        UsePicture(chosen);
}

void SetupNewPlayerWizard::SetPathEntryOpen(bool open)
{
    // Recorded even when the page has no PathPanel.
    m_PathEntryOpen = open;
    Actor* panel = FindOnPage("PathPanel");
    if (!panel)
        return;
    // When the picture page is hidden, the panel, grid and Load button all stay hidden, whichever
    // way open is set.
    const bool onPage = panel->GetParent() && panel->GetParent()->IsVisible();
    panel->SetVisible(open && onPage, true);
    if (RadioButtonGrid* grid = GetPictureGrid())
        grid->SetVisible(!open && onPage, true);
    if (Actor* load = FindOnPage("LoadButton"))
        load->SetVisible(!open && onPage, true);
    // While a path is typed, Return opens it and Backspace edits it.
    if (Button* next = GetButton("NextButton"))
        next->SetEnterKey(!open);
    if (Button* back = GetButton("BackButton"))
        back->SetBackspaceKey(!open);
    if (auto* openButton = dynamic_cast<Button*>(FindOnPage("OpenButton")))
        openButton->SetEnterKey(open);
    // Each opening starts from an empty path box.
    if (open)
        SetText("PathBox", "");
}

// ---------------------------------------------------------------- events

bool SetupNewPlayerWizard::OnKeyDown(const EventRecord&)
{
    // No key is handled here.
    return false;
}

bool SetupNewPlayerWizard::OnButtonClick(const EventRecord& event)
{
    // data1 carries the actor that was clicked.
    auto* button = static_cast<Actor*>(event.user.data1);
    // Clicks from outside this dialog, or arriving while it stops, go straight to Dialog.
    if (!button || !HasChild(button, true) || IsStopping())
        return Dialog::OnButtonClick(event);
    const std::string name = button->GetName();
    Player* player = CurrentPlayer();

    if (name == "NextButton") {
        // The name is stored only when page 1 is left through Next; Back does not store it.
        if (m_CurrentPage == 1 && player)
            player->GetTable().SetString("Name", GetText("TextBox"));
        ShowPage(m_CurrentPage + 1);
        return true;
    }
    if (name == "BackButton") {
        ShowPage(m_CurrentPage - 1);
        return true;
    }
    // The radio buttons: boy and girl map to their fixed pictures, custom to the stored custom
    // path or kDefaultPicture.
    if (name == "male" || name == "female" || name == "custom") {
        LuaObject options = CurrentOptions();
        if (options.IsTable()) {
            std::string picture = name + "_hs.jpg";
            if (name == "custom") {
                LuaObject custom = options["player.picture.custom"];
                picture = custom.IsString() ? custom.GetString() : kDefaultPicture;
            }
            options.SetString("player.picture", picture);
        }
        ShowPictureMessage(false);
        UpdateFromPlayer();
        return true;
    }
    if (name == "LoadButton") {
        LoadPicture();
        return true;
    }
    if (name == "OpenButton") {
        // Blanks are trimmed and a leading "~" is expanded before the picture is tried.
        const std::string path = ExpandTypedPath(GetText("PathBox"));
        Log(2, "VelkGetOpenFileName %s\n", path.c_str());
        // An empty box is a change of mind.
        if (path.empty() || UsePicture(path))
            SetPathEntryOpen(false);
        return true;
    }
    // Cancel copies the saved Options again, so the snapshot stays intact for a later cancel. It
    // then falls through to Dialog like any other button.
    if (name == "CancelButton" && player && m_SavedPlayerData.IsTable()) {
        LuaObject table = player->GetTable();
        table.SetObject("Options", DeepCopyLuaValue(m_SavedPlayerData["Options"]));
        table.SetObject("Name", m_SavedPlayerData["Name"]);
    }
    return Dialog::OnButtonClick(event);
}
