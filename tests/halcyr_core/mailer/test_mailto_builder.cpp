#include "mailer/mailto_builder.h"

#include <QDesktopServices>
#include <QUrl>
#include <QtTest>

// Stands in for the desktop's mail client: records every mailto URL handed over.
class MailtoCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

class TestMailtoBuilder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void encode_data();
    void encode();
    void single_recipient_url();
    void group_url_skips_blank_entries();
    void group_url_decodes_back_exactly();
    void group_url_without_recipients();
    void hands_the_url_to_the_desktop();
    void long_body_is_handed_over_whole();

private:
    MailtoCatcher m_catcher;
};

namespace {

// Splits "mailto:{to}?k=v&k=v" into its decoded parts.
struct DecodedMailto
{
    QString to;
    QMap<QString, QString> fields;
};

DecodedMailto decode(const QString &url)
{
    DecodedMailto decoded;
    const QString rest = url.mid(QStringLiteral("mailto:").size());
    const qsizetype question = rest.indexOf(u'?');
    decoded.to = QUrl::fromPercentEncoding(rest.left(question).toLatin1());
    for (const QString &pair : rest.mid(question + 1).split(u'&')) {
        const qsizetype equals = pair.indexOf(u'=');
        decoded.fields.insert(pair.left(equals),
                              QUrl::fromPercentEncoding(pair.mid(equals + 1).toLatin1()));
    }
    return decoded;
}

} // namespace

void TestMailtoBuilder::initTestCase()
{
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_catcher, "open");
}

void TestMailtoBuilder::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
}

void TestMailtoBuilder::init()
{
    m_catcher.urls.clear();
}

void TestMailtoBuilder::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");

    QTest::newRow("unreserved and slash kept")
        << QStringLiteral("AZaz09_.-~/") << QStringLiteral("AZaz09_.-~/");
    QTest::newRow("address") << QStringLiteral("dpo@example.fr")
                             << QStringLiteral("dpo%40example.fr");
    QTest::newRow("reserved characters")
        << QStringLiteral(", ?&=+#%:;!*'()[]$@\"")
        << QStringLiteral("%2C%20%3F%26%3D%2B%23%25%3A%3B%21%2A%27%28%29%5B%5D%24%40%22");
    QTest::newRow("line breaks") << QStringLiteral("a\r\nb\n") << QStringLiteral("a%0D%0Ab%0A");
    QTest::newRow("subject with accent")
        << QStringLiteral("Demande de suppression de données personnelles")
        << QStringLiteral("Demande%20de%20suppression%20de%20donn%C3%A9es%20personnelles");
    QTest::newRow("emoji and brand")
        << QStringLiteral("🛡♦") << QStringLiteral("%F0%9F%9B%A1%E2%99%A6");
    QTest::newRow("NUL and DEL") << QString(QChar(0)) + QChar(0x7F) << QStringLiteral("%00%7F");
    QTest::newRow("empty") << QString() << QString();
}

void TestMailtoBuilder::encode()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(MailtoBuilder::encode(text), encoded);
}

void TestMailtoBuilder::single_recipient_url()
{
    QCOMPARE(MailtoBuilder::mailto_url(QStringLiteral("dpo@example.fr"), QStringLiteral("Objet ?"),
                                       QStringLiteral("a=1&b=2")),
             QStringLiteral("mailto:dpo%40example.fr?subject=Objet%20%3F&body=a%3D1%26b%3D2"));
}

void TestMailtoBuilder::group_url_skips_blank_entries()
{
    QCOMPARE(MailtoBuilder::group_mailto_url(
                 {QStringLiteral(" a@x.fr "), QStringLiteral("   "), QStringLiteral("b@y.fr")},
                 QStringLiteral("S"), QStringLiteral("B")),
             QStringLiteral("mailto:?bcc=a%40x.fr%2Cb%40y.fr&subject=S&body=B"));
}

void TestMailtoBuilder::group_url_decodes_back_exactly()
{
    const QStringList addresses {QStringLiteral("b@y.fr"), QStringLiteral("a+tag@x.fr"),
                                 QStringLiteral("b@y.fr"),
                                 QStringLiteral("dpo@sous-domaine.example.com")};
    const QString subject = QStringLiteral("Demande de suppression de données personnelles");
    const QString body = QStringLiteral("Bonjour,\r\n\n- Adresse email : a@b.fr & c=d?e#f%20+g\n"
                                        "🛡 Halcyr♦Créations\n---\n");

    const QString url = MailtoBuilder::group_mailto_url(addresses, subject, body);
    QVERIFY(url.startsWith(QStringLiteral("mailto:?bcc=")));
    for (const QChar c : url)
        QVERIFY2(c.unicode() > 0x20 && c.unicode() < 0x7F, qPrintable(url));

    const DecodedMailto decoded = decode(url);
    QCOMPARE(decoded.to, QString());
    QCOMPARE(
        decoded.fields.keys(),
        (QStringList {QStringLiteral("bcc"), QStringLiteral("body"), QStringLiteral("subject")}));
    QCOMPARE(decoded.fields.value(QStringLiteral("bcc")).split(u','), addresses);
    QCOMPARE(decoded.fields.value(QStringLiteral("subject")), subject);
    QCOMPARE(decoded.fields.value(QStringLiteral("body")), body);
}

void TestMailtoBuilder::group_url_without_recipients()
{
    QCOMPARE(MailtoBuilder::group_mailto_url({}, QStringLiteral("S"), QString()),
             QStringLiteral("mailto:?bcc=&subject=S&body="));
}

void TestMailtoBuilder::hands_the_url_to_the_desktop()
{
    const QString subject = QStringLiteral("Données");
    const QString body = QStringLiteral("a & b\n");
    MailtoBuilder builder;

    builder.open_mail_client(QStringLiteral("dpo@example.fr"), subject, body);
    builder.open_group_mail_client({QStringLiteral("a@x.fr"), QStringLiteral("b@y.fr")}, subject,
                                   body);

    QCOMPARE(m_catcher.urls.size(), 2);
    QCOMPARE(QString::fromLatin1(m_catcher.urls.at(0).toEncoded()),
             MailtoBuilder::mailto_url(QStringLiteral("dpo@example.fr"), subject, body));
    QCOMPARE(QString::fromLatin1(m_catcher.urls.at(1).toEncoded()),
             MailtoBuilder::group_mailto_url({QStringLiteral("a@x.fr"), QStringLiteral("b@y.fr")},
                                             subject, body));
}

void TestMailtoBuilder::long_body_is_handed_over_whole()
{
    const QString body = QStringLiteral("ligne é & ?\n").repeated(20000);
    MailtoBuilder().open_group_mail_client({QStringLiteral("a@x.fr")}, QStringLiteral("S"), body);

    QCOMPARE(m_catcher.urls.size(), 1);
    const DecodedMailto decoded = decode(QString::fromLatin1(m_catcher.urls.at(0).toEncoded()));
    QCOMPARE(decoded.fields.value(QStringLiteral("body")), body);
}

QTEST_MAIN(TestMailtoBuilder)
#include "test_mailto_builder.moc"
