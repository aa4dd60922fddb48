#include "privacy/tracking_summary.h"

#include <QtTest>

class TestTrackingSummary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void counts_each_request_once();
    void empty_list();
    void late_reminder();
};

namespace {

RemovalRequestRow row(const QString &status, const QString &sent_at = QString())
{
    RemovalRequestRow r;
    r.status = status;
    r.created_at = QStringLiteral("2025-01-02T08:00:00");
    r.sent_at = sent_at;
    return r;
}

} // namespace

void TestTrackingSummary::counts_each_request_once()
{
    const QString long_ago = QStringLiteral("2025-01-10T08:00:00");
    const QString recent = QStringLiteral("2025-03-01T08:00:00");
    const QList<RemovalRequestRow> rows = {
        row("préparée"),           row("préparée"),
        row("envoyée", recent),    row("relancée", recent),
        row("envoyée", long_ago),  row("relancée", long_ago),
        row("relancée", long_ago), row("supprimée", long_ago),
        row("refusée", long_ago),  row("refusée"),
    };
    const TrackingSummary summary = TrackingSummary::of(rows, QDate(2025, 3, 15));
    QCOMPARE(summary.total, 10);
    QCOMPARE(summary.prepared, 2);
    QCOMPARE(summary.waiting, 2);
    QCOMPARE(summary.late, 3);
    QCOMPARE(summary.removed, 1);
    QCOMPARE(summary.refused, 2);
    QCOMPARE(summary.text(),
             QStringLiteral("10 demande(s) : 2 préparée(s), 2 en attente de réponse, 3 en "
                            "retard, 1 supprimée(s), 2 refusée(s)."));
}

void TestTrackingSummary::empty_list()
{
    QCOMPARE(TrackingSummary::of({}, QDate(2025, 3, 15)).text(),
             QStringLiteral("0 demande(s) : 0 préparée(s), 0 en attente de réponse, 0 en "
                            "retard, 0 supprimée(s), 0 refusée(s)."));
}

void TestTrackingSummary::late_reminder()
{
    QCOMPARE(TrackingSummary::late_reminder(0), QString());
    QCOMPARE(TrackingSummary::late_reminder(3),
             QStringLiteral("⏰ 3 demande(s) RGPD sans réponse après le délai d'un mois : voir "
                            "l'onglet Suivi."));
    QCOMPARE(TrackingSummary::late_reminder(3, 0), TrackingSummary::late_reminder(3));
    QCOMPARE(TrackingSummary::late_reminder(0, 2), QString());
    QCOMPARE(TrackingSummary::late_reminder(3, 2),
             QStringLiteral("⏰ 3 demande(s) RGPD sans réponse après le délai d'un mois (votre "
                            "identifiant apparaît toujours sur 2 de leurs pages) : voir "
                            "l'onglet Suivi."));
    QCOMPARE(TrackingSummary::late_reminder(3, 2, {1, 0, 1, QStringLiteral("2026-03-05T10:00:00")}),
             QStringLiteral("⏰ 3 demande(s) RGPD sans réponse après le délai d'un mois (votre "
                            "identifiant apparaît toujours sur 2 de leurs pages, dont 1 vue le "
                            "05/03/2026, non vérifiable depuis) : voir l'onglet Suivi."));
}

QTEST_APPLESS_MAIN(TestTrackingSummary)
#include "test_tracking_summary.moc"
