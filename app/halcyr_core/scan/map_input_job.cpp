#include "scan/map_input_job.h"

#include <algorithm>

namespace {

QSet<QString> set_of(const QStringList &values)
{
    return QSet<QString>(values.cbegin(), values.cend());
}

} // namespace

MapInputJob::MapInputJob(DatabaseManager &database, Data data, const ScanNewValues &news)
    : m_contact_sources(database), m_data(std::move(data)), m_news(news)
{
    m_observed_domains = MapInputBuilder::contact_domains(m_data.urls);
    m_drawn.query = m_data.query;
    m_drawn.urls = m_data.urls;
}

bool MapInputJob::step()
{
    if (m_done)
        return true;
    using Lookup = ContactSources::DomainsByValue (ContactSources::*)(const QStringList &) const;
    const struct
    {
        QStringList Data::*values;
        Lookup lookup;
        MapInputBuilder::DomainsByValue *domains;
    } lists[] = {
        {&Data::emails, &ContactSources::email_domains, &m_sources.email_domains},
        {&Data::phones, &ContactSources::phone_domains, &m_sources.phone_domains},
        {&Data::addresses, &ContactSources::address_domains, &m_sources.address_domains},
    };
    if (m_list < 3) {
        const auto &list = lists[m_list];
        const QStringList &values = m_data.*list.values;
        const QStringList slice = values.mid(m_next, VALUES_PER_STEP);
        const ContactSources::DomainsByValue found = (m_contact_sources.*list.lookup)(slice);
        for (const QString &value : slice) {
            const QStringList domains = found.value(value);
            if (std::none_of(domains.cbegin(), domains.cend(), [this](const QString &domain) {
                    return m_observed_domains.contains(domain);
                })) {
                ++m_unattached;
                continue;
            }
            (m_drawn.*list.values).append(value);
            list.domains->insert(value, domains);
        }
        m_next += slice.size();
        if (m_next >= values.size()) {
            m_next = 0;
            ++m_list;
        }
        return false;
    }
    m_input = MapInputBuilder().build(m_drawn.query, m_drawn.urls, m_drawn.emails, m_drawn.phones,
                                      m_drawn.addresses, m_sources);
    m_input.unattached_values += m_unattached;
    for (MapDomain &domain : m_input.domains)
        domain.evidence = m_data.evidence_domains.contains(domain.domain);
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
