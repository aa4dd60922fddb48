#include "privacy/archive_outcomes.h"

#include "exposure/evidence_store.h"
#include "privacy/page_recheck.h"

void connect_archive_outcomes(PageRecheck *recheck, DatabaseManager &db,
                              std::function<void(const QString &)> status)
{
    QObject::connect(recheck, &PageRecheck::archived, recheck,
                     [&db, status](const QString &url, const ArchivedRecord &record) {
                         try {
                             EvidenceStore store(db);
                             store.record_archived(url, record);
                             if (record.stamp.isValid() || !record.stamp_refusal.isEmpty())
                                 store.record_stamp(url, record);
                         } catch (const std::exception &error) {
                             status(QStringLiteral("⚠ Page archivée mais non notée (%1) : %2")
                                        .arg(url, QString::fromUtf8(error.what())));
                         }
                     });
    QObject::connect(recheck, &PageRecheck::archive_failed, recheck,
                     [status](const QString &url, const QString &reason) {
                         status(QStringLiteral("⚠ Page non archivée (%1) : %2").arg(url, reason));
                     });
}
