#include "privacy/open_request.h"

#include <QtTest>

class TestOpenRequest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void match_data();
    void match();
    void newest_open_request_wins();
};

namespace {

const QString URL = QStringLiteral("https://annuaire.example/fiche?id=42");
const QString EMAIL = QStringLiteral("dpo@annuaire.example");

RemovalRequestRow stored(qint64 id, const QString &status, const QString &email = EMAIL,
                         const QString &url = URL)
{
    RemovalRequestRow row;
    row.id = id;
    row.status = status;
    row.contact_email = email;
    row.url = url;
    return row;
}

} // namespace

void TestOpenRequest::match_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("found");
    QTest::newRow("prepared") << "préparée" << EMAIL << URL << true;
    QTest::newRow("sent") << "envoyée" << EMAIL << URL << true;
    QTest::newRow("followed up") << "relancée" << EMAIL << URL << true;
    QTest::newRow("removed") << "supprimée" << EMAIL << URL << false;
    QTest::newRow("refused") << "refusée" << EMAIL << URL << false;
    QTest::newRow("address in capitals, spaced")
        << "envoyée" << QStringLiteral(" DPO@Annuaire.Example ") << URL << true;
    QTest::newRow("other address")
        << "envoyée" << QStringLiteral("contact@annuaire.example") << URL << false;
    QTest::newRow("no address against an address") << "envoyée" << QString() << URL << false;
    QTest::newRow("other URL") << "envoyée" << EMAIL << URL + QStringLiteral("3") << false;
    QTest::newRow("URL differing in case")
        << "envoyée" << EMAIL << QStringLiteral("https://annuaire.example/fiche?ID=42") << false;
}

void TestOpenRequest::match()
{
    QFETCH(QString, status);
    QFETCH(QString, email);
    QFETCH(QString, url);
    QFETCH(bool, found);
    const auto open = find_open_request({stored(7, status)}, email, url);
    QCOMPARE(open.has_value(), found);
    if (found)
        QCOMPARE(open->id, 7);
}

void TestOpenRequest::newest_open_request_wins()
{
    const QList<RemovalRequestRow> rows = {
        stored(9, "supprimée"),
        stored(8, "envoyée"),
        stored(5, "préparée"),
        stored(4, "envoyée", QString(), URL),
        stored(3, "relancée", EMAIL, QStringLiteral("x")),
    };
    QCOMPARE(find_open_request(rows, EMAIL, URL)->id, 8);
    QCOMPARE(find_open_request(rows, QString(), URL)->id, 4);
    QVERIFY(!find_open_request({}, EMAIL, URL));
}

QTEST_APPLESS_MAIN(TestOpenRequest)
#include "test_open_request.moc"
