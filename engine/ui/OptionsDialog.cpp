/*
 * Builds the options dialog: labelled rows for music volume, sound effects, screen mode and
 * acceleration; two volume scrollbars bound to settings; two switches with state labels; a Credits
 * button; and a three-way skill grid. The dialog observes the full_screen and use_3d_acceleration
 * settings. Config, value, window and display events, like the constructor's last step, run
 * UpdateControls, which reads the settings, the application and player 1's options into the labels
 * and the grid. OnButtonClick turns clicks into application requests, a nested credits dialog, or
 * a skill written to the player's options.
 */
#include "engine/ui/OptionsDialog.h"

#include "engine/core/ButtonTemplate.h"
#include "engine/core/Config.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Font.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CommonDialogs.h"
#include "engine/ui/CreditsDialog.h"
#include "engine/ui/Label.h"
#include "engine/ui/RadioButton.h"
#include "engine/ui/RadioButtonGrid.h"
#include "engine/ui/ScreenManager.h"
#include "engine/ui/Scrollbar.h"

#include <memory>

namespace {

// Rows below the top, 45 pixels apart.
constexpr int kMusicRow = 115;
constexpr int kSoundRow = 160;
constexpr int kScreenModeRow = 205;
constexpr int kAccelerationRow = 250;
// Horizontal space between the column and the labels on its left or the controls on its right.
constexpr int kGap = 10;
constexpr int kSkillCellWidth = 100;
constexpr int kSkillCellHeight = 35;
constexpr int kSkillSpacing = 10;
constexpr int kSkillFontSize = 18;

// Parallel arrays indexed by grid column minus one. The ids are passed as the first argument of
// each radio button, and OnButtonClick compares clicked names against them.
const char* const kSkills[] = {"kid", "casual", "gamer"};
const char* const kSkillTexts[] = {"Kid", "Casual", "Gamer"};
const int kSkillKeys[] = {'k', 'c', 'g'};

int ConfiguredNumber(const std::string& key, int defaultValue)
{
    Config* config = GetConfig();
    Variant value = config ? config->Retrieve(key) : Variant();
    // Falls back to the default when there is no config or the value is missing or not a number.
    // Doubles are truncated, so 60.9 gives 60.
    return value.IsDouble() ? static_cast<int>(value.ToDouble()) : defaultValue;
}

bool ConfiguredFlag(const std::string& key)
{
    Config* config = GetConfig();
    Variant value = config ? config->Retrieve(key) : Variant();
    // Only a stored boolean true counts; anything else, including a missing config, reads as
    // false.
    return value.IsBool() && value.ToBool();
}

Label* MakeFieldLabel(const std::string& name, const std::string& text)
{
    auto font = std::make_unique<Font>(ConfiguredFontFace("DialogFieldFont"), ConfiguredNumber("DialogFieldFontSize", 24), 0);
    auto label = std::make_unique<Label>(text, font.release(), DialogTextColor(), TEXTALIGN_CENTER);
    label->SetName(name);
    return label.release();
}

void CentreOn(Actor* actor, int x, int y)
{
    // Example: a 60 by 20 actor centred on (330, 250) is placed at (300, 240).
    if (actor)
        actor->SetPosition(x - actor->GetWidth() / 2, y - actor->GetHeight() / 2);
}

// The options table of current player 1, or nil.
LuaObject CurrentPlayerOptions()
{
    PlayerManager* players = PlayerManager::GetInstance();
    Player* player = players ? players->GetCurrentPlayer(1) : nullptr;
    if (!player)
        return LuaObject();
    // Looked up on player 1's script table; a missing player and a non-table Options both give
    // nil.
    LuaObject options = player->GetTable()["Options"];
    return options.IsTable() ? options : LuaObject();
}

} // namespace

OptionsDialog::OptionsDialog() : Dialog("bkgDialogLarge.png", 0)
{
    SetName("OptionsDialog");
    CreateTitle("Options", -1);
    CreateButtons(BUTTONS_OKAY);

    // The column is half the width less DialogXAlign. Example: a 640-wide dialog with the default
    // 60 gives 260, so labels end at 250 and controls start at 270.
    m_Column = GetWidth() / 2 - ConfiguredNumber("DialogXAlign", 60);
    m_Top = ConfiguredNumber("DialogYAlign", 20);

    // The labels end 10 pixels left of the column, centred on their rows.
    struct Row
    {
        const char* name;
        const char* text;
        int offset;
    };
    const Row rows[] = {{"MusicVolume", "Music Volume:", kMusicRow},
                        {"SoundEffects", "Sound Effects:", kSoundRow},
                        {"ScreenMode", "Screen Mode:", kScreenModeRow},
                        {"3DAcceleration", "Acceleration:", kAccelerationRow}};
    for (const Row& row : rows) {
        Label* label = MakeFieldLabel(row.name, row.text);
        // Right-aligned to the column less the gap, and centred vertically on the top plus the row
        // offset.
        label->SetPosition(m_Column - kGap - label->GetWidth(), m_Top + row.offset - label->GetHeight() / 2);
        AddChild(label);
    }

    // The volumes write their settings as they are dragged and follow them.
    auto music = std::make_unique<Scrollbar>(0, 0, 100);
    music->SetName("MusicVolumeScrollbar");
    // Bound to music_volume with its scroll sound off; the sound bar below binds sfx_volume and
    // keeps its sound.
    music->BindValue(std::make_unique<ConfigDataBinder>("music_volume"));
    music->SetPlayScrollSound(false);
    music->SetPosition(m_Column + kGap, m_Top + kMusicRow - music->GetHeight() / 2);
    AddChild(music.release());
    auto sound = std::make_unique<Scrollbar>(0, 0, 100);
    sound->SetName("SoundEffectsScrollbar");
    sound->BindValue(std::make_unique<ConfigDataBinder>("sfx_volume"));
    sound->SetPosition(m_Column + kGap, m_Top + kSoundRow - sound->GetHeight() / 2);
    // Read before the release: the switches start 20 pixels past the middle of the sound bar.
    const int switchLeft = sound->GetX() + sound->GetWidth() / 2 + 20;
    AddChild(sound.release());

    // The two switches, and their state labels centred in the room before them.
    const std::string buttonFace = ConfiguredFontFace("ButtonFont");
    const int buttonSize = ConfiguredNumber("ButtonFontSize", 26);
    struct Switch
    {
        const char* name;
        const char* label;
        int key;
        int offset;
    };
    for (const Switch& each : {Switch{"FullScreenButton", "DisplayLabel", 's', kScreenModeRow},
                               Switch{"3DAccelerationButton", "3DAccelerationLabel", 'a', kAccelerationRow}}) {
        std::unique_ptr<Button> button(
            Button::Make("Button.small.png", "Switch", buttonFace, buttonSize, 0, 0, each.name, this));
        button->SetShortcutKey(each.key);
        button->SetPosition(switchLeft, m_Top + each.offset - button->GetHeight() / 2);
        AddChild(button.release());
        AddChild(MakeFieldLabel(each.label, " "));
    }
    // The midpoint between the volume bars' left edge and the switches. Example: bars at 270 and
    // switches at 390 centre the state labels on 330.
    m_StateLabelX = (m_Column + kGap + switchLeft) / 2;

    // The credits in the lower right corner, beside Okay: 32 pixels in from the
    // right edge, so that it stays on the paper.
    std::unique_ptr<Button> credits(
        Button::MakeFromTemplate(ButtonTemplateRegistration::Find("OkayButton").front(), this));
    credits->SetName("CreditsButton");
    credits->SetText("Credits");
    credits->SetShortcutKey('c');
    // Placed 35 pixels above the bottom edge.
    credits->SetPosition(GetWidth() - 32 - credits->GetWidth(), GetHeight() - 35 - credits->GetHeight());
    AddChild(credits.release());

    // The skill, three radio buttons in a row under "Set Skill".
    const int gridWidth = 3 * (kSkillCellWidth + kSkillSpacing) - kSkillSpacing;
    std::unique_ptr<RadioButtonGrid> grid(RadioButtonGrid::Make(
        "", GetWidth() / 2 - gridWidth / 2, GetHeight() / 2 + 100 - kSkillCellHeight / 2, 1, 3, 1, kSkillCellWidth,
        kSkillCellHeight, 0, 0, kSkillSpacing, kSkillSpacing));
    grid->SetName("Grid");
    grid->SetLabelFont(buttonFace, kSkillFontSize, Colors::Black);
    grid->AddHeaderLabel("Set Skill", ConfiguredFontFace("DialogFieldFont"), ConfiguredNumber("DialogFieldFontSize", 24),
                         DialogTextColor());
    for (int column = 1; column <= 3; ++column) {
        RadioButton* radio = grid->AddTextRadioButton(kSkills[column - 1], kSkillTexts[column - 1], "Button.small.png",
                                                      buttonFace, kSkillFontSize, kSkillKeys[column - 1],
                                                      "boxCheck.png", 4, 3, column, 1);
        // The grid's cells are the radio buttons' parents: their clicks come here.
        if (radio)
            radio->AddToGroup(this);
    }
    AddChild(grid.release());

    if (Config* config = GetConfig()) {
        // Observed so that a change to either setting can reach OnConfigUpdate, which refreshes
        // the controls.
        config->AttachObserver(this, "full_screen");
        config->AttachObserver(this, "use_3d_acceleration");
    }
    // Fills the blank state labels and selects the skill at construction.
    UpdateControls();
}

OptionsDialog::~OptionsDialog()
{
    try {
        if (Config* config = GetConfig()) {
            // Detached in the reverse order of attaching; a failure is logged instead of being
            // thrown from the destructor.
            config->DetachObserver(this, "use_3d_acceleration");
            config->DetachObserver(this, "full_screen");
        }
    } catch (...) {
        LogWrite("WARNING: OptionsDialog::~OptionsDialog: could not stop observing the settings\n");
    }
}

RadioButtonGrid* OptionsDialog::GetSkillGrid() const
{
    // Searches direct children only.
    return dynamic_cast<RadioButtonGrid*>(FindChild("Grid", false));
}

void OptionsDialog::UpdateControls()
{
    if (auto* display = dynamic_cast<Label*>(FindChild("DisplayLabel", false))) {
        // The text is set before centring, because centring uses the label's new size.
        display->SetText(ConfiguredFlag("full_screen") ? "Full Screen" : "Window", true);
        CentreOn(display, m_StateLabelX, m_Top + kScreenModeRow);
    }
    if (auto* acceleration = dynamic_cast<Label*>(FindChild("3DAccelerationLabel", false))) {
        Application* app = Application::GetInstance();
        acceleration->SetText(app && app->IsHWAccelEnabled() ? "On" : "Off", true);
        CentreOn(acceleration, m_StateLabelX, m_Top + kAccelerationRow);
    }
    // This dialog does not make a DictionaryLabel; one is updated only if it is found among the
    // direct children.
    if (auto* dictionary = dynamic_cast<Label*>(FindChild("DictionaryLabel", false))) {
        Config* config = GetConfig();
        Variant name = config ? config->Retrieve("dictionary.name") : Variant();
        dictionary->SetText(PlainLabelText(name.IsString() ? name.ToString() : std::string()), true);
    }
    if (RadioButtonGrid* grid = GetSkillGrid()) {
        LuaObject skill = CurrentPlayerOptions();
        // player.skill is a single key with a dot in it. With no player, no options or no string
        // there, casual is selected.
        skill = skill.IsTable() ? skill["player.skill"] : LuaObject();
        grid->SelectButton(skill.IsString() ? skill.GetString() : std::string("casual"));
    }
}

bool OptionsDialog::OnButtonClick(const EventRecord& event)
{
    auto* button = static_cast<Actor*>(event.user.data1);
    const std::string name = button ? button->GetName() : std::string();
    // Each button branch also checks that the button is a direct child, so a control of the same
    // name elsewhere falls through to the skill check or to Dialog.
    if (name == "CreditsButton" && button->GetParent() == this) {
        ScreenManager* screens = ScreenManager::GetInstance();
        Screen* screen = screens ? screens->GetCurrentScreen() : nullptr;
        // Started over the current screen, with this dialog as the third argument; the click
        // counts as handled even when there is no screen.
        if (screen)
            screen->StartDialog(new CreditsDialog(), true, this);
        return true;
    }
    if (name == "FullScreenButton" && button->GetParent() == this) {
        if (Application* app = Application::GetInstance())
            app->RequestFullScreenToggle();
        // The toggle is only requested here, and a value-change event is posted as well.
        RequireCoreHost().PostEvent(nullptr, MakeEventRecord(VELK_VALUECHANGE));
        return true;
    }
    if (name == "3DAccelerationButton" && button->GetParent() == this) {
        if (Application* app = Application::GetInstance())
            app->EnableHWAccel(!app->IsHWAccelEnabled());
        // Unlike the other branches, this one also passes the click on to Dialog after flipping
        // acceleration.
        return Dialog::OnButtonClick(event);
    }
    for (const char* skill : kSkills) {
        // A skill id matches only for a button somewhere inside the grid.
        if (name != skill || !GetSkillGrid() || !GetSkillGrid()->HasChild(button, true))
            continue;
        LuaObject options = CurrentPlayerOptions();
        if (options.IsTable())
            options.SetString("player.skill", name);
        // Reselects from the stored options; with no player, the grid goes back to casual.
        UpdateControls();
        return true;
    }
    return Dialog::OnButtonClick(event);
}

bool OptionsDialog::OnConfigUpdate(const EventRecord&)
{
    UpdateControls();
    // Each of these handlers refreshes the controls and returns false, leaving the event
    // unclaimed.
    return false;
}

bool OptionsDialog::OnValueChange(const EventRecord&)
{
    // The same refresh runs on a value change, such as the one the full-screen switch posts.
    UpdateControls();
    return false;
}

bool OptionsDialog::OnResetWindow(const EventRecord&)
{
    UpdateControls();
    return false;
}

bool OptionsDialog::OnDisplayChange(const EventRecord&)
{
    UpdateControls();
    return false;
}
