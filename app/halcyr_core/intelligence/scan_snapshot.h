#pragma once

#include <QString>

// The totals of one finished scan, as the dashboard saved them.
struct ScanSnapshot
{
    QString created_at;
    QString query;
    qint64 total_urls = 0;
    qint64 total_emails = 0;
    qint64 total_phones = 0;
    qint64 total_addresses = 0;
    qint64 high_priority = 0;
    QString summary;
};
