/*
 * Keeps the game's top-ten record lists current as game records come and go. RecordFields reads
 * each field of a record's table once and caches it, so the many lists that test one record share
 * a single lookup. AbstractTopGameRecordsList keeps its entries sorted by its comparison and
 * capped at ten. TopRecordsManager owns the lists, files them under their keys, and passes each
 * add or remove notice from the game-record manager on to every list.
 */
#include "engine/runtime/TopRecords.h"

#include "engine/core/Exception.h"

#include <algorithm>

namespace {

// Set by the manager's constructor, and cleared by its destructor only if it still points at that
// instance.
TopRecordsManager* g_TopRecordsManager = nullptr;

} // namespace

// ---------------------------------------------------------------- RecordFields

RecordFields::RecordFields(LuaObject table) : m_Table(std::move(table)) {}

std::optional<double> RecordFields::GetInteger(const char* key) const
{
    return Read(key).integer;
}

const std::string* RecordFields::GetString(const char* key) const
{
    const Field& field = Read(key);
    // The pointer points into m_Fields, so it can move when a key not yet read grows the vector.
    return field.text ? &*field.text : nullptr;
}

const RecordFields::Field& RecordFields::Read(const char* key) const
{
    // A linear search is enough, because a record only ever has a handful of keys read.
    for (const Field& field : m_Fields)
        if (field.key == key)
            return field;
    Field field;
    field.key = key;
    // A missing field, or one that is neither an integral number nor a string, is still cached
    // with both values empty, so the table is not asked about it again.
    m_Table.TestRawField(key, [&](const LuaStackObject& value) {
        if (value.IsInteger())
            field.integer = value.GetNumber();
        else if (value.IsString())
            field.text = value.GetString();
        return true;
    });
    m_Fields.push_back(std::move(field));
    return m_Fields.back();
}

// ---------------------------------------------------------------- AbstractTopGameRecordsList

AbstractTopGameRecordsList::AbstractTopGameRecordsList(Class* rowClass, Comparison comparison, Filter extraFilter)
    : m_RowClass(rowClass), m_Comparison(std::move(comparison)), m_ExtraFilter(std::move(extraFilter))
{
    VELK_ASSERT(m_Comparison);
}

GameRecord AbstractTopGameRecordsList::GetRecord(int index) const
{
    VELK_ASSERT(index >= 0 && index < GetNumRecords());
    // The entry is returned by value, so the caller's copy outlives later changes to the list.
    return m_Entries[static_cast<std::size_t>(index)];
}

void AbstractTopGameRecordsList::OnGameRecordAdded(uint32_t tag, GameRecordGuid guid)
{
    OnGameRecordAdded(tag, guid, RecordFields(GameRecord(tag, guid).GetTable()));
}

void AbstractTopGameRecordsList::OnGameRecordAdded(uint32_t tag, GameRecordGuid guid, const RecordFields& record)
{
    // Told twice of one record, a list still shows it once.
    for (const GameRecord& entry : m_Entries)
        if (entry.GetGuid() == guid)
            return;
    // The list's own test first: it turns most records away, and the extra
    // filter looks the record's table up again.
    if (!AcceptsRecord(tag, record))
        return;
    const GameRecord added(tag, guid);
    if (m_ExtraFilter && !m_ExtraFilter(added))
        return;
    // The entries are in order already: after the last one it does not beat,
    // as a stable sort of the grown list would place it.
    m_Entries.insert(std::upper_bound(m_Entries.begin(), m_Entries.end(), added, m_Comparison), added);
    // Each call adds at most one entry, so the size is at most eleven here. A record that ranks
    // last is dropped straight away.
    if (m_Entries.size() > static_cast<std::size_t>(kMaxRecords))
        m_Entries.resize(kMaxRecords, GameRecord(0, GameRecordGuid{}));
}

void AbstractTopGameRecordsList::OnGameRecordRemoved(GameRecordGuid guid)
{
    // The search runs from the back and erases only the first match it finds.
    for (auto it = m_Entries.rbegin(); it != m_Entries.rend(); ++it) {
        if (it->GetGuid() == guid) {
            // std::next(it).base() is the forward iterator to the same element that the reverse
            // iterator points at.
            m_Entries.erase(std::next(it).base());
            return;
        }
    }
}

// ---------------------------------------------------------------- TopRecordsManager

TopRecordsManager::TopRecordsManager()
{
    VELK_ASSERT(GameRecordManager::GetInstance() != 0);
    // From here on, every record notice reaches this manager and, through it, every list.
    GameRecordManager::GetInstance()->AddObserver(this);
    g_TopRecordsManager = this;
}

TopRecordsManager::~TopRecordsManager()
{
    if (GameRecordManager* records = GameRecordManager::GetInstance())
        records->RemoveObserver(this);
    if (g_TopRecordsManager == this)
        g_TopRecordsManager = nullptr;
}

TopRecordsManager* TopRecordsManager::GetInstance()
{
    return g_TopRecordsManager;
}

void TopRecordsManager::FileKeys(TopRecordsList* list)
{
    // When two lists share a key, the one filed last wins in the cache. FindList still checks
    // MatchesKey before it trusts the cached list.
    m_Keys[list->GetKey()] = list;
    std::vector<std::string> keys;
    list->GetAlternateKeys(keys);
    for (const std::string& key : keys)
        m_Keys[key] = list;
}

void TopRecordsManager::AddList(TopRecordsList* list)
{
    VELK_ASSERT_MSG(list != 0, "A top-records list cannot be null.");
    m_Lists.emplace_back(list);
    FileKeys(list);
}

void TopRecordsManager::ResetLists()
{
    // Keys are only overwritten, never cleared. A stale key is caught and erased by FindList the
    // next time it is looked up.
    for (const auto& list : m_Lists)
        FileKeys(list.get());
    VELK_ASSERT(GameRecordManager::GetInstance() != 0);
    GameRecordManager::GetInstance()->ResetRecords();
}

TopRecordsList* TopRecordsManager::GetList(const std::string& key)
{
    TopRecordsList* list = FindList(key);
    if (!list)
        VELK_ASSERT_MSG(false, (boost::format("Cannot find a list with key \"%1%\"") % key).str());
    return list;
}

TopRecordsList* TopRecordsManager::FindList(const std::string& key)
{
    auto cached = m_Keys.find(key);
    if (cached != m_Keys.end()) {
        // Keys can stop matching once players change, so a cached entry is checked again before it
        // is used.
        if (cached->second->MatchesKey(key))
            return cached->second;
        m_Keys.erase(cached);
    }
    // Lists are searched in the order they were added, and the first match is cached. A key that
    // nothing matches is not cached, so each miss searches again.
    for (const auto& list : m_Lists) {
        if (list->MatchesKey(key)) {
            m_Keys[key] = list.get();
            return list.get();
        }
    }
    return nullptr;
}

void TopRecordsManager::GetLists(std::vector<TopRecordsList*>& lists) const
{
    for (const auto& list : m_Lists)
        lists.push_back(list.get());
}

void TopRecordsManager::OnGameRecordAdded(uint32_t tag, GameRecordGuid guid)
{
    // With no lists, there is no need to read the record's table at all.
    if (m_Lists.empty())
        return;
    const RecordFields record(GameRecord(tag, guid).GetTable());
    for (const auto& list : m_Lists)
        list->OnGameRecordAdded(tag, guid, record);
}

void TopRecordsManager::OnGameRecordRemoved(GameRecordGuid guid)
{
    for (const auto& list : m_Lists)
        list->OnGameRecordRemoved(guid);
}
