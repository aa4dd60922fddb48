#include "archive/archive_error.h"
#include "archive/warc_export.h"
#include "archive/warc_writer.h"
#include "web/curl_http_client.h"

#include "support/file_permissions.h"
#include "support/http_fixture.h"
#include "support/warc_test_reader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const HttpHeaders AGENT {{"User-Agent", "Testeur/1.0"}};

// The headers every record of a page carries.
const QList<QByteArray> PAGE_FIELDS {"WARC-Type",         "WARC-Record-ID",      "WARC-Date",
                                     "WARC-Target-URI",   "WARC-Concurrent-To",  "WARC-IP-Address",
                                     "WARC-Block-Digest", "WARC-Payload-Digest", "Content-Type",
                                     "Content-Length"};

WireExchange exchange(const QByteArray &body, const QDateTime &date)
{
    WireExchange wire;
    wire.request_head = "GET /p HTTP/1.1\r\nHost: site.fr\r\n\r\n";
    wire.response_head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
    wire.response_body = body;
    wire.remote_address = QStringLiteral("127.0.0.7");
    wire.received = date;
    return wire;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestWarcWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase();
    void archives_pages_as_read_data();
    void archives_pages_as_read();
    void appends_without_changing_what_is_written();
    void files_the_records_by_month();
    void makes_its_folder_and_files_private();
    void marks_a_cut_body_truncated();
    void keeps_header_values_on_one_line();
    void refuses_an_exchange_without_response();
    void reports_a_full_disk_and_keeps_the_file();
    void reports_a_read_only_folder();
    void exports_the_chosen_pages();
    void refuses_to_export_what_is_not_a_record();

private:
    QTemporaryDir m_dir;
    HttpFixture m_server;
    std::shared_ptr<CurlHttpClient> m_client = CurlHttpClient::loopback(m_server.port());
};

// With OMBRELIS_WARC_OUTPUT set (scripts/test does), the archives the tests wrote are copied
// there for an outside reader.
void TestWarcWriter::cleanupTestCase()
{
    const QString output = qEnvironmentVariable("OMBRELIS_WARC_OUTPUT");
    if (output.isEmpty())
        return;
    QVERIFY(QDir().mkpath(output));
    QDirIterator files(m_dir.path(), {QStringLiteral("*.warc.gz")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (QFileInfo(file).isSymLink() || !QFileInfo(file).isReadable())
            continue;
        const QString name = QString(file).remove(0, m_dir.path().size() + 1).replace('/', '_');
        QFile::remove(QDir(output).filePath(name));
        QVERIFY(QFile::copy(file, QDir(output).filePath(name)));
    }
}

void TestWarcWriter::archives_pages_as_read_data()
{
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<int>("status");
    QTest::newRow("plain") << false << false << 200;
    QTest::newRow("chunked") << true << false << 200;
    QTest::newRow("compressed") << false << true << 200;
    QTest::newRow("gone") << false << false << 410;
}

// A page read over loopback, archived, read back: every member inflates, every record
// parses, the pair is linked both ways and its digests are those of the bytes as received.
void TestWarcWriter::archives_pages_as_read()
{
    QFETCH(bool, chunked);
    QFETCH(bool, compressed);
    QFETCH(int, status);
    const QByteArray body = QByteArray("<p>Écrire à camille@example.fr</p>\n").repeated(300);
    CannedResponse canned = CannedResponse::html(body, status);
    canned.chunked = chunked;
    canned.compressible = compressed;
    m_server.route("preuve.fr", "/page", canned);
    const QString folder = m_dir.filePath(QTest::currentDataTag());
    WarcWriter writer(folder);

    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const HttpResponse response = m_client->get("https://preuve.fr/page", AGENT, 5);
    const ArchivedRecord archived = writer.append(response.final_url, response.exchange);

    const QString path = QDir(folder).filePath(WarcWriter::file_name(response.exchange.received));
    QCOMPARE(archived.file, path);
    const QList<TestWarcRecord> records = warc_test::read_file(path);
    QCOMPARE(records.size(), 3);
    for (const TestWarcRecord &record : records) {
        QCOMPARE(record.version, QByteArray("WARC/1.1"));
        QVERIFY(warc_test::digest_matches(record["WARC-Block-Digest"], record.block));
        QVERIFY(record["WARC-Record-ID"].startsWith("<urn:uuid:"));
        const QDateTime date
            = QDateTime::fromString(QString::fromLatin1(record["WARC-Date"]), Qt::ISODate);
        QVERIFY(record["WARC-Date"].endsWith('Z'));
        QVERIFY(date >= before && date <= QDateTime::currentDateTimeUtc());
    }
    const TestWarcRecord &info = records[0];
    QCOMPARE(info["WARC-Type"], QByteArray("warcinfo"));
    QCOMPARE(info.offset, 0);
    QCOMPARE(info["WARC-Filename"], QFileInfo(path).fileName().toUtf8());
    QCOMPARE(info["Content-Type"], QByteArray("application/warc-fields"));

    const TestWarcRecord &answer = records[1];
    const TestWarcRecord &request = records[2];
    for (const QByteArray &field : PAGE_FIELDS) {
        QVERIFY2(answer.fields.contains(field), field.constData());
        QVERIFY2(request.fields.contains(field), field.constData());
    }
    QCOMPARE(answer["WARC-Type"], QByteArray("response"));
    QCOMPARE(request["WARC-Type"], QByteArray("request"));
    QCOMPARE(answer["WARC-Concurrent-To"], request["WARC-Record-ID"]);
    QCOMPARE(request["WARC-Concurrent-To"], answer["WARC-Record-ID"]);
    QCOMPARE(answer["WARC-Target-URI"], QByteArray("https://preuve.fr/page"));
    QCOMPARE(answer["WARC-IP-Address"], QByteArray("127.0.0.1"));
    QCOMPARE(answer["Content-Type"], QByteArray("application/http;msgtype=response"));
    QCOMPARE(request["Content-Type"], QByteArray("application/http;msgtype=request"));
    QVERIFY(answer.http_head.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '));
    QVERIFY(request.block.startsWith("GET /page HTTP/1.1\r\n"));
    QVERIFY(warc_test::digest_matches(answer["WARC-Payload-Digest"], answer.payload));
    QCOMPARE(answer.payload, response.exchange.response_body);
    QCOMPARE(answer.payload == body, !chunked && !compressed);
    QVERIFY(!answer.fields.contains("WARC-Truncated"));

    QCOMPARE(archived.offset, answer.offset);
    QCOMPARE(archived.record_id.toUtf8(), answer["WARC-Record-ID"]);
    QCOMPARE(archived.payload_sha256.toLatin1(),
             QCryptographicHash::hash(answer.payload, QCryptographicHash::Sha256).toHex());
}

void TestWarcWriter::appends_without_changing_what_is_written()
{
    WarcWriter writer(m_dir.filePath("append"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const ArchivedRecord first = writer.append("https://site.fr/p", exchange("un", now));
    const QByteArray written = contents(first.file);
    const ArchivedRecord second = writer.append("https://site.fr/p", exchange("deux", now));

    QCOMPARE(second.file, first.file);
    QCOMPARE(second.offset, written.size());
    QVERIFY(contents(first.file).startsWith(written));
    const QList<TestWarcRecord> records = warc_test::read_file(first.file);
    QStringList types;
    for (const TestWarcRecord &record : records)
        types.append(QString::fromLatin1(record["WARC-Type"]));
    QCOMPARE(types, QStringList({"warcinfo", "response", "request", "response", "request"}));
    QCOMPARE(records[3].payload, QByteArray("deux"));
    QCOMPARE(records[3]["WARC-IP-Address"], QByteArray("127.0.0.7"));
    QVERIFY(records[1]["WARC-Record-ID"] != records[3]["WARC-Record-ID"]);
}

void TestWarcWriter::files_the_records_by_month()
{
    WarcWriter writer(m_dir.filePath("months"));
    // 23:30 in Paris on 31 January is still January in UTC; a day later it is February.
    const QDateTime january(QDate(2024, 1, 31), QTime(22, 30), Qt::UTC);
    const ArchivedRecord a = writer.append("https://site.fr/a", exchange("a", january));
    const ArchivedRecord b = writer.append("https://site.fr/b", exchange("b", january.addDays(1)));

    QCOMPARE(QFileInfo(a.file).fileName(), QStringLiteral("archive-2024-01.warc.gz"));
    QCOMPARE(QFileInfo(b.file).fileName(), QStringLiteral("archive-2024-02.warc.gz"));
    const QList<TestWarcRecord> february = warc_test::read_file(b.file);
    QCOMPARE(february.size(), 3);
    QCOMPARE(february[0]["WARC-Type"], QByteArray("warcinfo"));
    QCOMPARE(february[1]["WARC-Date"], QByteArray("2024-02-01T22:30:00Z"));
}

void TestWarcWriter::makes_its_folder_and_files_private()
{
    const QString folder = m_dir.filePath("private/evidence");
    const ArchivedRecord record = WarcWriter(folder).append(
        "https://site.fr/p", exchange("x", QDateTime::currentDateTimeUtc()));
    QCOMPARE(QFileInfo(folder).permissions() & 0x7077,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(QFileInfo(record.file).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
}

void TestWarcWriter::marks_a_cut_body_truncated()
{
    WireExchange cut = exchange("début", QDateTime::currentDateTimeUtc());
    cut.body_truncated = true;
    const ArchivedRecord record = WarcWriter(m_dir.filePath("cut")).append("https://s.fr/", cut);
    const QList<TestWarcRecord> records = warc_test::read_file(record.file);
    QCOMPARE(records[1]["WARC-Truncated"], QByteArray("length"));
    QVERIFY(warc_test::digest_matches(records[1]["WARC-Payload-Digest"], "début"));
}

void TestWarcWriter::keeps_header_values_on_one_line()
{
    const ArchivedRecord record = WarcWriter(m_dir.filePath("lines"))
                                      .append("https://s.fr/a\r\nWARC-Type: faux",
                                              exchange("x", QDateTime::currentDateTimeUtc()));
    const QList<TestWarcRecord> records = warc_test::read_file(record.file);
    QCOMPARE(records[1]["WARC-Type"], QByteArray("response"));
    QCOMPARE(records[1]["WARC-Target-URI"], QByteArray("https://s.fr/a  WARC-Type: faux"));
}

void TestWarcWriter::refuses_an_exchange_without_response()
{
    const QString folder = m_dir.filePath("empty");
    QVERIFY_THROWS_EXCEPTION(ArchiveError,
                             WarcWriter(folder).append("https://s.fr/", WireExchange {}));
    QVERIFY(!QFileInfo::exists(folder));
}

// A month file that is /dev/full takes nothing: the append throws, and the earlier month's
// file is as it was.
void TestWarcWriter::reports_a_full_disk_and_keeps_the_file()
{
    if (!QFileInfo::exists("/dev/full"))
        QSKIP("no /dev/full here");
    const QString folder = m_dir.filePath("full");
    WarcWriter writer(folder);
    const QDateTime january(QDate(2024, 1, 10), QTime(12, 0), Qt::UTC);
    const ArchivedRecord kept = writer.append("https://s.fr/a", exchange("a", january));
    const QByteArray before = contents(kept.file);
    const QDateTime march(QDate(2024, 3, 10), QTime(12, 0), Qt::UTC);
    QVERIFY(QFile::link("/dev/full", QDir(folder).filePath(WarcWriter::file_name(march))));

    try {
        writer.append("https://s.fr/b", exchange("b", march));
        QFAIL("no ArchiveError");
    } catch (const ArchiveError &error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("non écrite")),
                 error.what());
    }
    QCOMPARE(contents(kept.file), before);
    QVERIFY(writer.append("https://s.fr/c", exchange("c", january)).offset == before.size());
}

void TestWarcWriter::reports_a_read_only_folder()
{
    const QString folder = m_dir.filePath("read-only");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    {
        const FilePermissionsEnforced enforced;
        if (!FilePermissionsEnforced::write_refused(QDir(folder).filePath("probe")))
            QSKIP("file rights are not enforced for this user");
        QVERIFY_THROWS_EXCEPTION(
            ArchiveError,
            WarcWriter(folder).append("https://s.fr/",
                                      exchange("x", QDateTime::currentDateTimeUtc())));
    }
    QVERIFY(QDir(folder).isEmpty());
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The export holds its own warcinfo, then each chosen page's two members exactly as the
// archive holds them, once each, from whichever month file they are in.
void TestWarcWriter::exports_the_chosen_pages()
{
    WarcWriter writer(m_dir.filePath("export-source"));
    const QDateTime january(QDate(2024, 1, 10), QTime(12, 0), Qt::UTC);
    const ArchivedRecord a = writer.append("https://s.fr/a", exchange("a", january));
    writer.append("https://s.fr/b", exchange("b", january));
    const ArchivedRecord c = writer.append("https://s.fr/c", exchange("c", january.addMonths(1)));
    const QString path = m_dir.filePath("pieces.warc.gz");

    QCOMPARE(warc_export::write(path, {c, a, c}), 2);

    const QList<TestWarcRecord> records = warc_test::read_file(path);
    QCOMPARE(records.size(), 5);
    QCOMPARE(records[0]["WARC-Type"], QByteArray("warcinfo"));
    QCOMPARE(records[0]["WARC-Filename"], QByteArray("pieces.warc.gz"));
    QCOMPARE(records[1]["WARC-Record-ID"], c.record_id.toUtf8());
    QCOMPARE(records[2]["WARC-Concurrent-To"], c.record_id.toUtf8());
    QCOMPARE(records[3]["WARC-Record-ID"], a.record_id.toUtf8());
    QCOMPARE(records[3]["WARC-Target-URI"], QByteArray("https://s.fr/a"));
    QCOMPARE(records[4]["WARC-Type"], QByteArray("request"));
    // a is the last page of the export, and its pair sits before b's in January's file.
    const QByteArray source = contents(a.file);
    const QList<QPair<qint64, QByteArray>> members = warc_test::members(source);
    QCOMPARE(members[1].first, a.offset);
    QCOMPARE(contents(path).mid(records[3].offset),
             source.mid(members[1].first, members[3].first - members[1].first));
}

void TestWarcWriter::refuses_to_export_what_is_not_a_record()
{
    WarcWriter writer(m_dir.filePath("export-wrong"));
    ArchivedRecord record
        = writer.append("https://s.fr/a", exchange("a", QDateTime::currentDateTimeUtc()));
    const QString path = m_dir.filePath("wrong.warc.gz");
    ArchivedRecord shifted = record;
    shifted.offset += 3;
    ArchivedRecord other = record;
    other.record_id = QStringLiteral("<urn:uuid:00000000-0000-0000-0000-000000000000>");
    ArchivedRecord missing = record;
    missing.file = m_dir.filePath("absent.warc.gz");
    ArchivedRecord by_digest = record;
    by_digest.record_id.clear();
    ArchivedRecord other_digest = by_digest;
    other_digest.payload_sha256 = QString(64, QLatin1Char('0'));
    QCOMPARE(warc_export::write(path, {by_digest}), 1);
    QVERIFY(QFile::remove(path));
    for (const ArchivedRecord &wrong : {shifted, other, missing, other_digest}) {
        QVERIFY_THROWS_EXCEPTION(ArchiveError, warc_export::write(path, {wrong}));
        QVERIFY(!QFileInfo::exists(path));
    }
}

QTEST_GUILESS_MAIN(TestWarcWriter)
#include "test_warc_writer.moc"
