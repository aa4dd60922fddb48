// RFC 3161 timestamps of archived records against a loopback service answered by
// `openssl ts -reply`: a good token is kept beside the archive and verifies with
// `openssl ts -verify`; a token for another digest, a refusal and garbage are each refused
// with their reason, and nothing is kept.

#include "archive/archived_record.h"
#include "archive/timestamp_service.h"
#include "archive/timestamp_token.h"
#include "support/timestamp_authority.h"
#include "web/curl_http_client.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString SERVICE = QStringLiteral("https://horodatage.test/tsa");

} // namespace

class TestTimestampService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void a_granted_token_is_kept_and_verifies();
    void a_reply_that_does_not_hold_is_refused_data();
    void a_reply_that_does_not_hold_is_refused();
    void an_address_without_https_sends_nothing();

private:
    ArchivedRecord record() const;

    TimestampAuthority m_tsa;
    QTemporaryDir m_dir;
    QByteArray m_payload = "<html><body>06 12 34 56 78</body></html>";
};

void TestTimestampService::initTestCase()
{
    if (!m_tsa.ready())
        QSKIP("openssl is not installed");
}

ArchivedRecord TestTimestampService::record() const
{
    ArchivedRecord out;
    out.file = m_dir.filePath(QStringLiteral("archive-2024-03.warc.gz"));
    out.offset = 0;
    out.payload_sha256 = QString::fromLatin1(
        QCryptographicHash::hash(m_payload, QCryptographicHash::Sha256).toHex());
    out.record_id = QStringLiteral("<urn:uuid:0b3c1e2a-4d5f-4a6b-8c7d-9e0f1a2b3c4d>");
    return out;
}

void TestTimestampService::a_granted_token_is_kept_and_verifies()
{
    m_tsa.answer(TimestampAuthority::Answer::Good);
    const TimestampService service(SERVICE, CurlHttpClient::loopback(m_tsa.port()));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-2);

    const QDateTime time = service.stamp(record());

    QVERIFY2(time >= before && time <= QDateTime::currentDateTimeUtc().addSecs(2),
             qPrintable(time.toString(Qt::ISODate)));
    QCOMPARE(time.timeSpec(), Qt::UTC);
    const QString token = TimestampService::token_path(record());
    QCOMPARE(token, m_dir.filePath(QStringLiteral("0b3c1e2a-4d5f-4a6b-8c7d-9e0f1a2b3c4d.tsr")));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
        | QFileDevice::ExeOther;
    QCOMPARE(QFileInfo(token).permissions() & others, QFileDevice::Permissions());
    // The command the dossier gives checks the kept token.
    QProcess verify;
    verify.start(QStringLiteral("openssl"),
                 {QStringLiteral("ts"), QStringLiteral("-verify"), QStringLiteral("-digest"),
                  record().payload_sha256, QStringLiteral("-in"), token, QStringLiteral("-CAfile"),
                  m_tsa.certificate()});
    QVERIFY(verify.waitForFinished(30000));
    QVERIFY2(verify.readAllStandardOutput().contains("Verification: OK"),
             verify.readAllStandardError().constData());
}

void TestTimestampService::a_reply_that_does_not_hold_is_refused_data()
{
    QTest::addColumn<TimestampAuthority::Answer>("answer");
    QTest::addColumn<QString>("reason");
    QTest::newRow("another digest")
        << TimestampAuthority::Answer::OtherDigest << "message imprint mismatch";
    QTest::newRow("refusal") << TimestampAuthority::Answer::Refusal
                             << "refus du service (politique inconnue)";
    QTest::newRow("garbage") << TimestampAuthority::Answer::Garbage << "réponse illisible";
}

void TestTimestampService::a_reply_that_does_not_hold_is_refused()
{
    QFETCH(TimestampAuthority::Answer, answer);
    QFETCH(QString, reason);
    QFile::remove(TimestampService::token_path(record()));
    m_tsa.answer(answer);
    const TimestampService service(SERVICE, CurlHttpClient::loopback(m_tsa.port()));

    QString error;
    try {
        service.stamp(record());
    } catch (const TimestampError &refused) {
        error = QString::fromUtf8(refused.what());
    }

    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(!QFileInfo::exists(TimestampService::token_path(record())));
}

void TestTimestampService::an_address_without_https_sends_nothing()
{
    const int before = m_tsa.requests();
    const TimestampService service(QStringLiteral("http://horodatage.test/tsa"),
                                   CurlHttpClient::loopback(m_tsa.port()));
    QVERIFY_THROWS_EXCEPTION(TimestampError, service.stamp(record()));
    QCOMPARE(m_tsa.requests(), before);
}

QTEST_MAIN(TestTimestampService)
#include "test_timestamp_service.moc"
