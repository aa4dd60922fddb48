#pragma once

#include "graph/map_input.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// Gathers the data of the text map (term, result URLs, collected values) into the input of
// the drawn map: each value goes under every observed domain where it was seen.
class MapInputBuilder
{
public:
    // Value to the domains where it was seen, one table per kind.
    using DomainsByValue = QHash<QString, QStringList>;

    struct Sources
    {
        DomainsByValue email_domains;
        DomainsByValue phone_domains;
        DomainsByValue address_domains;
    };

    // The domains under which a scan of `urls` filed the contacts it found
    // (contact_domain_from_url), which is how the sources name them.
    static QSet<QString> contact_domains(const QStringList &urls);

    // The domains are those of the text map (distinct non-empty memory_domain_from_url of
    // `urls`, in order of first appearance). A value goes under every domain with a URL whose
    // contact domain is one where the value was seen; a value seen on none is only counted.
    MapInput build(const QString &query, const QStringList &urls, const QStringList &emails,
                   const QStringList &phones, const QStringList &addresses,
                   const Sources &sources) const;
};
