#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class DatabaseManager;

// Where each collected value was seen: for e-mails and addresses every domain of their
// entity-memory row, for phones the source domain of their collected_phones row (phones are
// not kept in the entity memory). Needs those tables; SqliteError goes to the caller.
class ContactSources
{
public:
    using DomainsByValue = QHash<QString, QStringList>;

    explicit ContactSources(DatabaseManager &database) : m_db(database) { }

    // One entry per value found; values never stored are left out.
    DomainsByValue email_domains(const QStringList &emails) const;
    DomainsByValue address_domains(const QStringList &addresses) const;
    DomainsByValue phone_domains(const QStringList &phones) const;

private:
    DomainsByValue entity_domains(const QString &entity_type, const QStringList &values) const;

    DatabaseManager &m_db;
};
