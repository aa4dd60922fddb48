#include "graph/map_input_builder.h"

#include "text/code_point_order.h"
#include "text/url_domain.h"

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

// The domain a scan filed a URL's contacts under, or "" for a URL it could not have crawled.
QString contact_domain_or_empty(const QString &url)
{
    try {
        return contact_domain_from_url(url);
    } catch (const UnsplittableUrlError &) {
        return QString();
    }
}

// Files each value under the observed domains whose URLs it was seen on; returns how many
// values found none.
qsizetype distribute(const QStringList &values, const MapInputBuilder::DomainsByValue &sources,
                     const QHash<QString, QList<qsizetype>> &observed_by_contact_domain,
                     QList<MapDomain> &domains, QStringList MapDomain::*list)
{
    qsizetype unattached = 0;
    for (const QString &value : distinct_sorted(values)) {
        QSet<qsizetype> placed;
        for (const QString &domain : sources.value(value)) {
            for (const qsizetype observed : observed_by_contact_domain.value(domain)) {
                if (!placed.contains(observed)) {
                    placed.insert(observed);
                    (domains[observed].*list).append(value);
                }
            }
        }
        if (placed.isEmpty())
            ++unattached;
    }
    return unattached;
}

} // namespace

QSet<QString> MapInputBuilder::contact_domains(const QStringList &urls)
{
    QSet<QString> domains;
    for (const QString &url : urls) {
        const QString domain = contact_domain_or_empty(url);
        if (!domain.isEmpty())
            domains.insert(domain);
    }
    return domains;
}

MapInput MapInputBuilder::build(const QString &query, const QStringList &urls,
                                const QStringList &emails, const QStringList &phones,
                                const QStringList &addresses, const Sources &sources) const
{
    MapInput input;
    input.query = query;
    QHash<QString, qsizetype> domain_index;
    QHash<QString, QList<qsizetype>> observed_by_contact_domain;
    for (const QString &url : urls) {
        const QString domain = memory_domain_from_url(url);
        if (domain.isEmpty())
            continue;
        auto found = domain_index.constFind(domain);
        if (found == domain_index.constEnd()) {
            found = domain_index.insert(domain, input.domains.size());
            input.domains.append({domain, {}, {}, {}});
        }
        const QString contact_domain = contact_domain_or_empty(url);
        if (contact_domain.isEmpty())
            continue;
        QList<qsizetype> &observed = observed_by_contact_domain[contact_domain];
        if (!observed.contains(*found))
            observed.append(*found);
    }
    input.unattached_values = distribute(emails, sources.email_domains, observed_by_contact_domain,
                                         input.domains, &MapDomain::emails)
        + distribute(phones, sources.phone_domains, observed_by_contact_domain, input.domains,
                     &MapDomain::phones)
        + distribute(addresses, sources.address_domains, observed_by_contact_domain, input.domains,
                     &MapDomain::addresses);
    return input;
}
