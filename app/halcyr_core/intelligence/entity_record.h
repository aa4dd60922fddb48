#pragma once

#include <QString>

// One remembered contact value. The two lists are the stored JSON text.
struct EntityRecord
{
    QString entity_type;
    QString entity_value;
    QString first_seen;
    QString last_seen;
    qint64 seen_count = 0;
    QString domains;
    QString urls;
};

// Number of remembered values of one kind.
struct EntityTypeCount
{
    QString entity_type;
    qint64 count = 0;
};
