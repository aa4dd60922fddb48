#pragma once

#include <QStringList>

class DatabaseManager;

// The values a scan saw for the first time, each list in code-point order.
struct ScanNewValues
{
    QStringList emails;
    QStringList phones;
    QStringList addresses;

    qsizetype total() const { return emails.size() + phones.size() + addresses.size(); }
};

// Where the remembered values stood at one moment: the highest row ids of the entity
// memory and of the collected phones.
struct ScanMark
{
    qint64 last_entity_id = 0;
    qint64 last_phone_id = 0;
};

// Tells which values are new in a scan: e-mails and addresses whose entity-memory row (and
// so whose first_seen) dates from the scan, phones whose collected_phones row does.
//
// Stored times have a resolution of one second, so a scan shorter than a second, or two
// scans within the same second, cannot be told apart by first_seen alone. Both tables use
// AUTOINCREMENT ids, which only grow and are set when the row (with its first_seen) is
// written: the rows created during a scan are exactly those with an id above the mark taken
// at its start and not above the mark taken at its end. This also holds when the local
// clock goes back (change from summer time). Needs the entity_memory and collected_phones
// tables (EntityMemory and DatabaseManager create them); SqliteError goes to the caller.
class ScanNews
{
public:
    explicit ScanNews(DatabaseManager &database) : m_db(database) { }

    ScanMark mark() const;
    ScanNewValues between(const ScanMark &start, const ScanMark &end) const;

private:
    DatabaseManager &m_db;
};
