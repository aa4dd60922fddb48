/*
 * Merges the contacts of a session into the stored lists and builds the labels that show their
 * counts. merged_with passes each list through sorted_union and returns a new object, leaving its
 * own lists as they were, and a label counts the lists of the object it is called on.
 */
#include "database/collected_contacts.h"

#include "text/code_point_order.h"

#include <algorithm>
#include <iterator>

namespace {

// The database lists its values in byte order of their UTF-8 text, which is code-point
// order, so the few values of the session are merged in rather than the whole list sorted
// again.
QStringList sorted_union(QStringList stored, const QSet<QString> &session)
{
    // std::set_union needs both inputs sorted by the same comparison; a list already in order
    // costs one pass and no sort.
    if (!std::is_sorted(stored.cbegin(), stored.cend(), code_point_less))
        std::sort(stored.begin(), stored.end(), code_point_less);
    QStringList recent(session.cbegin(), session.cend());
    std::sort(recent.begin(), recent.end(), code_point_less);
    QStringList merged;
    merged.reserve(stored.size() + recent.size());
    std::set_union(stored.cbegin(), stored.cend(), recent.cbegin(), recent.cend(),
                   std::back_inserter(merged), code_point_less);
    // std::set_union keeps repeats found within one input, so a value held twice in stored would
    // still come out twice.
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    return merged;
}

} // namespace

CollectedContacts CollectedContacts::merged_with(const QSet<QString> &session_emails,
                                                 const QSet<QString> &session_phones,
                                                 const QSet<QString> &session_addresses) const
{
    CollectedContacts merged {sorted_union(emails, session_emails),
                              sorted_union(phones, session_phones),
                              sorted_union(addresses, session_addresses)};
    // The cut follows the union, so a session e-mail can push out a stored one that sorts after
    // it: 24 stored and 3 new e-mails make 27, and the last 2 are dropped.
    if (merged.emails.size() > GROUP_EMAIL_LIMIT)
        merged.emails.resize(GROUP_EMAIL_LIMIT);
    return merged;
}

QString CollectedContacts::email_label() const
{
    return QStringLiteral("Adresses email regroupées : %1 / %2")
        .arg(emails.size())
        .arg(GROUP_EMAIL_LIMIT);
}

QString CollectedContacts::phone_label() const
{
    return QStringLiteral("Téléphones collectés : %1").arg(phones.size());
}

QString CollectedContacts::address_label() const
{
    return QStringLiteral("Adresses postales collectées : %1").arg(addresses.size());
}
