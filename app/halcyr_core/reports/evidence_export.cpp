#include "reports/evidence_export.h"

#include "archive/archive_error.h"
#include "archive/warc_export.h"
#include "exposure/evidence_store.h"
#include "privacy/removal_tracker.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <utility>

EvidenceExport::EvidenceExport(DatabaseManager &db, QString export_dir)
    : m_db(db), m_export_dir(std::move(export_dir))
{
}

QString EvidenceExport::archive_file_name(const QDateTime &made)
{
    return made.toLocalTime().toString(QStringLiteral("'pieces-preuves-'yyyyMMdd-HHmm'.warc.gz'"));
}

EvidenceDossier::Input EvidenceExport::dossier_input(const UserIdentity &person,
                                                     const QString &term, const QStringList &urls,
                                                     const QDateTime &made) const
{
    EvidenceDossier::Input input {person, term, made, {}, {}};
    const EvidenceStore store(m_db);
    QStringList terms;
    QSet<QString> addresses;
    for (const QString &url : urls) {
        for (const EvidenceRow &row : store.of_url(url)) {
            if (!term.isEmpty() && row.query != term)
                continue;
            input.pages.append(row);
            addresses.insert(row.url);
            if (!terms.contains(row.query))
                terms.append(row.query);
        }
        addresses.insert(url);
    }
    if (term.isEmpty())
        input.term = terms.join(QStringLiteral(", "));
    for (const RemovalRequestRow &request : RemovalTracker(m_db).all_requests()) {
        if (addresses.contains(request.url.trimmed()))
            input.requests.append(request);
    }
    return input;
}

QString EvidenceExport::write_dossier(const EvidenceDossier::Input &input) const
{
    const QString path = path_of(EvidenceDossier::file_name(input.made));
    EvidenceDossier::write_pdf(path, input);
    return path;
}

QString EvidenceExport::write_archive(const QStringList &urls, const QDateTime &made,
                                      int *records) const
{
    const EvidenceStore store(m_db);
    QList<ArchivedRecord> archived;
    for (const QString &url : urls) {
        for (const EvidenceRow &row : store.of_url(url)) {
            for (const ArchivedRecord &record : {row.first_record, row.last_record}) {
                if (record.is_valid())
                    archived.append(record);
            }
        }
    }
    if (archived.isEmpty())
        throw ArchiveError("aucune page choisie n'a d'enregistrement archivé");
    const QString path = path_of(archive_file_name(made));
    if (!QDir().mkpath(m_export_dir))
        throw ArchiveError(QStringLiteral("dossier %1 impossible à créer")
                               .arg(QDir::toNativeSeparators(m_export_dir))
                               .toStdString());
    const int copied = warc_export::write(path, archived);
    if (records)
        *records = copied;
    return path;
}

// A piece written within the same minute as another gets "-2", "-3"... before its
// extension, so that no piece replaces one a complaint may already name.
QString EvidenceExport::path_of(const QString &file_name) const
{
    const QDir folder(m_export_dir);
    const qsizetype dot = file_name.indexOf(QLatin1Char('.'));
    QString path = folder.filePath(file_name);
    for (int copy = 2; QFileInfo::exists(path); ++copy)
        path = folder.filePath(file_name.left(dot) + QLatin1Char('-') + QString::number(copy)
                               + file_name.mid(dot));
    return path;
}
