#include "database/timestamp.h"

QString format_timestamp(const QDateTime &moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

QString current_timestamp()
{
    return format_timestamp(QDateTime::currentDateTime());
}
