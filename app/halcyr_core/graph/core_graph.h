#pragma once

#include "graph/domain_count_row.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Propagation map of a search: the domains observed and the contacts collected, drawn as
// a box-drawing tree. Also the failure-safe domain of a URL used across the application.
class CoreGraph
{
public:
    using ValuesByDomain = QMap<QString, QStringList>;

    // memory_domain_from_url: network location with every "www." removed, then lower-cased;
    // empty when the URL cannot be parsed. Never throws.
    QString domain_from_url(const QString &url) const;

    QString build_graph_text(const QString &query, const QStringList &urls,
                             const QStringList &emails, const QStringList &phones,
                             const QStringList &addresses) const;

    // One row per distinct domain of `urls`, in ascending order.
    QList<DomainCountRow> build_domain_matrix(const QStringList &urls,
                                              const ValuesByDomain &emails_by_domain = {},
                                              const ValuesByDomain &phones_by_domain = {},
                                              const ValuesByDomain &addresses_by_domain = {}) const;

private:
    // Distinct non-empty domains, in order of first appearance.
    QStringList observed_domains(const QStringList &urls) const;
};
