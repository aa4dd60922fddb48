#include "graph/map_input_builder.h"

#include "search/network_location.h"
#include "text/code_point_order.h"

#include <QSet>

#include <algorithm>

namespace {

QStringList distinct_sorted(const QStringList &values)
{
    QStringList sorted = values;
    std::sort(sorted.begin(), sorted.end(), code_point_less);
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

// Files each value under the observed domains it was seen on; returns how many values
// found none.
qsizetype distribute(const QStringList &values, const MapInputBuilder::DomainsByValue &sources,
                     const QHash<QString, qsizetype> &domain_index, QList<MapDomain> &domains,
                     QStringList MapDomain::*list)
{
    qsizetype unattached = 0;
    for (const QString &value : distinct_sorted(values)) {
        QSet<qsizetype> placed;
        for (const QString &domain : sources.value(value)) {
            const auto found = domain_index.constFind(domain);
            if (found != domain_index.constEnd() && !placed.contains(*found)) {
                placed.insert(*found);
                (domains[*found].*list).append(value);
            }
        }
        if (placed.isEmpty())
            ++unattached;
    }
    return unattached;
}

} // namespace

MapInput MapInputBuilder::build(const QString &query, const QStringList &urls,
                                const QStringList &emails, const QStringList &phones,
                                const QStringList &addresses, const Sources &sources) const
{
    MapInput input;
    input.query = query;
    QHash<QString, qsizetype> domain_index;
    for (const QString &url : urls) {
        const QString domain = halcyr_search::domain_from_url(url);
        if (domain.isEmpty() || domain_index.contains(domain))
            continue;
        domain_index.insert(domain, input.domains.size());
        input.domains.append({domain, {}, {}, {}});
    }
    input.unattached_values
        = distribute(emails, sources.email_domains, domain_index, input.domains, &MapDomain::emails)
        + distribute(phones, sources.phone_domains, domain_index, input.domains, &MapDomain::phones)
        + distribute(addresses, sources.address_domains, domain_index, input.domains,
                     &MapDomain::addresses);
    return input;
}
