#include "intelligence/contact_sources.h"

#include "database/database_manager.h"
#include "intelligence/memory_store.h"

ContactSources::DomainsByValue ContactSources::email_domains(const QStringList &emails) const
{
    return entity_domains(QStringLiteral("email"), emails);
}

ContactSources::DomainsByValue ContactSources::address_domains(const QStringList &addresses) const
{
    return entity_domains(QStringLiteral("address"), addresses);
}

ContactSources::DomainsByValue ContactSources::phone_domains(const QStringList &phones) const
{
    SqliteConnection connection = m_db.connect();
    SqliteTransaction transaction(connection);
    SqliteStatement select = connection.prepare(
        QStringLiteral("SELECT source_domain FROM collected_phones WHERE phone = ?"));
    DomainsByValue domains;
    for (const QString &phone : phones) {
        select.bind_text(1, phone);
        if (select.step() && !select.column_text(0).isEmpty())
            domains.insert(phone, {select.column_text(0)});
        select.reset();
    }
    transaction.commit();
    return domains;
}

ContactSources::DomainsByValue ContactSources::entity_domains(const QString &entity_type,
                                                              const QStringList &values) const
{
    SqliteConnection connection = m_db.connect();
    SqliteTransaction transaction(connection);
    SqliteStatement select = connection.prepare(QStringLiteral(
        "SELECT domains FROM entity_memory WHERE entity_type = ? AND entity_value = ?"));
    select.bind_text(1, entity_type);
    DomainsByValue domains;
    for (const QString &value : values) {
        select.bind_text(2, value);
        if (select.step())
            domains.insert(value, MemoryStore::_loads(select.column_text(0)));
        select.reset();
    }
    transaction.commit();
    return domains;
}
