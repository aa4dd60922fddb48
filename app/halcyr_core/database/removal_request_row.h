#pragma once

#include <QString>

// One prepared removal request, as listed by DatabaseManager::list_removal_requests.
// The three stamps are empty until the matching status is set.
struct RemovalRequestRow
{
    qint64 id = 0;
    QString url;
    QString contact_email;
    QString site_name;
    QString personal_data;
    QString subject;
    QString status;
    QString created_at;
    QString sent_at;
    QString last_followup_at;
    QString resolved_at;
    QString notes;
};
