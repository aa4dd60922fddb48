#include "privacy/removal_tracker.h"
#include "support/file_permissions.h"

#include <QTemporaryDir>
#include <QtTest>

class TestRemovalTracker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void save_returns_the_new_number();
    void open_request_is_kept_instead_of_a_duplicate();
    void closed_request_lets_a_new_one_be_saved();
    void duplicates_are_found_beyond_the_listing_cap();
    void failed_save_reaches_the_caller();
};

namespace {

RemovalRequestDraft draft(const QString &email, const QString &url)
{
    return {url,
            email,
            QStringLiteral("annuaire.example"),
            QStringLiteral("Nom : Camille"),
            QStringLiteral("Demande de suppression de données personnelles"),
            QStringLiteral("Bonjour,\n…")};
}

const QString URL = QStringLiteral("https://annuaire.example/fiche?id=42");
const QString EMAIL = QStringLiteral("dpo@annuaire.example");

} // namespace

void TestRemovalTracker::save_returns_the_new_number()
{
    QTemporaryDir dir;
    DatabaseManager db(dir.filePath(QStringLiteral("data/db.sqlite3")));
    RemovalTracker tracker(db);
    const SavedRequest first = tracker.save(draft(EMAIL, URL));
    const SavedRequest second = tracker.save(draft(EMAIL, URL + QStringLiteral("&p=2")));
    QVERIFY(first.created && second.created);
    QCOMPARE(first.id, 1);
    QCOMPARE(second.id, 2);
    const QList<RemovalRequestRow> rows = tracker.all_requests();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.last().status, QStringLiteral("préparée"));
    QCOMPARE(rows.last().site_name, QStringLiteral("annuaire.example"));
}

void TestRemovalTracker::open_request_is_kept_instead_of_a_duplicate()
{
    QTemporaryDir dir;
    DatabaseManager db(dir.filePath(QStringLiteral("db.sqlite3")));
    RemovalTracker tracker(db);
    tracker.save(draft(EMAIL, URL));
    db.update_removal_status(1, QStringLiteral("envoyée"));

    const SavedRequest again = tracker.save(draft(QStringLiteral("DPO@annuaire.example"), URL));
    QVERIFY(!again.created);
    QCOMPARE(again.id, 1);
    QCOMPARE(tracker.all_requests().size(), 1);
}

void TestRemovalTracker::closed_request_lets_a_new_one_be_saved()
{
    QTemporaryDir dir;
    DatabaseManager db(dir.filePath(QStringLiteral("db.sqlite3")));
    RemovalTracker tracker(db);
    tracker.save(draft(EMAIL, URL));
    db.update_removal_status(1, QStringLiteral("refusée"));
    const SavedRequest again = tracker.save(draft(EMAIL, URL));
    QVERIFY(again.created);
    QCOMPARE(again.id, 2);
}

void TestRemovalTracker::duplicates_are_found_beyond_the_listing_cap()
{
    QTemporaryDir dir;
    DatabaseManager db(dir.filePath(QStringLiteral("db.sqlite3")));
    RemovalTracker tracker(db);
    tracker.save(draft(EMAIL, URL));
    for (int n = 0; n < 500; ++n)
        tracker.save(draft(EMAIL, URL + QStringLiteral("&n=%1").arg(n)));

    const SavedRequest oldest = tracker.save(draft(EMAIL, URL));
    QVERIFY(!oldest.created);
    QCOMPARE(oldest.id, 1);
    QCOMPARE(tracker.all_requests().size(), 501);
}

void TestRemovalTracker::failed_save_reaches_the_caller()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite3"));
    DatabaseManager db(path);
    RemovalTracker tracker(db);
    tracker.save(draft(EMAIL, URL));
    {
        ReadOnlyFile read_only(path);
        FilePermissionsEnforced enforced;
        if (!FilePermissionsEnforced::write_refused(path))
            QSKIP("file permissions cannot be enforced for this user");
        QVERIFY_THROWS_EXCEPTION(SqliteError, tracker.save(draft(EMAIL, URL + u'2')));
    }
    QCOMPARE(tracker.all_requests().size(), 1);
}

QTEST_APPLESS_MAIN(TestRemovalTracker)
#include "test_removal_tracker.moc"
