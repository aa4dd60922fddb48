// Pages read again to verify a removal, on a loopback web, through the real window: each page
// of the table below is verified from the evidence tab ("🔁 Vérifier maintenant") and from the
// tracking tab ("🔎 Vérifier la suppression"), and must give its outcome on the status bar, on
// its request and on its evidence; after each verification from the tracking tab, the
// evidence tab and the dashboard's exposure line show what it wrote.

#include "config.h"
#include "contacts/html_document.h"
#include "database/database_manager.h"
#include "exposure/evidence_store.h"
#include "exposure/evidence_texts.h"
#include "privacy/removal_tracker.h"
#include "support/http_fixture.h"
#include "support/window_fixture.h"
#include "support/window_scan.h"
#include "ui/tabs/evidence_tab.h"
#include "ui/tabs/tracking_tab.h"
#include "web/curl_http_client.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>

#include <optional>

namespace {

const QString TERM = QStringLiteral("jean.dupont@exemple.fr");
const QString HOST = QStringLiteral("benevoles.fr");

// Wraps `address` in a fixed text with links, so that a page with the address and one without it
// differ by little else. The argument goes in as raw HTML, which lets the cases pass a link, an
// input field or entities.
QByteArray article(const QByteArray &address)
{
    return "<html><head><title>Annuaire des bénévoles</title></head><body>"
           "<h1>Annuaire des bénévoles</h1>"
           "<p>L'association des amis du quartier présente ses bénévoles, leurs activités et "
           "les moyens de les joindre pour toute question sur les ateliers du samedi, la "
           "bibliothèque partagée et les sorties organisées chaque mois.</p><p>"
        + address
        + "</p><ul><li><a href=\"/\">Accueil</a></li><li><a href=\"/ateliers\">Ateliers</a>"
          "</li><li><a href=\"/contact\">Contact</a></li></ul></body></html>";
}

// The page as it was when the scan found the address on it.
const QByteArray FOUND = article("Contact : jean.dupont@exemple.fr");

// Served at /connexion, where the redirect of /profil leads; the password field is what sets it
// apart from an ordinary page.
const QByteArray LOGIN_FORM
    = "<html><head><title>Connexion</title></head><body><form action=\"/login\" method=\"post\">"
      "<label>Identifiant <input name=\"user\"></label>"
      "<label>Mot de passe <input type=\"password\" name=\"pass\"></label>"
      "<button>Se connecter</button></form></body></html>";

// Removed and Gone both end as an absent evidence and a deleted request. StillThere and Impossible
// leave the request as sent, but differ in the evidence state.
enum class Outcome { Removed, Gone, StillThere, Impossible };

// One page of the fake site with the result expected from both tabs. Each path must be unique,
// since the URL built from it is how the test finds the page's rows.
struct Case
{
    const char *name;
    const char *path;
    CannedResponse answer; // to the program
    // When empty, no separate browser route is registered for the page.
    std::optional<CannedResponse> browser_answer; // to a browser-like request, when other
    Outcome outcome;
    // Compared word for word, as part of the status bar message; left empty for the other
    // outcomes.
    QString reason; // of an impossible verification
};

// Builds the same list in the same order at each call, so the routes, the stored evidence and both
// loops agree on the pages. A case added here changes the totals in the last check of the test.
QList<Case> cases()
{
    const auto html = [](const QByteArray &body, int status = 200) {
        return CannedResponse::html(body, status);
    };
    // Thirteen pages: one Removed, one Gone, four StillThere and seven Impossible. The StillThere
    // ones hide the address from a plain text search: the bytes E2 80 8B are a zero-width space in
    // UTF-8, &shy; is a soft hyphen, and %40 stands for the @ in the mailto link. The last two
    // answer a browser with the original page, so what the program alone receives must not count
    // as a removal.
    return {
        {"address taken off the page",
         "/retiree",
         html(article("Fiche retirée à la demande de la personne.")),
         {},
         Outcome::Removed,
         {}},
        {"page gone for the program and a browser",
         "/disparue",
         html("Not found", 404),
         {},
         Outcome::Gone,
         {}},
        {"302 to a login form on the same host",
         "/profil",
         CannedResponse::redirect("/connexion"),
         {},
         Outcome::Impossible,
         "page de connexion"},
        {"cookie wall posting to /consent/accept",
         "/mur",
         html("<html><head><title>Annuaire</title></head><body>"
              "<form action=\"/consent/accept\" method=\"post\"><p>Ce site utilise des cookies "
              "pour mesurer son audience.</p><button>Accepter</button><button>Refuser</button>"
              "</form></body></html>"),
         {},
         Outcome::Impossible,
         "mur de consentement"},
        {"noscript shell",
         "/appli",
         html("<html><head><title>Annuaire</title><script src=\"/app.js\"></script></head>"
              "<body><div id=\"root\"></div><noscript>Activez JavaScript pour afficher cette "
              "page.</noscript></body></html>"),
         {},
         Outcome::Impossible,
         "page construite par JavaScript"},
        {"200 page introuvable",
         "/introuvable",
         html("<html><head><title>Page introuvable</title></head><body><h1>Page introuvable</h1>"
              "<p>La page demandée a peut-être été déplacée. Retrouvez nos bénévoles depuis "
              "l'accueil, consultez les ateliers du samedi ou écrivez-nous depuis la page de "
              "contact.</p><a href=\"/\">Accueil</a><a href=\"/ateliers\">Ateliers</a>"
              "<a href=\"/contact\">Contact</a></body></html>"),
         {},
         Outcome::Impossible,
         "page d'erreur servie comme une page normale"},
        {"page emptied of its content",
         "/videe",
         html("<html><body><p>Contenu retiré.</p><a href=\"/\">Accueil</a><a href=\"/a\">A</a>"
              "<a href=\"/b\">B</a></body></html>"),
         {},
         Outcome::Impossible,
         "page vidée de son contenu"},
        {"zero-width space inside the address",
         "/zws",
         html(article("Contact : jean.dupont\xE2\x80\x8B@exemple.fr")),
         {},
         Outcome::StillThere,
         {}},
        {"soft hyphen inside the address",
         "/shy",
         html(article("Contact : jean.du&shy;pont@exem&shy;ple.fr")),
         {},
         Outcome::StillThere,
         {}},
        {"address only in a mailto: link",
         "/mailto",
         html(article("<a href=\"mailto:jean.dupont%40exemple.fr?subject=Atelier\">Écrire à "
                      "Jean</a>")),
         {},
         Outcome::StillThere,
         {}},
        {"address only in an input value",
         "/champ",
         html(article("<input type=\"email\" name=\"from\" value=\"jean.dupont@exemple.fr\">")),
         {},
         Outcome::StillThere,
         {}},
        {"404 to the program, the page to a browser", "/masquee", html("Not found", 404),
         html(FOUND), Outcome::Impossible,
         "la page répond différemment à ce programme et à un navigateur"},
        {"removed for the program, the page to a browser", "/double",
         html(article("Fiche retirée à la demande de la personne.")), html(FOUND),
         Outcome::Impossible, "la page répond différemment à ce programme et à un navigateur"},
    };
}

QString url_of(const Case &page)
{
    // This URL ties a case to its evidence row, its request row and the text of its message.
    return QStringLiteral("https://%1%2").arg(HOST, QString::fromLatin1(page.path));
}

QString message_of(const Case &page)
{
    const QString day = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString url = url_of(page);
    // No default, so a compiler can warn when an outcome is added without its message. Impossible
    // leaves the switch for the final return, whose message gives a reason and no date.
    switch (page.outcome) {
    case Outcome::Removed:
        return QStringLiteral("✅ Vérifié le %1 : votre identifiant n'apparaît plus sur %2.")
            .arg(day, url);
    case Outcome::Gone:
        return QStringLiteral("✅ Vérifié le %1 : la page %2 n'existe plus.").arg(day, url);
    case Outcome::StillThere:
        return QStringLiteral("⚠ Vérifié le %1 : votre identifiant apparaît toujours sur %2.")
            .arg(day, url);
    case Outcome::Impossible:
        break;
    }
    return QStringLiteral("⚠ Vérification impossible pour %1 : %2.").arg(url, page.reason);
}

QString evidence_state_of(const Case &page)
{
    // A page that answered 200 with a login form or a cookie wall still counts as "injoignable":
    // the state tells whether the page could be verified, not whether the server replied.
    switch (page.outcome) {
    case Outcome::Removed:
    case Outcome::Gone:
        return QStringLiteral("absente");
    case Outcome::StillThere:
        return QStringLiteral("présente");
    case Outcome::Impossible:
        break;
    }
    return QStringLiteral("injoignable");
}

// Gives the first row whose cell equals `text` exactly, or -1. Each row must have an item in that
// column, as it is read without a null check.
int row_of(const QTableWidget *table, int column, const QString &text)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, column)->text() == text)
            return row;
    }
    return -1;
}

// Every page of the table stored as the scan found it, "présente", and its request sent.
void store_found_pages(DatabaseManager &db)
{
    // The text length of the page as found is stored with each evidence, even for pages whose
    // present answer is much shorter, such as /videe.
    const qsizetype length = HtmlDocument(QString::fromUtf8(FOUND)).text_length();
    EvidenceStore evidence(db);
    for (const Case &page : cases())
        evidence.record_found({TERM, url_of(page), HOST, QStringLiteral("email"), TERM,
                               QStringLiteral("Contact : ") + TERM,
                               QStringLiteral("Annuaire des bénévoles"), length});
}

} // namespace

class TestRereadPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void each_page_gives_its_outcome_from_both_tabs();
};

// Goes through the cases twice on one window and one database, first by the evidence tab and then
// by the tracking tab. The evidence is recorded again between the two, because the first pass has
// changed its states.
void TestRereadPages::each_page_gives_its_outcome_from_both_tabs()
{
    // Declared before the window's fixture, which needs its port, and so destroyed after it.
    HttpFixture server;
    for (const Case &page : cases()) {
        server.route(HOST, QString::fromLatin1(page.path), page.answer);
        if (page.browser_answer)
            server.route_for_browsers(HOST, QString::fromLatin1(page.path), *page.browser_answer);
    }
    // Not a case of its own, only the target of a redirect, so it needs a route here.
    server.route(HOST, QStringLiteral("/connexion"), CannedResponse::html(LOGIN_FORM));
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    // The search makes the address the window's term; its scan finds nothing on this web.
    scan_to_the_end(window, TERM);
    // The scan's writes are finished before the test opens its own access to the same file.
    QVERIFY(writes_stored(window));

    DatabaseManager db(DB_PATH);
    auto *evidence_table = widget<QTableWidget>(window, "evidence_table");
    auto *dashboard_line = widget<QLabel>(window, "dashboard_evidence");
    // Reads the table anew at each call, so it sees the latest refresh. A missing row gives a text
    // that equals no state, which makes the comparison fail rather than read a null item.
    const auto evidence_state = [&](const Case &page) {
        const int row = row_of(evidence_table, 0, url_of(page));
        return row < 0 ? QStringLiteral("<absente du tableau>")
                       : evidence_table->item(row, 5)->text();
    };

    // From the evidence tab.
    store_found_pages(db);
    // The evidence was written behind the window's back, so the tab must be told to reload before
    // a row can be selected.
    window.evidence_tab().refresh();
    auto *verify_now = widget<QPushButton>(window, "evidence_verify");
    for (const Case &page : cases()) {
        evidence_table->clearSelection();
        evidence_table->selectRow(row_of(evidence_table, 0, url_of(page)));
        // Cleared so that the message awaited below can only come from this click; both passes
        // expect the same text for a given page.
        window.statusBar()->clearMessage();
        verify_now->click();
        QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), message_of(page), 10000);
        QVERIFY2(evidence_state(page) == evidence_state_of(page), page.name);
    }

    // From the tracking tab, on the same pages found again.
    store_found_pages(db);
    window.evidence_tab().refresh();
    // Requests are added only for the second pass, so the first one verifies evidence with no
    // request beside it.
    RemovalTracker tracker(db);
    for (const Case &page : cases()) {
        const qint64 id = tracker
                              .save({url_of(page), QStringLiteral("dpo@benevoles.fr"), HOST, TERM,
                                     QStringLiteral("Demande"), QStringLiteral("Bonjour")})
                              .id;
        // Puts each request in the sent state, from which only a Removed or Gone page must move
        // it.
        db.update_removal_status(id, QStringLiteral("envoyée"));
    }
    auto *tracking = window.findChild<TrackingTab *>();
    QVERIFY(tracking);
    tracking->refresh();
    auto *verify_removal = widget<QPushButton>(window, "verify_removal");
    for (const Case &page : cases()) {
        QTableWidget *requests = tracking->table();
        requests->clearSelection();
        // The column comes from the tab's own constant here, unlike the evidence table, whose
        // columns are given as numbers.
        requests->selectRow(row_of(requests, TrackingTab::URL, url_of(page)));
        window.statusBar()->clearMessage();
        verify_removal->click();
        QTRY_COMPARE_WITH_TIMEOUT(window.statusBar()->currentMessage(), message_of(page), 10000);

        // Looked up again, since the verification may have refilled the table and moved the row.
        const int request = row_of(tracking->table(), TrackingTab::URL, url_of(page));
        const bool removed = page.outcome == Outcome::Removed || page.outcome == Outcome::Gone;
        QVERIFY2(tracking->table()->item(request, TrackingTab::STATUS)->text()
                     == (removed ? QStringLiteral("supprimée") : QStringLiteral("envoyée")),
                 page.name);
        // The other tabs show what the verification wrote, without being asked.
        QVERIFY2(evidence_state(page) == evidence_state_of(page), page.name);
        // The expected line is computed from the database after each page, so a dashboard that
        // caught up only at the end would fail here. When the loop is over, 13 pages less the
        // Removed and the Gone leave 11, all on the one host, and 7 of them are the Impossible
        // ones.
        QVERIFY2(dashboard_line->text()
                     == EvidenceTexts::dashboard_line(EvidenceStore(db).present_counts(TERM)),
                 qPrintable(QString::fromLatin1(page.name) + QStringLiteral(" : ")
                            + dashboard_line->text()));
    }
    // The pages that could not be verified still count, as seen on the day of the scan.
    QCOMPARE(dashboard_line->text(),
             QStringLiteral("Exposition constatée : 11 page(s) sur 1 site(s) montrent votre "
                            "identifiant, dont 7 vue(s) le %1, non vérifiable(s) depuis.")
                 .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
}

// The main function made here runs the private slots as tests; the .moc file is included because
// the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestRereadPages)
#include "test_reread_pages.moc"
