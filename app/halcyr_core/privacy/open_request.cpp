#include "privacy/open_request.h"

#include "privacy/removal_status.h"

std::optional<RemovalRequestRow> find_open_request(const QList<RemovalRequestRow> &rows,
                                                   const QString &email, const QString &url)
{
    const QString wanted_email = email.trimmed();
    const QString wanted_url = url.trimmed();
    std::optional<RemovalRequestRow> newest;
    for (const RemovalRequestRow &row : rows) {
        if (row.status == RemovalStatus::REMOVED || row.status == RemovalStatus::REFUSED)
            continue;
        if (row.url.trimmed() != wanted_url
            || row.contact_email.trimmed().compare(wanted_email, Qt::CaseInsensitive) != 0)
            continue;
        if (!newest || row.id > newest->id)
            newest = row;
    }
    return newest;
}
