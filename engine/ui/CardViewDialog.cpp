/*
 * Builds a dialog of four player cards in a two-by-two block and keeps them in step with the
 * player manager. The cards are made from a class name or a script table, and each one shows the
 * player of its slot. The dialog's buttons rename or clear the subject player that a subclass
 * names. Cards and selections are held as script handles and resolved again on every read, so a
 * card deleted elsewhere simply drops out. Name-entry dialogs started here report back through
 * OnDialogStopped, which refreshes cards, record lists and events to match what was entered or
 * cancelled.
 */
#include "engine/ui/CardViewDialog.h"

#include "engine/core/ButtonTemplate.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/GameRecords.h"
#include "engine/runtime/PlayerManager.h"
#include "engine/runtime/ResourceManager.h"
#include "engine/runtime/TopRecords.h"
#include "engine/ui/Button.h"
#include "engine/ui/CardView.h"
#include "engine/ui/CommonDialogs.h"
#include "engine/ui/ScreenManager.h"

#include <boost/format.hpp>

#include <memory>

namespace {

// Slots are numbered 1 to kNumCards, the same numbers the player manager uses.
constexpr int kNumCards = 4;

template <typename T>
T* Held(const LuaObject& handle)
{
    // Yields null when the handle's object is not a T or is already being destroyed, so a stale
    // handle reads as no card.
    auto* actor = dynamic_cast<T*>(Object::FromLuaObject(handle));
    return actor && !actor->IsBeingDestroyed() ? actor : nullptr;
}

LuaObject HandleOf(Actor* actor)
{
    // A null actor clears the handle rather than keeping the old one.
    return actor ? actor->GetLuaObject() : LuaObject();
}

Screen* CurrentScreen()
{
    ScreenManager* screens = ScreenManager::GetInstance();
    return screens ? screens->GetCurrentScreen() : nullptr;
}

bool IsNameEntry(const std::string& name)
{
    // Dialog names whose closing OnDialogStopped treats as the end of a name entry;
    // EnterNameDialog sets the second of these on itself.
    return name == "EnterNameAndSkillDialog" || name == "EnterNameDialog" || name == "SetupNewPlayerWizard";
}

// A button from the first record of the template, its clicks for the owner.
Button* MakeTemplateButton(const std::string& templateName, EventReceiver* owner)
{
    std::vector<ButtonTemplate> records = ButtonTemplateRegistration::Find(templateName);
    // A template with no records stops here, before front() is reached.
    VELK_ASSERT_MSG(!records.empty(), (boost::format("There is no button template \"%1%\".") % templateName).str());
    return Button::MakeFromTemplate(records.front(), owner);
}

} // namespace

// ---------------------------------------------------------------- making

CardViewDialog::CardViewDialog(const std::string& cardName, int cardMode) : Dialog("bkgDialogLarge.png", 0)
{
    CreateTitle("", -1);
    ApplyNamedResource("ChoosePlayerDialog");

    // Block centre, shifted left of the dialog's middle to leave room for the buttons on the
    // right.
    const int cx = GetWidth() / 2 - 45;
    const int cy = GetHeight() / 2 - 4;
    PlayerManager* players = PlayerManager::GetInstance();
    int w = 0, h = 0;
    bool sized = false;
    for (int i = 1; i <= kNumCards; ++i) {
        CardView* card = CreateCard(cardName, cardMode);
        if (!card) {
            // A failed slot still gets an entry, so m_Cards[i - 1] stays slot i and GetCard keeps
            // its numbering.
            m_Cards.emplace_back();
            continue;
        }
        // The block is measured by the first card there is.
        if (!sized) {
            w = card->GetWidth();
            h = card->GetHeight();
            sized = true;
        }
        card->SetPlayer(players ? players->GetPlayer(i) : nullptr);
        card->AddToGroup(this);
        // Odd slots go left and even slots go right; slots 1 and 2 form the top row. With w = 200
        // and h = 100 the centres sit 116 left or right of cx and 58 above or below cy.
        const int x = (i % 2 == 1) ? cx - (w / 2 + 16) : cx + (w / 2 + 16);
        const int y = (i <= 2) ? cy - (h / 2 + 8) : cy + (h / 2 + 8);
        // Each card is centred on its own size, though the spacing uses the first card's size.
        card->SetPosition(x - card->GetWidth() / 2, y - card->GetHeight() / 2);
        m_Cards.push_back(card->GetLuaObject());
        AddChild(card);
    }

    // With w = 200 this gives cx + int(2.45 * 116) = cx + 284. If no card was made, w and h stay
    // 0, so it is cx + 39.
    const int buttonX = cx + static_cast<int>(2.45 * (w / 2 + 16));
    Button* update = MakeTemplateButton("UpdateButton", this);
    // Update is centred halfway up the top row (cy - 29 when h = 100), and Clear is centred on the
    // top row's middle (cy - 58).
    update->SetPosition(buttonX - update->GetWidth() / 2, cy - (h / 2 + 8) / 2 - update->GetHeight() / 2);
    AddChild(update, "UpdateButton");
    Button* clear = MakeTemplateButton("ClearPlayerButton", this);
    clear->SetPosition(buttonX - clear->GetWidth() / 2, cy - (h / 2 + 8) - clear->GetHeight() / 2);
    AddChild(clear, "ClearPlayerButton");
}

CardViewDialog::~CardViewDialog() = default;

CardView* CardViewDialog::CreateCard(const std::string& cardName, int cardMode)
{
    // Owns the new object until it is known to be a CardView; anything else is deleted when the
    // function returns.
    std::unique_ptr<Object> made;
    try {
        LuaState state = ObjectLuaState();
        if (cardMode == 1) {
            LuaObject params;
            // Mode 1 builds a one-field table naming the class to instantiate.
            params.AssignNewTable(state);
            params.SetString("class", cardName);
            made.reset(ClassManager::GetInstance()->InstantiateObject(params));
        } else if (cardMode == 2) {
            // Mode 2 instantiates straight from the named table resource; a missing resource
            // leaves made empty.
            if (LuaObject* table = TableResource::GetTableFromResource(cardName, true))
                made.reset(ClassManager::GetInstance()->InstantiateObject(*table));
        }
    } catch (const Exception& e) {
        LogWrite("WARNING: CardViewDialog: no card from \"%s\" in mode %d: %s\n", cardName.c_str(), cardMode,
                 e.GetMessage().c_str());
        return nullptr;
    }
    auto* card = dynamic_cast<CardView*>(made.get());
    if (!card) {
        // An unknown mode makes nothing and logs nothing; modes 1 and 2 log when they make no
        // card.
        if (made || (cardMode == 1 || cardMode == 2))
            LogWrite("WARNING: CardViewDialog: \"%s\" in mode %d makes no card.\n", cardName.c_str(), cardMode);
        return nullptr;
    }
    // Ownership passes to the caller, which in the constructor hands the card on to AddChild.
    made.release();
    return card;
}

// ---------------------------------------------------------------- the cards

std::vector<CardView*> CardViewDialog::GetCards() const
{
    std::vector<CardView*> cards;
    // Slots whose handle no longer resolves are skipped, so the result can be shorter than
    // m_Cards.
    for (const LuaObject& handle : m_Cards)
        if (auto* card = Held<CardView>(handle))
            cards.push_back(card);
    return cards;
}

CardView* CardViewDialog::GetCard(int index) const
{
    // Indices are 1-based slot numbers; anything outside 1 to the number of slots gives null.
    if (index < 1 || index > static_cast<int>(m_Cards.size()))
        return nullptr;
    return Held<CardView>(m_Cards[index - 1]);
}

CardView* CardViewDialog::GetSelectedCard() const
{
    return Held<CardView>(m_SelectedCard);
}

CardView* CardViewDialog::GetPreviouslySelectedCard() const
{
    return Held<CardView>(m_PreviouslySelectedCard);
}

void CardViewDialog::SetSelectedCard(CardView* card)
{
    m_SelectedCard = HandleOf(card);
}

void CardViewDialog::SetPreviouslySelectedCard(CardView* card)
{
    m_PreviouslySelectedCard = HandleOf(card);
}

void CardViewDialog::RefreshCards()
{
    for (CardView* card : GetCards())
        card->ReadPlayer();
}

// ---------------------------------------------------------------- events

void CardViewDialog::PostPlainEvent(int type, void* data)
{
    // The static_cast keeps only the low byte of type.
    RequireCoreHost().PostEvent(nullptr, MakeEventRecord(static_cast<std::uint8_t>(type), 0, data));
}

bool CardViewDialog::StartNameEntry(const std::string& name, bool unlessShown)
{
    Application* app = Application::GetInstance();
    CommonDialogLibrary* library = app ? app->GetCommonDialogs() : nullptr;
    Screen* screen = CurrentScreen();
    if (!library || !screen)
        return false;
    // The dialog is built before the check below so that its name can be compared; if it is not
    // started, the unique_ptr deletes it.
    std::unique_ptr<Dialog> dialog(library->CreateEnterNameDialog(name));
    if (!dialog)
        return false;
    // A second click while the name is being asked for asks nothing more.
    if (unlessShown && !screen->GetDialogs().empty()) {
        Actor* top = screen->GetTopDialog("");
        if (top && top->GetName() == dialog->GetName())
            return false;
    }
    screen->StartDialog(dialog.release(), true, this);
    return true;
}

void CardViewDialog::ResetRecordLists()
{
    if (TopRecordsManager* lists = TopRecordsManager::GetInstance())
        lists->ResetLists();
}

bool CardViewDialog::OnButtonClick(const EventRecord& event)
{
    auto* button = static_cast<Actor*>(event.user.data1);
    // Only buttons parented to this dialog are handled here; anything else goes straight to the
    // base class.
    if (!button || button->GetParent() != this)
        return Dialog::OnButtonClick(event);
    const std::string name = button->GetName();
    if (name == "ChangeNameButton" || name == "UpdateButton") {
        Player* subject = GetSubjectPlayer();
        // The name box is filled with the subject's current Name, or left empty when that field is
        // not a string.
        LuaObject current = subject ? subject->GetTable()["Name"] : LuaObject();
        StartNameEntry(current.IsString() ? current.GetString() : std::string(), false);
        return true;
    }
    if (name == "ClearPlayerButton") {
        ClearSubjectPlayer();
        return true;
    }
    return Dialog::OnButtonClick(event);
}

void CardViewDialog::ClearSubjectPlayer()
{
    PlayerManager* players = PlayerManager::GetInstance();
    Player* subject = GetSubjectPlayer();
    const int index = subject ? subject->GetIndex() : 0;
    // Without a manager, or without a subject with a slot of 1 or more, nothing is cleared.
    if (!players || index < 1)
        return;
    players->ClearPlayer(index);
    // The card is pointed at whatever the manager now holds in that slot after clearing.
    if (CardView* card = GetCard(index))
        card->SetPlayer(players->GetPlayer(index));

    // The records of a player who is gone go with him.
    if (GameRecordManager* records = GameRecordManager::GetInstance()) {
        records->ClearHighScores();
        records->RefreshRecordsFromPlayers();
    }
    ResetRecordLists();

    Player* next = nullptr;
    // The lowest-numbered slot still in use becomes current player 1; if every slot is unused, a
    // blank name entry is started instead.
    for (int i = 1; i <= kNumCards && !next; ++i)
        if (Player* player = players->GetPlayer(i); player && !player->IsUnused())
            next = player;
    if (next)
        players->SetCurrentPlayer(next, 1);
    else
        StartNameEntry("", false);

    // These events are posted whichever branch ran, and the highlight and cards are then redrawn
    // from the new state.
    PostPlainEvent(VELK_HIGHSCORESUPDATED);
    PostPlainEvent(VELK_PLAYERCHANGE);
    UpdateHighlight();
    RefreshCards();
}

bool CardViewDialog::OnDialogStarted(const EventRecord& event)
{
    // Reacts only to this dialog's own start, so the highlight is right when it first shows.
    if (event.user.data1 == static_cast<Actor*>(this))
        UpdateHighlight();
    return false;
}

bool CardViewDialog::OnDialogStopped(const EventRecord& event)
{
    auto* stopped = dynamic_cast<Dialog*>(static_cast<Actor*>(event.user.data1));
    // Ignores anything that is not a dialog, this dialog itself, and dialogs that are not name
    // entries.
    if (!stopped || stopped == this || !IsNameEntry(stopped->GetName()))
        return false;
    const std::string result = stopped->GetResultButtonName();
    Player* subject = GetSubjectPlayer();
    auto refreshAll = [this] {
        ResetRecordLists();
        RefreshCards();
        PostPlainEvent(VELK_PLAYERCHANGE);
        PostPlainEvent(VELK_HIGHSCORESUPDATED);
    };
    if (result == "OkayButton") {
        refreshAll();
    } else if (result == "CancelButton" && subject && subject->IsUnused()) {
        CardView* previous = GetPreviouslySelectedCard();
        PlayerManager* players = PlayerManager::GetInstance();
        // Goes back to the player of the card selected before the click, as long as that card
        // shows a player.
        if (previous && !previous->IsEmptySlot() && players) {
            players->SetCurrentPlayer(previous->GetPlayer(), 1);
            UpdateHighlight();
            RefreshCards();
        } else {
            // Otherwise the unused player gets a default name; index 3 gives "Player 3".
            subject->GetTable().SetString("Name", (boost::format("Player %1%") % subject->GetIndex()).str());
            refreshAll();
        }
    }
    return false;
}

// ---------------------------------------------------------------- choosing

ChooseActivePlayerDialog::ChooseActivePlayerDialog(const std::string& cardName, int cardMode)
    : CardViewDialog(cardName, cardMode)
{
    SetName("ChooseActivePlayerDialog");
    CreateButtons(BUTTONS_OKAY);
}

Player* ChooseActivePlayerDialog::GetSubjectPlayer()
{
    PlayerManager* players = PlayerManager::GetInstance();
    return players ? players->GetCurrentPlayer(1) : nullptr;
}

void ChooseActivePlayerDialog::UpdateHighlight()
{
    Player* current = GetSubjectPlayer();
    for (CardView* card : GetCards()) {
        // A card is chosen when its player equals current player 1; every other card shows its
        // shade.
        const bool chosen = current && card->GetPlayer() && card->GetPlayer()->IsEqualTo(current);
        if (Actor* shade = card->GetShade())
            shade->SetVisible(!chosen);
        // If no card matches, the selected card keeps its previous value.
        if (chosen)
            SetSelectedCard(card);
    }
}

bool ChooseActivePlayerDialog::OnCardClick(const EventRecord& event)
{
    auto* card = dynamic_cast<CardView*>(static_cast<Actor*>(event.user.data1));
    PlayerManager* players = PlayerManager::GetInstance();
    if (!card || !players || !card->GetPlayer())
        return false;
    // The selection before this click is kept, so a cancelled name entry can return to it.
    SetPreviouslySelectedCard(GetSelectedCard());
    Player* current = players->GetCurrentPlayer(1);
    const bool wasCurrent = current && current->IsEqualTo(card->GetPlayer());
    // The clicked player must be current before StartNameEntry, because EnterNameDialog takes
    // current player 1 as its subject when it is built.
    players->SetCurrentPlayer(card->GetPlayer(), 1);
    // The player-change event carries data 1 and is posted only when the current player actually
    // changes.
    if (!wasCurrent)
        PostPlainEvent(VELK_PLAYERCHANGE, reinterpret_cast<void*>(1));
    UpdateHighlight();
    if (card->IsEmptySlot())
        StartNameEntry("", true);
    return true;
}
