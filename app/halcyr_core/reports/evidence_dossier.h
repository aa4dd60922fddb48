#pragma once

#include "database/removal_request_row.h"
#include "exposure/evidence_row.h"
#include "privacy/user_identity.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The evidence of a term and the requests about its pages, made into one French document a
// person attaches to a complaint: who and what, each page with its archived records, each
// request with its dated notes, and how anyone checks the records.
class EvidenceDossier
{
public:
    struct Input
    {
        UserIdentity person;
        QString term;
        QDateTime made;
        QList<EvidenceRow> pages;
        QList<RemovalRequestRow> requests; // those about the pages
    };

    // "dossier-preuves-20240314-0930.pdf" for a dossier made at that local time.
    static QString file_name(const QDateTime &made);
    // The document as HTML (outside text escaped).
    static QString html(const Input &input);
    // Writes the document to `path` as an A4 PDF. Throws std::runtime_error.
    static void write_pdf(const QString &path, const Input &input);
};
