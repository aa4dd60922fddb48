#pragma once

#include <QString>
#include <QStringList>

class DatabaseManager;

// What the domain and the entity memory share: the database manager they run their own
// statements on, the domain under which they file a URL, and the reader and writer of
// their list columns.
class MemoryStore
{
public:
    // memory_domain_from_url: network location, every "www." removed, then lower-cased; ""
    // when unparseable. Never throws.
    static QString domain_from_url(const QString &url);
    // Tolerant reader of a stored list: empty, NULL or unreadable text gives the empty list.
    static QStringList load_list(const QString &value);
    // The stored form of a list: empty values dropped, duplicates removed, code-point order.
    static QString dump_list(const QStringList &values);

protected:
    explicit MemoryStore(DatabaseManager &database) : db(database) { }

    DatabaseManager &db;
};
