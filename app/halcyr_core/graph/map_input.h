#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The values collected on one observed domain, distinct and in code-point order.
struct MapDomain
{
    QString domain;
    QStringList emails;
    QStringList phones;
    QStringList addresses;
    bool evidence = false; // the search term was seen on the site
};

// What the propagation map is drawn from: the term, the observed domains in order of
// first appearance, and which values the latest scan saw for the first time.
struct MapInput
{
    QString query;
    QList<MapDomain> domains;
    QSet<QString> new_emails;
    QSet<QString> new_phones;
    QSet<QString> new_addresses;
    qsizetype unattached_values = 0;
};
