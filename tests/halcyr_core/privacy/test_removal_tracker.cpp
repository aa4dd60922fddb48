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
    void reappearance_is_noted_once_per_removal();
    void page_shown_again_to_a_verification_data();
    void page_shown_again_to_a_verification();
    void deadlines_passed_between_data();
    void deadlines_passed_between();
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

namespace {

QString reappeared_note(const QString &url, const QString &day, qint64 id, const QString &marked)
{
    return QStringLiteral("⚠ Votre identifiant est réapparu sur %1 le %2 (demande n° %3 marquée "
                          "supprimée le %4).")
        .arg(url, day, QString::number(id), marked);
}

} // namespace

// Requests 1 and 3 removed, of the URL and of another; request 2 of the URL still sent.
void TestRemovalTracker::reappearance_is_noted_once_per_removal()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite3"));
    DatabaseManager db(path);
    RemovalTracker tracker(db);
    tracker.save(draft(EMAIL, URL));
    tracker.save(draft(QStringLiteral("contact@annuaire.example"), URL));
    tracker.save(draft(EMAIL, URL + QStringLiteral("&p=2")));
    db.update_removal_status(1, QStringLiteral("supprimée"));
    db.update_removal_status(2, QStringLiteral("envoyée"));
    db.update_removal_status(3, QStringLiteral("supprimée"));
    db.update_removal_notes(1, QStringLiteral("Confirmée par courriel."));
    raw_sqlite::execute(path, "UPDATE removal_requests SET resolved_at = '2026-02-10T09:00:00'");
    const auto notes = [&tracker](qint64 id) {
        for (const RemovalRequestRow &row : tracker.all_requests()) {
            if (row.id == id)
                return row.notes;
        }
        return QStringLiteral("<no such request>");
    };
    const QString first = reappeared_note(URL, "07/03/2026", 1, "10/02/2026");

    QCOMPARE(tracker.note_reappearance(QStringLiteral(" ") + URL, QDate(2026, 3, 7)),
             QList<qint64> {1});
    QCOMPARE(notes(1), QStringLiteral("Confirmée par courriel.\n") + first);
    QCOMPARE(notes(2), QString());
    QCOMPARE(notes(3), QString());

    // Seen again before any new removal: the same return.
    QVERIFY(tracker.note_reappearance(URL, QDate(2026, 3, 14)).isEmpty());
    QCOMPARE(notes(1), QStringLiteral("Confirmée par courriel.\n") + first);

    // Removed again, then back: a new return.
    raw_sqlite::execute(path,
                        "UPDATE removal_requests SET resolved_at = '2026-03-20T18:30:00'"
                        " WHERE id = 1");
    QCOMPARE(tracker.note_reappearance(URL, QDate(2026, 4, 2)), QList<qint64> {1});
    QCOMPARE(notes(1),
             QStringList({"Confirmée par courriel.", first,
                          reappeared_note(URL, "02/04/2026", 1, "20/03/2026")})
                 .join(QLatin1Char('\n')));
    QVERIFY(tracker.note_reappearance(QString(), QDate(2026, 4, 2)).isEmpty());
}

void TestRemovalTracker::page_shown_again_to_a_verification_data()
{
    QTest::addColumn<bool>("of_the_request");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("evidence_status");
    QTest::addColumn<bool>("reappeared");

    QTest::newRow("request verified, shown") << true << "<p>DUPONT Jean</p>"
                                             << "réapparue" << true;
    QTest::newRow("evidence re-read, shown") << false << "<p>DUPONT Jean</p>"
                                             << "réapparue" << true;
    QTest::newRow("request verified, still removed") << true << "<p>fiche retirée</p>"
                                                     << "absente" << false;
    QTest::newRow("evidence re-read, still removed") << false << "<p>fiche retirée</p>"
                                                     << "absente" << false;
}

// A request removed after a verification, and its page read again twice.
void TestRemovalTracker::page_shown_again_to_a_verification()
{
    QFETCH(bool, of_the_request);
    QFETCH(QString, body);
    QFETCH(QString, evidence_status);
    QFETCH(bool, reappeared);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite3"));
    DatabaseManager db(path);
    RemovalTracker tracker(db);
    EvidenceStore store(db);
    tracker.save(draft(EMAIL, URL));
    db.update_removal_status(1, QStringLiteral("envoyée"));
    store.record_found(evidence(URL));
    const QList<TermForms> forms = RemovalVerification::forms_for(store.of_url(URL), {});
    const RemovalVerification removed = RemovalVerification::of_response(
        URL, {200, "<p>fiche retirée</p>", {}, {}}, forms, QDate(2026, 2, 10));
    QVERIFY(tracker.record_verification(1, removed).isEmpty());
    const QString marked = tracker.all_requests().value(0).resolved_at;

    QStringList notes {removed.note()};
    for (const QDate &day : {QDate(2026, 3, 7), QDate(2026, 3, 14)}) {
        const RemovalVerification again
            = RemovalVerification::of_response(URL, {200, body, {}, {}}, forms, day);
        const QList<qint64> noted
            = of_the_request ? tracker.record_verification(1, again) : tracker.record_reread(again);
        // Only the first sighting of the return is noted.
        const bool first_sighting = reappeared && day == QDate(2026, 3, 7);
        QCOMPARE(noted, first_sighting ? QList<qint64> {1} : QList<qint64> {});
        if (of_the_request)
            notes << again.note();
        if (first_sighting)
            notes << reappeared_note(
                URL, day.toString("dd/MM/yyyy"), 1,
                QDate::fromString(marked.left(10), Qt::ISODate).toString("dd/MM/yyyy"));
    }
    const RemovalRequestRow row = tracker.all_requests().value(0);
    QCOMPARE(row.status, QStringLiteral("supprimée"));
    QCOMPARE(row.notes, notes.join(QLatin1Char('\n')));
    QCOMPARE(store.of_url(URL).value(0).status, evidence_status);
}

void TestRemovalTracker::deadlines_passed_between_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("sent_at");
    QTest::addColumn<QDate>("since");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QList<qint64>>("passed");

    // Sent on 10/01, the deadline is 10/02: late from 11/02.
    const QString sent = QStringLiteral("2026-01-10T09:00:00");
    QTest::newRow("late before since")
        << "envoyée" << sent << QDate(2026, 2, 11) << QDate(2026, 3, 1) << QList<qint64> {};
    QTest::newRow("deadline on since, late after it")
        << "envoyée" << sent << QDate(2026, 2, 10) << QDate(2026, 3, 1) << QList<qint64> {2};
    QTest::newRow("late on today")
        << "envoyée" << sent << QDate(2026, 2, 1) << QDate(2026, 2, 11) << QList<qint64> {2};
    QTest::newRow("deadline on today, not late yet")
        << "envoyée" << sent << QDate(2026, 2, 1) << QDate(2026, 2, 10) << QList<qint64> {};
    QTest::newRow("followed up") << "relancée" << sent << QDate(2026, 2, 1) << QDate(2026, 3, 1)
                                 << QList<qint64> {2};
    QTest::newRow("removed") << "supprimée" << sent << QDate(2026, 2, 1) << QDate(2026, 3, 1)
                             << QList<qint64> {};
    QTest::newRow("refused") << "refusée" << sent << QDate(2026, 2, 1) << QDate(2026, 3, 1)
                             << QList<qint64> {};
    QTest::newRow("never sent") << "préparée" << QString() << QDate(2026, 2, 1) << QDate(2026, 3, 1)
                                << QList<qint64> {};
    QTest::newRow("no watch before: every late request")
        << "envoyée" << sent << QDate() << QDate(2026, 3, 1) << QList<qint64> {2, 1};
    QTest::newRow("month end: sent 31/01, late from 01/03")
        << "envoyée"
        << "2026-01-31T23:59:59" << QDate(2026, 2, 28) << QDate(2026, 3, 1) << QList<qint64> {2};
}

// The request of the row beside one late long before `since` and one sent on `today`.
void TestRemovalTracker::deadlines_passed_between()
{
    QFETCH(QString, status);
    QFETCH(QString, sent_at);
    QFETCH(QDate, since);
    QFETCH(QDate, today);
    QFETCH(QList<qint64>, passed);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("db.sqlite3"));
    DatabaseManager db(path);
    RemovalTracker tracker(db);
    for (const char *page : {"&old", "&row", "&new"})
        tracker.save(draft(EMAIL, URL + QLatin1String(page)));
    db.update_removal_status(1, QStringLiteral("envoyée"));
    db.update_removal_status(2, status);
    db.update_removal_status(3, QStringLiteral("envoyée"));
    const QString today_stamp = today.toString(Qt::ISODate) + QStringLiteral("T08:00:00");
    raw_sqlite::execute(path,
                        "UPDATE removal_requests SET sent_at = CASE id WHEN 1 THEN"
                        " '2025-06-01T08:00:00' WHEN 2 THEN NULLIF(?1, '') ELSE ?2 END",
                        {sent_at, today_stamp});

    QCOMPARE(tracker.deadlines_passed_between(since, today), passed);
}

QTEST_APPLESS_MAIN(TestRemovalTracker)
#include "test_removal_tracker.moc"
