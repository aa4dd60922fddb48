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
                                 << Update::TouchChecked << "0612345678";
    QTest::newRow("unreadable") << 429 << page("<p>autre</p>") << false << Update::MarkUnreachable << "";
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

QTEST_GUILESS_MAIN(TestRemovalVerification)
#include "test_removal_verification.moc"
