/*
 * Looks up the domains on which collected values were seen and returns them in a hash keyed by the
 * value as passed in. E-mails and addresses share one lookup that differs only in the entity type,
 * while phones come from another table with one domain per row. A call prepares one statement and
 * binds it again for each value, and it only reads.
 */
#include "intelligence/contact_sources.h"

#include "database/database_manager.h"
#include "database/sqlite_operation.h"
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
    return sqlite_operation::run(m_db.connect(), [&](SqliteConnection &connection) {
        SqliteQuery select(
            connection,
            QStringLiteral("SELECT source_domain FROM collected_phones WHERE phone = ?"));
        DomainsByValue domains;
        for (const QString &phone : phones) {
            // Just the first row is taken, so a phone ends up with a list of one domain at most.
            const std::optional<QString> domain = select.bind(phone).first_row(
                [](const SqliteStatement &row) { return row.column_text(0); });
            // An empty source domain is treated like a missing row, so a phone present in the
            // result has a non-empty domain.
            if (domain && !domain->isEmpty())
                domains.insert(phone, {*domain});
        }
        return domains;
    });
}

ContactSources::DomainsByValue ContactSources::entity_domains(const QString &entity_type,
                                                              const QStringList &values) const
{
    return sqlite_operation::run(m_db.connect(), [&](SqliteConnection &connection) {
        SqliteQuery select(connection,
                           QStringLiteral("SELECT domains FROM entity_memory"
                                          " WHERE entity_type = ? AND entity_value = ?"));
        DomainsByValue domains;
        for (const QString &value : values) {
            // The match is on the exact text. EntityMemory::remember stores values trimmed, so a
            // value passed with outer spaces finds no row.
            const std::optional<QString> stored
                = select.bind(entity_type, value).first_row([](const SqliteStatement &row) {
                      return row.column_text(0);
                  });
            // Tests only that a row exists: a row with an empty list still gets an entry, unlike
            // in phone_domains.
            if (stored)
                domains.insert(value, MemoryStore::load_list(*stored));
        }
        return domains;
    });
}
