#include "ui/map_input_job.h"

#include <QSet>

namespace {

QSet<QString> set_of(const QStringList &values)
{
    return QSet<QString>(values.cbegin(), values.cend());
}

} // namespace

MapInputJob::MapInputJob(DatabaseManager &database, Data data, const ScanNewValues &news)
    : m_contact_sources(database), m_data(std::move(data)), m_news(news)
{
}

bool MapInputJob::step()
{
    if (m_done)
        return true;
    using Lookup = ContactSources::DomainsByValue (ContactSources::*)(const QStringList &) const;
    const struct
    {
        const QStringList *values;
        Lookup lookup;
        MapInputBuilder::DomainsByValue *domains;
    } lists[] = {
        {&m_data.emails, &ContactSources::email_domains, &m_sources.email_domains},
        {&m_data.phones, &ContactSources::phone_domains, &m_sources.phone_domains},
        {&m_data.addresses, &ContactSources::address_domains, &m_sources.address_domains},
    };
    if (m_list < 3) {
        const auto &list = lists[m_list];
        const QStringList slice = list.values->mid(m_next, VALUES_PER_STEP);
        list.domains->insert((m_contact_sources.*list.lookup)(slice));
        m_next += slice.size();
        if (m_next >= list.values->size()) {
            m_next = 0;
            ++m_list;
        }
        return false;
    }
    m_input = MapInputBuilder().build(m_data.query, m_data.urls, m_data.emails, m_data.phones,
                                      m_data.addresses, m_sources);
    m_input.new_emails = set_of(m_news.emails);
    m_input.new_phones = set_of(m_news.phones);
    m_input.new_addresses = set_of(m_news.addresses);
    m_done = true;
    return true;
}

void MapInputJob::finish()
{
    while (!step()) { }
}
