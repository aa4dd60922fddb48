#pragma once

#include "archive/archived_record.h"

#include <QString>

// One stored row of the evidence; the dates are stored timestamps.
struct EvidenceRow
{
    qint64 id = 0;
    QString query;
    QString url;
    QString domain;
    QString kind;
    QString matched_text;
    QString snippet;
    QString page_title;
    QString first_seen;
    QString last_seen;
    QString last_checked;
    QString status;
    qsizetype text_length = 0; // FoundEvidence::text_length of the last read that found it
    QString seen_in; // "page", or "extrait de {engine}"
    // The page's first and latest records in the web archive (file, offset, payload SHA-256
    // and date; no record id); invalid when it has none.
    ArchivedRecord first_record;
    ArchivedRecord last_record;
};
