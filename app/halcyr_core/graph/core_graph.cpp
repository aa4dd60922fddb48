#include "graph/core_graph.h"

#include "text/code_point_order.h"
#include "text/url_domain.h"

#include <QSet>

#include <algorithm>

namespace {

constexpr qsizetype MAX_DOMAINS_SHOWN = 40;
constexpr qsizetype MAX_EMAILS_SHOWN = 50;
constexpr qsizetype MAX_PHONES_SHOWN = 50;
constexpr qsizetype MAX_ADDRESSES_SHOWN = 30;

QStringList distinct_sorted(const QStringList &values)
{
    QStringList sorted = values;
    std::sort(sorted.begin(), sorted.end(), code_point_less);
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

void append_section(QStringList &lines, const QString &title, const QStringList &items,
                    qsizetype max_shown, const QString &empty_text)
{
    lines << QStringLiteral("┌─ ") + title;
    if (items.isEmpty()) {
        lines << QStringLiteral("│  └─ ") + empty_text;
        return;
    }
    for (const QString &item : items.first(std::min(max_shown, items.size())))
        lines << QStringLiteral("│  ├─ ") + item;
}

} // namespace

QString CoreGraph::domain_from_url(const QString &url) const
{
    return memory_domain_from_url(url);
}

QStringList CoreGraph::observed_domains(const QStringList &urls) const
{
    QStringList domains;
    QSet<QString> seen;
    for (const QString &url : urls) {
        QString domain = domain_from_url(url);
        if (!domain.isEmpty() && !seen.contains(domain)) {
            seen.insert(domain);
            domains << std::move(domain);
        }
    }
    return domains;
}

QString CoreGraph::build_graph_text(const QString &query, const QStringList &urls,
                                    const QStringList &emails, const QStringList &phones,
                                    const QStringList &addresses) const
{
    const QStringList domains = observed_domains(urls);
    const QStringList distinct_emails = distinct_sorted(emails);
    const QStringList distinct_phones = distinct_sorted(phones);
    const QStringList distinct_addresses = distinct_sorted(addresses);

    QStringList lines;
    lines << QStringLiteral("CARTE DE PROPAGATION DES DONNÉES PUBLIQUES") << QString()
          << QStringLiteral("Recherche centrale : ")
            + (query.isEmpty() ? QStringLiteral("[recherche inconnue]") : query)
          << QString();
    append_section(lines, QStringLiteral("DOMAINES OBSERVÉS"), domains, MAX_DOMAINS_SHOWN,
                   QStringLiteral("Aucun domaine"));
    lines << QString();
    append_section(lines, QStringLiteral("EMAILS COLLECTÉS"), distinct_emails, MAX_EMAILS_SHOWN,
                   QStringLiteral("Aucun email"));
    lines << QString();
    append_section(lines, QStringLiteral("TÉLÉPHONES COLLECTÉS"), distinct_phones, MAX_PHONES_SHOWN,
                   QStringLiteral("Aucun téléphone"));
    lines << QString();
    append_section(lines, QStringLiteral("ADRESSES COLLECTÉES"), distinct_addresses,
                   MAX_ADDRESSES_SHOWN, QStringLiteral("Aucune adresse"));
    lines << QString() << QStringLiteral("Résumé :")
          << QStringLiteral("- Domaines : %1").arg(domains.size())
          << QStringLiteral("- Emails : %1").arg(distinct_emails.size())
          << QStringLiteral("- Téléphones : %1").arg(distinct_phones.size())
          << QStringLiteral("- Adresses : %1").arg(distinct_addresses.size());
    return lines.join(u'\n');
}

QList<DomainCountRow>
CoreGraph::build_domain_matrix(const QStringList &urls, const ValuesByDomain &emails_by_domain,
                               const ValuesByDomain &phones_by_domain,
                               const ValuesByDomain &addresses_by_domain) const
{
    QStringList domains = observed_domains(urls);
    std::sort(domains.begin(), domains.end(), code_point_less);

    QList<DomainCountRow> rows;
    rows.reserve(domains.size());
    for (const QString &domain : std::as_const(domains)) {
        rows.append({domain, int(emails_by_domain.value(domain).size()),
                     int(phones_by_domain.value(domain).size()),
                     int(addresses_by_domain.value(domain).size())});
    }
    return rows;
}
