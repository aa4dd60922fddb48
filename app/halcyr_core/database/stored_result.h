#pragma once

#include <QString>

// One stored result row, as listed by DatabaseManager::list_results.
struct StoredResult
{
    QString title;
    QString url;
    QString snippet;
    QString source_type;
    qint64 score = 0;
    QString deletion_status;
    QString link_status;
    QString created_at;
};
