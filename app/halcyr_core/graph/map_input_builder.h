#pragma once

#include "graph/map_input.h"

#include <QHash>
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

    // The domains are those of the text map (distinct non-empty domains of `urls`, in
    // order of first appearance); a value seen on none of them is only counted.
    MapInput build(const QString &query, const QStringList &urls, const QStringList &emails,
                   const QStringList &phones, const QStringList &addresses,
                   const Sources &sources) const;
};
