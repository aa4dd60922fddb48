// The verification of a removal request's page from the tracking tab, against a loopback
// server: what each outcome does to the request, its notes, its evidence and the status bar,
// the button's enabled states, and, through the window, the same client and the late
// reminder that counts the pages still showing the identifier.

#include "config.h"
#include "exposure/evidence_store.h"
#include "privacy/tracking_summary.h"
#include "support/http_fixture.h"
#include "support/raw_sqlite.h"
#include "support/temp_workdir.h"
#include "support/window_fixture.h"
#include "ui/tabs/tracking_tab.h"
#include "web/curl_http_client.h"

#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// Host and path match the route the tests register on the loopback server; a different path here
// would miss the canned answer.
const QString URL = QStringLiteral("https://annuaire.fr/fiche/42");
// Spaced national writing. The stored evidence uses dots and one page uses +33, so a match has to
// look past the way the number is written.
const QString PHONE = QStringLiteral("06 12 34 56 78");
// A past time that a fresh check cannot produce, so a changed value proves that last_checked was
// rewritten.
const QString OLD_CHECK = QStringLiteral("2026-01-01T08:00:00");
// The rows without evidence depend on this name: "DUPONT Jean" on a page must match although order
// and case differ.
const UserIdentity JEAN {QStringLiteral("Jean"), QStringLiteral("Dupont"),
                         QStringLiteral("jean.dupont@exemple.fr"), QString()};

// The title is the same for all bodies and holds neither the phone nor the name, so the body alone
// decides the outcome.
QByteArray page(const QByteArray &body)
{
    return "<html><head><title>Fiche</title></head><body>" + body + "</body></html>";
}

// Writes dates as the messages do: 2026-03-05 becomes 05/03/2026.
QString french(const QDate &date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// A tracking tab over a fresh database, whose pages are read from `port` on loopback.
struct Fixture
{
    // The two lambdas capture this and read today and append to messages when the tab calls them,
    // so the fixture has to stay at the same address while the tab lives.
    explicit Fixture(quint16 port)
        : tab(
            db, identity, exporter, [this] { return today; },
            [this](const QString &message) { messages.append(message); },
            {CurlHttpClient::loopback(port), {{"User-Agent", "Ombrelis-Test/1"}}, 5})
    {
    }

    // Declared first: members are built in this order, so it exists before the relative data/
    // paths below are opened, and it is destroyed after their users.
    TempWorkdir workdir;
    DatabaseManager db {QStringLiteral("data/ombrelis_pro.sqlite3")};
    IdentityStore identity {QStringLiteral("data/identity.ini")};
    TextExporter exporter {QStringLiteral("data/exports")};
    QDate today = QDate::currentDate();
    // Stands in for the status bar. Its size also tells the tests that an asynchronous read has
    // ended.
    QStringList messages;
    // Declared last because its constructor receives the members above; it is also destroyed
    // before them.
    TrackingTab tab;

    // Finds the button by object name. The result is null if no such button exists, and callers
    // use it unchecked.
    QPushButton *verify() const
    {
        return tab.findChild<QPushButton *>(QStringLiteral("verify_removal"));
    }
    // A request sent today, selected.
    qint64 save_sent(const QString &url = URL)
    {
        // The recipient, host and phone stay the same whatever the URL, so passing an empty one
        // isolates the case of a request without a page.
        const qint64 id
            = RemovalTracker(db)
                  .save({url, QStringLiteral("dpo@annuaire.fr"), QStringLiteral("annuaire.fr"),
                         PHONE, QStringLiteral("Demande"), QStringLiteral("Bonjour")})
                  .id;
        // The status is written behind the tab's back, so the table needs a refresh before the new
        // row can be found and selected.
        db.update_removal_status(id, QStringLiteral("envoyée"));
        tab.refresh();
        select(id);
        return id;
    }
    // Looks the row up by id rather than by position, so callers need not know the table's sort
    // order. An id that is not listed leaves the selection as it was.
    void select(qint64 id)
    {
        QTableWidget *table = tab.table();
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->item(r, TrackingTab::ID)->text().toLongLong() == id)
                table->selectRow(r);
        }
    }
    // The phone's evidence on the page, last checked long ago.
    void store_evidence()
    {
        // The text found on the page is dotted while the identifier is PHONE, so the two writings
        // are stored side by side.
        EvidenceStore(db).record_found({PHONE, URL, QStringLiteral("annuaire.fr"),
                                        QStringLiteral("phone"), QStringLiteral("06.12.34.56.78"),
                                        QStringLiteral("Tél. 06.12.34.56.78"),
                                        QStringLiteral("Fiche")});
        // Overwrites the time set by record_found. The update has no WHERE clause and touches each
        // evidence row, which suits a fixture holding one.
        raw_sqlite::execute(QStringLiteral("data/ombrelis_pro.sqlite3"),
                            QStringLiteral("UPDATE exposure_evidence SET last_checked = ?"),
                            {OLD_CHECK});
    }
    // Gives status then last_checked, or an empty list without evidence. The query has no
    // ordering, so the result is meaningful for a single row.
    QStringList evidence() const
    {
        const QList<QStringList> rows = raw_sqlite::rows(
            QStringLiteral("data/ombrelis_pro.sqlite3"),
            QStringLiteral("SELECT status, last_checked FROM exposure_evidence"));
        return rows.isEmpty() ? QStringList() : rows.first();
    }
    // Reads the database again rather than the table, so a test can compare the two. At least one
    // request must exist, since first() requires a non-empty list.
    RemovalRequestRow request() { return RemovalTracker(db).all_requests().first(); }
};

} // namespace

// Each test builds its own server or window. Those on the tab go through Fixture; the window test
// and the reminders go through WindowFixture and share its database at DB_PATH with a second
// handle.
class TestTrackingVerification : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with outcomes() by the _data suffix and runs that test once per row.
    void outcomes_data();
    void outcomes();
    void nothing_to_look_for_sends_nothing();
    void button_follows_the_selection_and_the_read();
    void window_reads_through_its_client();
    void late_reminder_counts_the_pages_still_showing_it();
    void late_reminder_counts_a_page_unverifiable_since_seen();
};

void TestTrackingVerification::outcomes_data()
{
    // The names and types declared here must match the QFETCH calls in outcomes(), and each row
    // must stream its values in this order.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("with_evidence");
    QTest::addColumn<QString>("request_status");
    // This column and "checked" are compared only when with_evidence is true; in the other rows
    // they are placeholders.
    QTest::addColumn<QString>("evidence_status");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("message");

    const QString day = french(QDate::currentDate());
    const QString removed
        = "✅ Vérifié le " + day + " : votre identifiant n'apparaît plus sur " + URL + ".";
    const QString gone = "✅ Vérifié le " + day + " : la page " + URL + " n'existe plus.";
    const QString still
        = "⚠ Vérifié le " + day + " : votre identifiant apparaît toujours sur " + URL + ".";
    // Each row fills %1 with its reason, so the 429 row ends in "trop de requêtes (HTTP 429)."
    const QString impossible = "⚠ Vérification impossible pour " + URL + " : %1.";
    // Served with status 200 and without the phone, it resembles a cleaned page, yet it must not
    // count as a removal.
    const QByteArray captcha = page("<form id=\"captcha-form\" action=\"/verify\"></form>");

    QTest::newRow("page without the term")
        << 200 << page("Fiche retirée à la demande.") << false << true << "supprimée"
        << "absente" << true << removed;
    QTest::newRow("404") << 404 << page("Introuvable") << false << true << "supprimée"
                         << "absente" << true << gone;
    QTest::newRow("410") << 410 << page("Supprimée") << false << true << "supprimée"
                         << "absente" << true << gone;
    // +33 replaces the leading 0: both writings share 6 12 34 56 78, so the phone is still present
    // and the request stays "envoyée".
    QTest::newRow("still there in another writing")
        << 200 << page("Appelez le +33 6 12 34 56 78") << false << true << "envoyée"
        << "présente" << true << still;
    // Without evidence, the saved identity supplies what to look for.
    QTest::newRow("identity's name still there, no evidence")
        << 200 << page("Contact : DUPONT Jean") << false << false << "envoyée" << QString() << false
        << still;
    QTest::newRow("identity's name gone, no evidence")
        << 200 << page("Contact : Marie Durand") << false << false << "supprimée" << QString()
        << false << removed;
    // A failed verification leaves the request "envoyée" but still marks the evidence
    // "injoignable" and moves its last check.
    QTest::newRow("429") << 429 << page("Too many") << false << true << "envoyée"
                         << "injoignable" << true
                         << impossible.arg(QStringLiteral("trop de requêtes (HTTP 429)"));
    QTest::newRow("CAPTCHA") << 200 << captcha << false << true << "envoyée"
                             << "injoignable" << true
                             << impossible.arg(QStringLiteral("vérification anti-robot (CAPTCHA)"));
    // The status and empty body are never served, because the server is destroyed before the
    // click; the reason comes from the client's failure.
    QTest::newRow("transport failure")
        << 200 << QByteArray() << true << true << "envoyée"
        << "injoignable" << true << impossible.arg(describe(HttpFailure::ConnectionFailed));
}

void TestTrackingVerification::outcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, refused);
    QFETCH(bool, with_evidence);
    QFETCH(QString, request_status);
    QFETCH(QString, evidence_status);
    QFETCH(bool, checked);
    QFETCH(QString, message);

    // Held by pointer so that a row can destroy it and leave the port without a listener.
    auto server = std::make_unique<HttpFixture>();
    server->route("annuaire.fr", "/fiche/42", CannedResponse::html(body, status));
    // Read before the reset, since the fixture needs the port even when the server is gone.
    const quint16 port = server->port();
    if (refused)
        server.reset();
    Fixture f(port);
    f.identity.save(JEAN);
    if (with_evidence)
        f.store_evidence();
    const qint64 id = f.save_sent();
    // An earlier note, to prove that the verification appends a line instead of replacing the
    // text.
    f.db.update_removal_notes(id, QStringLiteral("Appel au standard"));
    f.tab.refresh();

    f.verify()->click();
    // The read ends later, in the event loop; this macro keeps the loop running until the message
    // arrives or ten seconds pass.
    QTRY_COMPARE_WITH_TIMEOUT(f.messages.size(), 1, 10000);

    QCOMPARE(f.messages.first(), message);
    const RemovalRequestRow request = f.request();
    QCOMPARE(request.status, request_status);
    QCOMPARE(request.notes, "Appel au standard\n" + french(QDate::currentDate()) + " : " + message);
    // No refresh is called after the click, so these cells show that the tab updates its own
    // table.
    QCOMPARE(f.tab.table()->item(0, TrackingTab::STATUS)->text(), request_status);
    QCOMPARE(f.tab.table()->item(0, TrackingTab::NOTES)->text(), request.notes);
    if (with_evidence) {
        const QStringList evidence = f.evidence();
        QCOMPARE(evidence.at(0), evidence_status);
        QCOMPARE(evidence.at(1) != OLD_CHECK, checked);
    }
    // A page that seems gone or removed is read a second time, as a browser would.
    if (server)
        QCOMPARE(server->requests().size(), request_status == "supprimée" ? 2 : 1);
}

// Neither identity nor evidence is saved. The request does carry PHONE, but that alone does not
// give the verification a term to search.
void TestTrackingVerification::nothing_to_look_for_sends_nothing()
{
    HttpFixture server;
    Fixture f(server.port());
    f.save_sent();

    f.verify()->click();

    // Compared straight after the click, without waiting: the refusal is immediate.
    QCOMPARE(f.messages,
             QStringList {"⚠ Vérification impossible pour " + URL
                          + " : aucun identifiant à rechercher (renseignez « 👤 Mon identité »)."});
    // Leaves time for a stray request to reach the server; without it the next check could pass
    // too early.
    QTest::qWait(200);
    QVERIFY(server.requests().isEmpty());
    QCOMPARE(f.request().notes, QString());
    QVERIFY(f.verify()->isEnabled());
}

void TestTrackingVerification::button_follows_the_selection_and_the_read()
{
    HttpFixture server;
    CannedResponse slow = CannedResponse::html(page("Fiche retirée."));
    // Keeps the read in progress while the selection changes below.
    slow.delay = std::chrono::milliseconds(500);
    server.route("annuaire.fr", "/fiche/42", slow);
    Fixture f(server.port());
    f.identity.save(JEAN);
    QVERIFY(!f.verify()->isEnabled());

    const qint64 without_url = f.save_sent(QString());
    QVERIFY(!f.verify()->isEnabled());
    const qint64 with_url = f.save_sent();
    QVERIFY(f.verify()->isEnabled());

    f.verify()->click();
    QVERIFY(!f.verify()->isEnabled());
    // Disabled here for want of a URL, not because of the running read.
    f.select(without_url);
    QVERIFY(!f.verify()->isEnabled());
    // Another request can be verified while the first is being read, so the block applies per
    // request. Saving it also refreshes the table.
    f.save_sent(QStringLiteral("https://forum.fr/fil"));
    QVERIFY(f.verify()->isEnabled());
    // Back on the request being read: the block survived both the refresh and the changes of
    // selection.
    f.select(with_url);
    QVERIFY(!f.verify()->isEnabled());

    QTRY_COMPARE_WITH_TIMEOUT(f.messages.size(), 1, 10000);
    QVERIFY(f.verify()->isEnabled());
    f.tab.table()->clearSelection();
    QVERIFY(!f.verify()->isEnabled());
}

void TestTrackingVerification::window_reads_through_its_client()
{
    HttpFixture server;
    server.route("annuaire.fr", "/fiche/42", CannedResponse::html("Gone", 410));
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    // A second handle on the window's database, hence the explicit tab refresh before selecting a
    // row.
    DatabaseManager db(DB_PATH);
    db.save_removal_request(URL, QStringLiteral("dpo@annuaire.fr"), QString(), PHONE, QString(),
                            QStringLiteral("Bonjour"));
    // No identity is saved in this test, so this evidence provides the term to look for.
    EvidenceStore(db).record_found({PHONE, URL, QStringLiteral("annuaire.fr"),
                                    QStringLiteral("phone"), PHONE, PHONE, QString()});
    auto *tab = window.findChild<TrackingTab *>();
    QVERIFY(tab);
    tab->refresh();
    tab->table()->selectRow(0);

    widget<QPushButton>(window, "verify_removal")->click();

    const QString gone
        = "✅ Vérifié le " + french(QDate::currentDate()) + " : la page " + URL + " n'existe plus.";
    QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), gone, 10000);
    // The program's read, then the browser-like one that confirms the page is gone.
    QCOMPARE(server.requests().size(), 2);
    QVERIFY(server.requests().first().header("User-Agent").startsWith("Ombrelis-Pro/"));
    QVERIFY(server.requests().last().header("User-Agent").startsWith("Mozilla/5.0"));
    QCOMPARE(tab->table()->item(0, TrackingTab::STATUS)->text(), QStringLiteral("supprimée"));
}

void TestTrackingVerification::late_reminder_counts_the_pages_still_showing_it()
{
    // Built first so that the database exists; its own window started before the late requests
    // were stored.
    WindowFixture fixture;
    {
        DatabaseManager db(DB_PATH);
        for (const QString &url :
             {QStringLiteral("https://a.fr/1"), QStringLiteral("https://b.fr/2"),
              QStringLiteral("https://c.fr/3")})
            db.save_removal_request(url, QStringLiteral("dpo@exemple.fr"), QString(), QString(),
                                    QString(), QStringLiteral("lettre"));
        // Applies to the three requests and uses a date old enough to be past the deadline
        // whenever the test runs.
        raw_sqlite::execute(DB_PATH,
                            QStringLiteral("UPDATE removal_requests SET status = "
                                           "'envoyée', sent_at = '2020-01-31T08:00:00'"));
        EvidenceStore evidence(db);
        for (const QString &url :
             {QStringLiteral("https://a.fr/1"), QStringLiteral("https://b.fr/2")})
            evidence.record_found({PHONE, url, QStringLiteral("a.fr"), QStringLiteral("phone"),
                                   PHONE, PHONE, QString()});
        // Leaves one page still showing the phone: a.fr keeps its evidence, b.fr is now absent and
        // c.fr never had any.
        evidence.mark_url_absent(QStringLiteral("https://b.fr/2"));
    }

    // The reminder is read from a window opened after the data is in place. The block above has
    // already closed its database handle.
    MainWindow second(&fixture.audio, OfflineHttpClient::make());

    QCOMPARE(second.statusBar()->currentMessage(), TrackingSummary::late_reminder(3, 1));
    // Checks the wording literally, since the line above compares the message with the output of
    // the function that writes it.
    QVERIFY(second.statusBar()->currentMessage().contains(
        QStringLiteral("(votre identifiant apparaît toujours sur 1 de leurs pages)")));
}

void TestTrackingVerification::late_reminder_counts_a_page_unverifiable_since_seen()
{
    WindowFixture fixture;
    {
        DatabaseManager db(DB_PATH);
        EvidenceStore evidence(db);
        for (const QString &url :
             {QStringLiteral("https://a.fr/1"), QStringLiteral("https://b.fr/2")}) {
            db.save_removal_request(url, QStringLiteral("dpo@exemple.fr"), QString(), QString(),
                                    QString(), QStringLiteral("lettre"));
            evidence.record_found({PHONE, url, QStringLiteral("a.fr"), QStringLiteral("phone"),
                                   PHONE, PHONE, QString()});
        }
        raw_sqlite::execute(DB_PATH,
                            QStringLiteral("UPDATE removal_requests SET status = "
                                           "'envoyée', sent_at = '2020-01-31T08:00:00'"));
        // Gives b.fr its own sighting date, so the 05/03/2026 in the message can only come from
        // that row.
        raw_sqlite::execute(DB_PATH,
                            QStringLiteral("UPDATE exposure_evidence SET last_seen = "
                                           "'2026-03-05T10:00:00' WHERE url = 'https://b.fr/2'"));
        // Unlike an absent page, an unreachable one stays in the count: two pages, one of them
        // reported as unverifiable since its last sighting.
        evidence.mark_unreachable(PHONE, QStringLiteral("https://b.fr/2"));
    }

    MainWindow second(&fixture.audio, OfflineHttpClient::make());

    QCOMPARE(second.statusBar()->currentMessage(),
             QStringLiteral("⏰ 2 demande(s) RGPD sans réponse après le délai d'un mois (votre "
                            "identifiant apparaît toujours sur 2 de leurs pages, dont 1 vue le "
                            "05/03/2026, non vérifiable depuis) : voir l'onglet Suivi."));
}

// Supplies main() with the application object that widgets need. The moc file is included because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTrackingVerification)
#include "test_tracking_verification.moc"
