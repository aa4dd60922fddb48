// A watch over a loopback web across three runs: a page appears (and another one with it),
// it is then removed and the removal verified, and it comes back. Each run's counts and the
// stored statuses are checked.

#include "config.h"
#include "exposure/evidence_status.h"
#include "privacy/removal_status.h"
#include "privacy/removal_tracker.h"
#include "scan/workspace.h"
#include "support/http_fixture.h"
#include "support/raw_sqlite.h"
#include "support/temp_workdir.h"
#include "watch/watch_run.h"
#include "web/curl_http_client.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

namespace sq = raw_sqlite;

// The searched number; it also stands in SHOWING, which is how a page comes to show it.
const QString TERM = QStringLiteral("06 12 34 56 78");
const QString LISTING = QStringLiteral("https://fiche-a.fr/p/1");
const QString FORUM = QStringLiteral("https://forum-b.fr/sujet");
const QByteArray SHOWING = "<html><body><h1>Fiche</h1><p>Téléphone : 06 12 34 56 78</p>"
                           "<p>Une fiche d'annuaire comme une autre, avec assez de texte.</p>"
                           "</body></html>";

// The engine's result page, linking `pages`.
void list(HttpFixture &server, const QStringList &pages)
{
    QByteArray body = "<html><body>";
    for (const QString &page : pages)
        body += "<a href=\"" + page.toUtf8() + "\">Page</a>";
    // The test calls this again before the second and third runs and relies on the new result page
    // taking the place of the earlier one.
    server.route(QStringLiteral("www.google.com"), QStringLiteral("/search"),
                 CannedResponse::html(body + "</body></html>"));
}

void serve(HttpFixture &server)
{
    list(server, {LISTING, FORUM});
    server.route(QStringLiteral("fiche-a.fr"), QStringLiteral("/p/1"),
                 CannedResponse::html(SHOWING));
    server.route(QStringLiteral("forum-b.fr"), QStringLiteral("/sujet"),
                 CannedResponse::html(SHOWING));
}

// Reads the database file directly, not through the workspace, so writes still queued would be
// missed; watch() drains the writer before it returns.
QString status_of(const QString &url)
{
    return sq::value(DB_PATH, QStringLiteral("SELECT status FROM exposure_evidence WHERE url = ?"),
                     {url});
}

// Saves a removal request for the page, then marks it as sent. The id returned lets the test read
// that request's row later.
qint64 sent_request(Workspace &workspace, const QString &url)
{
    const SavedRequest saved
        = workspace.tracker().save({url, QStringLiteral("dpo@site.fr"), QStringLiteral("site"),
                                    TERM, QStringLiteral("Demande"), QStringLiteral("Texte")});
    workspace.db().update_removal_status(saved.id, RemovalStatus::SENT);
    return saved.id;
}

} // namespace

// One test plays three runs on a single workspace and database, because each run is judged against
// what the earlier ones stored. Between runs it changes the served pages and the workspace's date,
// then calls watch().
class TestWatchRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void a_page_appears_is_removed_and_comes_back();

private:
    WatchCounts watch(Workspace &workspace, HttpFixture &server, const QDate &since);
};

// Runs one watch to its end and returns its counts. `since` is null for the first run, then the
// day of the run before.
WatchCounts TestWatchRun::watch(Workspace &workspace, HttpFixture &server, const QDate &since)
{
    WatchRun run(workspace, CurlHttpClient::loopback(server.port()));
    // The spy is set before start(), so that the end cannot be missed.
    QSignalSpy finished(&run, &WatchRun::finished);
    run.start({TERM}, since);
    // QVERIFY cannot be used in a function that returns a value, so a watch that does not end
    // aborts the program.
    if (!finished.wait(60000))
        qFatal("the watch did not end");
    // The signal carries the counts first and the error messages second. Errors are printed but do
    // not fail the test by themselves.
    const QStringList errors = finished.first().at(1).toStringList();
    if (!errors.isEmpty())
        qWarning("%s", qUtf8Printable(errors.join(QLatin1Char('\n'))));
    // Gives the queued writes up to ten seconds to reach the database before the test reads it
    // with SQL.
    workspace.writer().drain(QDeadlineTimer(10000));
    return finished.first().first().value<WatchCounts>();
}

void TestWatchRun::a_page_appears_is_removed_and_comes_back()
{
    TempWorkdir workdir;
    HttpFixture server;
    serve(server);
    Workspace workspace(DB_PATH);
    workspace.set_outlets({[](const QString &) {}, [](const QString &) {}, [] { return false; }});
    const QDate day_one = QDate::currentDate();
    // The workspace takes its date from this function, so the test can move on by months without
    // touching the system clock.
    workspace.set_today([day_one] { return day_one; });

    // Both pages are new.
    WatchCounts counts = watch(workspace, server, {});
    QCOMPARE(counts.new_pages, 2);
    // As no count is negative, a zero sum means that all four are zero.
    QCOMPARE(counts.reappeared + counts.removals_verified + counts.still_shown
                 + counts.late_requests,
             0);
    QCOMPARE(status_of(LISTING), EvidenceStatus::PRESENT);

    // Removal requests are sent for both; the listing is then taken down, and two months
    // pass: the forum's request is late and its page still shows the number. The engine no
    // longer lists the listing: the watch reads it again itself.
    const qint64 listing_request = sent_request(workspace, LISTING);
    const qint64 forum_request = sent_request(workspace, FORUM);
    // The page now answers 404 and its text no longer has the number.
    server.route(QStringLiteral("fiche-a.fr"), QStringLiteral("/p/1"),
                 CannedResponse::html("<p>Introuvable</p>", 404));
    list(server, {FORUM});
    const QDate day_two = day_one.addMonths(2);
    workspace.set_today([day_two] { return day_two; });
    counts = watch(workspace, server, day_one);
    QCOMPARE(counts.new_pages, 0);
    QCOMPARE(counts.reappeared, 0);
    // The listing is gone, which settles its request: the request's status becomes REMOVED below.
    QCOMPARE(counts.removals_verified, 1);
    QCOMPARE(counts.still_shown, 1);
    // Only the forum's request is late; the listing's is of the same age but was verified in this
    // run.
    QCOMPARE(counts.late_requests, 1);
    QCOMPARE(status_of(LISTING), EvidenceStatus::ABSENT);
    const auto status_of_request = [](qint64 id) {
        return sq::value(DB_PATH,
                         QStringLiteral("SELECT status FROM removal_requests WHERE id = ?"),
                         {QString::number(id)});
    };
    QCOMPARE(status_of_request(listing_request), RemovalStatus::REMOVED);
    // Being late is counted but does not change the request's status.
    QCOMPARE(status_of_request(forum_request), RemovalStatus::SENT);

    // The listing comes back, and the engine lists it again.
    server.route(QStringLiteral("fiche-a.fr"), QStringLiteral("/p/1"),
                 CannedResponse::html(SHOWING));
    list(server, {LISTING, FORUM});
    const QDate day_three = day_two.addDays(1);
    workspace.set_today([day_three] { return day_three; });
    counts = watch(workspace, server, day_two);
    QCOMPARE(counts.new_pages, 0);
    // The page was known before, so it counts as reappeared and not as new.
    QCOMPARE(counts.reappeared, 1);
    QCOMPARE(counts.removals_verified, 0);
    // The forum page is counted as still shown on each run, unlike its late request.
    QCOMPARE(counts.still_shown, 1);
    // Late since the last watch already.
    QCOMPARE(counts.late_requests, 0);
    QCOMPARE(status_of(LISTING), EvidenceStatus::REAPPEARED);
    const QString notes
        = sq::value(DB_PATH, QStringLiteral("SELECT notes FROM removal_requests WHERE id = ?"),
                    {QString::number(listing_request)});
    // The two dates have different sources: the reappearance bears the workspace's date,
    // day_three, while the removal bears the real current date, although it was found on the
    // simulated day_two. The first arg() fills %1 and %2 together.
    QVERIFY2(notes.contains(QStringLiteral("⚠ Votre identifiant est réapparu sur %1 le %2 "
                                           "(demande n° %3 marquée supprimée le %4).")
                                .arg(LISTING, day_three.toString(QStringLiteral("dd/MM/yyyy")))
                                .arg(listing_request)
                                .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))),
             qPrintable(notes));
    // The warning must stand in the notes only once.
    QCOMPARE(notes.count(QStringLiteral("réapparu")), 1);
}

QTEST_MAIN(TestWatchRun)
#include "test_watch_run.moc"
