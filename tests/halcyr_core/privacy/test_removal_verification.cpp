#include "privacy/removal_verification.h"

#include <QtTest>

using Kind = RemovalVerification::Kind;
using Update = RemovalVerification::EvidenceUpdate;

Q_DECLARE_METATYPE(RemovalVerification::Kind)

class TestRemovalVerification : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void response_data();
    void response();
    void transport_failure_is_unreadable();
    void what_each_outcome_changes_data();
    void what_each_outcome_changes();
    void forms_of_the_evidence_or_of_the_identity();
    void page_much_shorter_than_when_found_data();
    void page_much_shorter_than_when_found();
    void browser_read_confirms_or_not_data();
    void browser_read_confirms_or_not();
};

namespace {

const QString URL = QStringLiteral("https://annuaire.fr/fiche/42");
const QDate DAY(2026, 3, 7);

QString page(const QString &body, const QString &title = QStringLiteral("Fiche"))
{
    return QStringLiteral("<html><head><title>%1</title></head><body>%2</body></html>")
        .arg(title, body);
}

QList<TermForms> phone_and_name()
{
    return {TermForms(QStringLiteral("06 12 34 56 78")), TermForms(QStringLiteral("Jean Dupont"))};
}

} // namespace

void TestRemovalVerification::response_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("retry_after");
    QTest::addColumn<QString>("final_url");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("text");

    const QString removed
        = "✅ Vérifié le 07/03/2026 : votre identifiant n'apparaît plus sur " + URL + ".";
    const QString gone = "✅ Vérifié le 07/03/2026 : la page " + URL + " n'existe plus.";
    const QString still
        = "⚠ Vérifié le 07/03/2026 : votre identifiant apparaît toujours sur " + URL + ".";
    const QString impossible = "⚠ Vérification impossible pour " + URL + " : %1.";
    const QString other = page(QStringLiteral("<p>Fiche supprimée à la demande.</p>"));

    QTest::newRow("term gone from the page")
        << 200 << other << QByteArray() << QString() << Kind::Removed << removed;
    QTest::newRow("phone still there in another writing")
        << 200 << page("<p>Tél. : 06.12.34.56.78</p>") << QByteArray() << QString()
        << Kind::StillThere << still;
    QTest::newRow("second term still there") << 200 << page("<p>DUPONT Jean</p>") << QByteArray()
                                             << QString() << Kind::StillThere << still;
    QTest::newRow("entities and tags decoded first")
        << 200 << page("<p>Jean&nbsp;<b>Dupont</b></p><p>06&#160;12 34 56 78</p>") << QByteArray()
        << QString() << Kind::StillThere << still;
    QTest::newRow("term in the title only")
        << 200 << page("<p>rien</p>", "Jean &amp; Dupont, Jean Dupont") << QByteArray() << QString()
        << Kind::StillThere << still;
    QTest::newRow("longer digit run is not the number")
        << 200 << page("<p>réf. 0612345678901</p>") << QByteArray() << QString() << Kind::Removed
        << removed;
    QTest::newRow("404") << 404 << page("<p>Jean Dupont</p>") << QByteArray() << QString()
                         << Kind::Gone << gone;
    QTest::newRow("410") << 410 << QString() << QByteArray() << QString() << Kind::Gone << gone;
    QTest::newRow("CAPTCHA") << 200 << page("<div class=\"g-recaptcha\"></div>") << QByteArray()
                             << QString() << Kind::Unreadable
                             << impossible.arg("vérification anti-robot (CAPTCHA)");
    QTest::newRow("429") << 429 << other << QByteArray() << QString() << Kind::Unreadable
                         << impossible.arg("trop de requêtes (HTTP 429)");
    QTest::newRow("503 with Retry-After")
        << 503 << other << QByteArray("120") << QString() << Kind::Unreadable
        << impossible.arg("trop de requêtes (HTTP 503)");
    QTest::newRow("403") << 403 << page("<p>Jean Dupont</p>") << QByteArray() << QString()
                         << Kind::Unreadable << impossible.arg("accès refusé (HTTP 403)");
    QTest::newRow("500") << 500 << other << QByteArray() << QString() << Kind::Unreadable
                         << impossible.arg("erreur HTTP 500");
    QTest::newRow("consent wall") << 200 << other << QByteArray()
                                  << "https://consent.annuaire.fr/?continue=x" << Kind::Unreadable
                                  << impossible.arg("mur de consentement");
    const QString article = page(
        QStringLiteral("<p>Les bénévoles de l'association animent les ateliers du samedi, la "
                       "bibliothèque partagée et les sorties du mois ; écrivez-leur depuis la "
                       "page de contact pour toute question sur le programme. Les inscriptions "
                       "aux sorties ouvrent le premier lundi du mois, dans la limite des places "
                       "disponibles.</p>"
                       "<a href=\"/\">Accueil</a><a href=\"/a\">A</a><a href=\"/b\">B</a>"));
    QTest::newRow("phone only in a tel: link")
        << 200 << page("<a href=\"tel:+33612345678\">Appeler</a>") << QByteArray() << QString()
        << Kind::StillThere << still;
    QTest::newRow("name only in an image's alt")
        << 200 << page("<img src=\"p.jpg\" alt=\"Photo de Jean Dupont\">") << QByteArray()
        << QString() << Kind::StillThere << still;
    QTest::newRow("phone with a word joiner")
        << 200 << page("<p>06 12 34\u206056 78</p>") << QByteArray() << QString()
        << Kind::StillThere << still;
    QTest::newRow("password field")
        << 200 << page("<form><input type=\"password\"></form>") << QByteArray() << QString()
        << Kind::Unreadable << impossible.arg("page de connexion");
    QTest::newRow("consent dialog and little else")
        << 200
        << page("<div role=\"dialog\"><p>Nous et nos partenaires utilisons des traceurs.</p>"
                "<button>Tout accepter</button></div><p>Chargement…</p>")
        << QByteArray() << QString() << Kind::Unreadable << impossible.arg("mur de consentement");
    QTest::newRow("cookie banner on an article")
        << 200
        << QString(article).replace("</body>",
                                    "<form action=\"/cookies\"><button>OK"
                                    "</button></form></body>")
        << QByteArray() << QString() << Kind::Removed << removed;
    QTest::newRow("redirected on the same path")
        << 200 << article << QByteArray() << "https://www.annuaire.fr/fiche/42" << Kind::Removed
        << removed;
    QTest::newRow("redirected to another path")
        << 200 << article << QByteArray() << "https://annuaire.fr/" << Kind::Unreadable
        << impossible.arg("la page redirige vers https://annuaire.fr/");
    QTest::newRow("status 203") << 203 << article << QByteArray() << QString() << Kind::Unreadable
                                << impossible.arg("réponse HTTP 203");
    QTest::newRow("few anchors and a script")
        << 200 << page("<p>Chargement de la fiche…</p><script src=\"/app.js\"></script>")
        << QByteArray() << QString() << Kind::Unreadable
        << impossible.arg("page construite par JavaScript");
    const QString error_page = impossible.arg("page d'erreur servie comme une page normale");
    QTest::newRow("title says not found")
        << 200 << page("<p>Désolé.</p>", "Not Found") << QByteArray() << QString()
        << Kind::Unreadable << error_page;
    QTest::newRow("heading says n’existe pas")
        << 200 << page("<h1>Cette fiche n’existe pas</h1><p>Retour à l'accueil.</p>")
        << QByteArray() << QString() << Kind::Unreadable << error_page;
    QTest::newRow("heading says 404") << 200 << page("<h1>Erreur 404</h1>") << QByteArray()
                                      << QString() << Kind::Unreadable << error_page;
    QTest::newRow("a longer number is no 404")
        << 200 << page("<h1>Fiche 14049</h1><p>Annonce retirée.</p>") << QByteArray() << QString()
        << Kind::Removed << removed;
    QTest::newRow("page without text")
        << 200 << "<html><body><script>load()</script>\n  </body></html>" << QByteArray()
        << QString() << Kind::Unreadable << impossible.arg("page sans texte lisible");
}

void TestRemovalVerification::response()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QByteArray, retry_after);
    QFETCH(QString, final_url);
    QFETCH(Kind, kind);
    QFETCH(QString, text);
    const RemovalVerification verification = RemovalVerification::of_response(
        URL, HttpResponse {status, body, final_url, retry_after}, phone_and_name(), DAY);
    QCOMPARE(verification.kind(), kind);
    QCOMPARE(verification.status_text(), text);
    QCOMPARE(verification.note(), QStringLiteral("07/03/2026 : ") + text);
    QCOMPARE(verification.url(), URL);
}

void TestRemovalVerification::transport_failure_is_unreadable()
{
    const RemovalVerification verification = RemovalVerification::of_failure(
        URL, HttpError("Timeout was reached", HttpFailure::TimedOut), DAY);
    QCOMPARE(verification.kind(), Kind::Unreadable);
    QCOMPARE(verification.reason(), QStringLiteral("délai d'attente dépassé"));
    QCOMPARE(verification.status_text(),
             "⚠ Vérification impossible pour " + URL + " : délai d'attente dépassé.");
}

void TestRemovalVerification::what_each_outcome_changes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("resolves");
    QTest::addColumn<Update>("update");
    QTest::addColumn<QString>("matched");

    QTest::newRow("removed") << 200 << page("<p>autre chose</p>") << true << Update::MarkAbsent
                             << "";
    QTest::newRow("gone") << 404 << QString() << true << Update::MarkAbsent << "";
    QTest::newRow("still there") << 200 << page("<p>appelez le 0612345678</p>") << false
                                 << Update::MarkShown << "0612345678";
    QTest::newRow("unreadable") << 429 << page("<p>autre</p>") << false << Update::MarkUnreachable
                                << "";
}

void TestRemovalVerification::what_each_outcome_changes()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(bool, resolves);
    QFETCH(Update, update);
    QFETCH(QString, matched);
    const RemovalVerification verification
        = RemovalVerification::of_response(URL, {status, body, {}, {}}, phone_and_name(), DAY);
    QCOMPARE(verification.resolves_request(), resolves);
    QCOMPARE(verification.evidence_update(), update);
    QCOMPARE(verification.matched_text(), matched);
}

void TestRemovalVerification::forms_of_the_evidence_or_of_the_identity()
{
    const UserIdentity identity {QStringLiteral("Jean"), QStringLiteral("Dupont"),
                                 QStringLiteral("jean@example.fr"), QString()};
    EvidenceRow phone;
    phone.query = QStringLiteral("06 12 34 56 78");
    EvidenceRow pseudo;
    pseudo.query = QStringLiteral("jdupont");
    const auto terms = [](const QList<TermForms> &forms) {
        QStringList list;
        for (const TermForms &form : forms)
            list << form.kind() + QLatin1Char(':') + form.term();
        return list;
    };
    QCOMPARE(terms(RemovalVerification::forms_for({phone, pseudo, phone}, identity)),
             (QStringList {"phone:06 12 34 56 78", "pseudo:jdupont"}));
    QCOMPARE(terms(RemovalVerification::forms_for({}, identity)),
             (QStringList {"email:jean@example.fr", "name:Jean Dupont"}));
    QCOMPARE(terms(RemovalVerification::forms_for({}, UserIdentity {})), QStringList {});
}

void TestRemovalVerification::page_much_shorter_than_when_found_data()
{
    QTest::addColumn<qsizetype>("then");
    QTest::addColumn<Kind>("kind");

    // "Fiche" and "Fiche supprimée." : 20 characters shown.
    QTest::newRow("length unknown") << qsizetype(0) << Kind::Removed;
    QTest::newRow("a fifth exactly") << qsizetype(100) << Kind::Removed;
    QTest::newRow("under a fifth") << qsizetype(101) << Kind::Unreadable;
}

void TestRemovalVerification::page_much_shorter_than_when_found()
{
    QFETCH(qsizetype, then);
    QFETCH(Kind, kind);
    const RemovalVerification verification = RemovalVerification::of_response(
        URL, {200, page("<p>Fiche supprimée.</p>"), {}, {}}, phone_and_name(), DAY, then);
    QCOMPARE(verification.kind(), kind);
    if (kind == Kind::Unreadable)
        QCOMPARE(verification.reason(), QStringLiteral("page vidée de son contenu"));
}

void TestRemovalVerification::browser_read_confirms_or_not_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("browser_status");
    QTest::addColumn<QString>("browser_body");
    QTest::addColumn<Kind>("kind");

    const QString other = page(QStringLiteral("<p>Fiche supprimée à la demande.</p>"));
    QTest::newRow("gone for both") << 404 << 410 << QString() << Kind::Gone;
    QTest::newRow("gone for the program only") << 404 << 200 << other << Kind::Unreadable;
    QTest::newRow("removed for both") << 200 << 200 << other << Kind::Removed;
    QTest::newRow("removed for the program, there for a browser")
        << 200 << 200 << page("<p>06 12 34 56 78</p>") << Kind::Unreadable;
    QTest::newRow("removed for the program, refused to a browser")
        << 200 << 403 << other << Kind::Unreadable;
}

void TestRemovalVerification::browser_read_confirms_or_not()
{
    QFETCH(int, status);
    QFETCH(int, browser_status);
    QFETCH(QString, browser_body);
    QFETCH(Kind, kind);
    const QString other = page(QStringLiteral("<p>Fiche supprimée à la demande.</p>"));
    const RemovalVerification first
        = RemovalVerification::of_response(URL, {status, other, {}, {}}, phone_and_name(), DAY);
    QVERIFY(first.resolves_request());
    const RemovalVerification verification = first.confirmed_by(RemovalVerification::of_response(
        URL, {browser_status, browser_body, {}, {}}, phone_and_name(), DAY));
    QCOMPARE(verification.kind(), kind);
    if (kind == Kind::Unreadable)
        QCOMPARE(verification.status_text(),
                 "⚠ Vérification impossible pour " + URL
                     + " : la page répond différemment à ce programme et à un navigateur.");
    else
        QCOMPARE(verification.status_text(), first.status_text());
}

QTEST_GUILESS_MAIN(TestRemovalVerification)
#include "test_removal_verification.moc"
