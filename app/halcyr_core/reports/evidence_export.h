#pragma once

#include "database/database_manager.h"
#include "exposure/evidence_row.h"
#include "privacy/user_identity.h"
#include "reports/evidence_dossier.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Writes, into the export folder (never over an earlier piece), the pieces a person attaches to a
// complaint about chosen evidence pages: the dossier (EvidenceDossier), with the requests about
// those pages, and the pages' archived records as one .warc.gz. Each page's rows are read again, so
// that the records archived since they were shown are in.
class EvidenceExport
{
public:
    EvidenceExport(DatabaseManager &db, QString export_dir);

    // "pieces-preuves-20240314-0930.warc.gz" for an export made at that local time.
    static QString archive_file_name(const QDateTime &made);

    // The dossier's content: `urls`' rows of `term` (every term's when `term` is empty, the
    // term then being the rows' own), in the order given, and every request about them.
    // Throws SqliteError.
    EvidenceDossier::Input dossier_input(const UserIdentity &person, const QString &term,
                                         const QStringList &urls, const QDateTime &made) const;
    // Writes the dossier and gives its path. Throws std::runtime_error.
    QString write_dossier(const EvidenceDossier::Input &input) const;
    // Writes the first and latest records of `urls`' rows and gives its path; `records` gets
    // the number of distinct records copied. Throws std::runtime_error (ArchiveError when no
    // page has a record).
    QString write_archive(const QStringList &urls, const QDateTime &made, int *records) const;

private:
    QString path_of(const QString &file_name) const;

    DatabaseManager &m_db;
    const QString m_export_dir;
};
