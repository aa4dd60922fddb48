#include "exposure/evidence_store.h"
#include "privacy/removal_tracker.h"
#include "support/file_permissions.h"
#include "support/raw_sqlite.h"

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
    void verification_data();
    void verification();
    void notes_gather_every_verification();
    void late_requests_whose_page_still_shows_the_term();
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

namespace {

FoundEvidence evidence(const QString &url, const QString &query = QStringLiteral("Jean Dupont"))
{
    return {query,
            url,
            QStringLiteral("annuaire.example"),
            QStringLiteral("name"),
            QStringLiteral("Jean Dupont"),
            QStringLiteral("fiche de Jean Dupont"),
            QStringLiteral("Fiche")};
}

} // namespace

void TestRemovalTracker::verification_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("request_status");
    QTest::addColumn<QString>("evidence_status");
    QTest::addColumn<bool>("checked");

    QTest::newRow("removed") << 200 << "<p>fiche retirée</p>"
                             << "supprimée"
                             << "absente" << true;
    QTest::newRow("gone") << 410 << QString() << "supprimée"
                          << "absente" << true;
    QTest::newRow("still there") << 200 << "<p>DUPONT Jean</p>"
                                 << "envoyée"
                                 << "présente" << true;
    QTest::newRow("unreadable") << 403 << "<p>refusé</p>"
                                << "envoyée"
                                << "injoignable" << true;
}

// The request, the evidence of its URL under two terms, and an evidence row of another URL,
// which no verification of the request touches.
void TestRemovalTracker::verification()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, request_status);
    QFETCH(QString, evidence_status);
    QFETCH(bool, checked);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite3"));
    DatabaseManager db(path);
    RemovalTracker tracker(db);
    EvidenceStore store(db);
    tracker.save(draft(EMAIL, URL));
    db.update_removal_status(1, QStringLiteral("envoyée"));
    store.record_found(evidence(URL));
    store.record_found(evidence(URL, QStringLiteral("jdupont")));
    store.record_found(evidence(URL + u'2'));
    const QString old = QStringLiteral("2020-01-01T00:00:00");
    raw_sqlite::execute(path, "UPDATE exposure_evidence SET last_checked = ?", {old});

    const QList<TermForms> forms = RemovalVerification::forms_for(store.of_url(URL), {});
    const RemovalVerification verification
        = RemovalVerification::of_response(URL, {status, body, {}, {}}, forms, QDate(2026, 3, 7));
    tracker.record_verification(1, verification);

    const RemovalRequestRow row = tracker.all_requests().value(0);
    QCOMPARE(row.status, request_status);
    QCOMPARE(row.resolved_at.isEmpty(), request_status != QStringLiteral("supprimée"));
    QCOMPARE(row.notes, verification.note());
    QCOMPARE(raw_sqlite::column(path,
                                "SELECT status || ' ' || (last_checked > ?) FROM exposure_evidence"
                                " ORDER BY id",
                                {old}),
             (QStringList {evidence_status + (checked ? " 1" : " 0"),
                           evidence_status + (checked ? " 1" : " 0"), "présente 0"}));
}

void TestRemovalTracker::notes_gather_every_verification()
{
    QTemporaryDir dir;
    DatabaseManager db(dir.filePath(QStringLiteral("db.sqlite3")));
    RemovalTracker tracker(db);
    tracker.save(draft(EMAIL, URL));
    db.update_removal_notes(1, QStringLiteral("Envoyée par courrier."));
    const QList<TermForms> forms {TermForms(QStringLiteral("Jean Dupont"))};
    const auto unreadable = RemovalVerification::of_failure(
        URL, HttpError("refused", HttpFailure::ConnectionFailed), QDate(2026, 3, 1));
    const auto removed = RemovalVerification::of_response(URL, {200, "<p>rien</p>", {}, {}}, forms,
                                                          QDate(2026, 3, 8));
    tracker.record_verification(1, unreadable);
    tracker.record_verification(1, removed);
    tracker.record_verification(2, removed); // no such request: nothing happens
    const QList<RemovalRequestRow> rows = tracker.all_requests();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(
        rows[0].notes,
        QStringList({QStringLiteral("Envoyée par courrier."), unreadable.note(), removed.note()})
            .join(QLatin1Char('\n')));
}

void TestRemovalTracker::late_requests_whose_page_still_shows_the_term()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite3"));
    DatabaseManager db(path);
    RemovalTracker tracker(db);
    EvidenceStore store(db);
    const QStringList urls {URL + "&a", URL + "&b", URL + "&c", URL + "&d"};
    for (const QString &url : urls) {
        tracker.save(draft(EMAIL, url));
        store.record_found(evidence(url));
    }
    for (qint64 id = 1; id <= 3; ++id)
        db.update_removal_status(id, QStringLiteral("envoyée"));
    raw_sqlite::execute(path, "UPDATE removal_requests SET sent_at = '2026-01-05T10:00:00'");
    store.mark_url_absent(urls[1]); // late, page no longer shows it
    // urls[2] late and shown; urls[3] shown but only prepared, so not late.
    QCOMPARE(tracker.late_still_shown(QDate(2026, 3, 7)), 2);
    QCOMPARE(tracker.late_still_shown(QDate(2026, 1, 20)), 0);
}

QTEST_APPLESS_MAIN(TestRemovalTracker)
#include "test_removal_tracker.moc"
