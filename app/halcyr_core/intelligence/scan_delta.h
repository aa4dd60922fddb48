#pragma once

#include <QString>

// The counts and report saved at the end of one scan.
struct ScanDelta
{
    QString created_at;
    QString query;
    qint64 new_emails = 0;
    qint64 new_phones = 0;
    qint64 new_addresses = 0;
    qint64 new_domains = 0;
    QString delta_report;
};
