#pragma once

#include "graph/map_input.h"

#include <QString>

// A map input of `domain_count` domains with names and values of varied lengths and from
// zero to six leaves per domain, every fifth value marked new. The same count gives the
// same input.
inline MapInput synthetic_map_input(int domain_count)
{
    MapInput input;
    input.query = QStringLiteral("camille.martin@example.fr");
    for (int d = 0; d < domain_count; ++d) {
        MapDomain domain;
        domain.domain = QStringLiteral("%1.site-%2.example")
                            .arg(QString(1 + (d * 7) % 23, QChar(u'a' + d % 26)))
                            .arg(d);
        const int leaves = (d * 5) % 7;
        for (int l = 0; l < leaves; ++l) {
            const int serial = d * 10 + l;
            switch (l % 3) {
            case 0:
                domain.emails << QStringLiteral("contact%1@%2").arg(serial).arg(domain.domain);
                break;
            case 1:
                domain.phones << QStringLiteral("06 12 %1 %2 %3")
                                     .arg(d % 100, 2, 10, QChar(u'0'))
                                     .arg(l % 100, 2, 10, QChar(u'0'))
                                     .arg(serial % 100, 2, 10, QChar(u'0'));
                break;
            default:
                domain.addresses << QStringLiteral("%1 rue des Lilas%2 75011 Paris")
                                        .arg(serial)
                                        .arg(QString((serial * 3) % 40, u'x'));
            }
            if (serial % 5 == 0) {
                if (!domain.emails.isEmpty())
                    input.new_emails.insert(domain.emails.last());
            }
        }
        input.domains.append(domain);
    }
    return input;
}
