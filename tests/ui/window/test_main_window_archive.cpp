// The web archive of the evidence, end to end: the real window scans the loopback web of
// tests/support/exposure_web.h, archives each page that shows the term as it reads it, and
// archives the page again when "🔁 Vérifier maintenant" reads it after a removal; the files
// are read back by the tests' own WARC reader.

#include "config.h"
#include "database/database_manager.h"
#include "exposure/evidence_store.h"
#include "support/exposure_web.h"
#include "support/http_fixture.h"
#include "support/timestamp_authority.h"
#include "support/warc_test_reader.h"
#include "support/window_fixture.h"
#include "support/window_scan.h"
#include "ui/tabs/evidence_tab.h"
#include "ui/window/main_window.h"
#include "web/curl_http_client.h"

#include <QCryptographicHash>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace {

// Gives back an empty list unless the folder holds exactly one archive, so a test that expects
// records also fails when a scan or a verification starts a second file instead of adding to the
// first. The records come in file order, which the tests rely on to tell an early read from a
// later one.
QList<TestWarcRecord> archive_records(QString *file = nullptr)
{
    const QStringList files
        = QDir(EVIDENCE_ARCHIVE_DIR).entryList({QStringLiteral("archive-*.warc.gz")}, QDir::Files);
    if (files.size() != 1)
        return {};
    const QString path = QDir(EVIDENCE_ARCHIVE_DIR).filePath(files.first());
    // Set only once the single archive is known: on the empty return above, the caller's string
    // keeps the value it had.
    if (file)
        *file = path;
    return warc_test::read_file(path);
}

// Both the type and the address must match, since the archive holds two records for a page and one
// of them is the response. The order of the archive is kept: index 0 is the first read of the
// page, index 1 the read after its removal.
QList<TestWarcRecord> responses_of(const QList<TestWarcRecord> &records, const QString &url)
{
    QList<TestWarcRecord> out;
    for (const TestWarcRecord &record : records) {
        if (record["WARC-Type"] == "response" && record["WARC-Target-URI"] == url.toUtf8())
            out.append(record);
    }
    return out;
}

// Opens a connection of its own at every call, so it sees what has reached the database file and
// not what the window holds in memory. That makes it fit for polling. An address that is not
// stored gives a default-made row, because value(0) accepts an empty list.
EvidenceRow row_of(const QString &url)
{
    DatabaseManager db(DB_PATH);
    const QList<EvidenceRow> rows = EvidenceStore(db).of_url(url);
    return rows.value(0);
}

QByteArray sha256_hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// Chooses one page and clicks, without waiting for the page to be read: the caller has to poll for
// the outcome. The address must be in the table, because a click with no row chosen hands every
// page to the verification.
void verify_now(MainWindow &window, const QString &url)
{
    auto *table = widget<QTableWidget>(window, "evidence_table");
    table->clearSelection();
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() == url)
            table->selectRow(row);
    }
    widget<QPushButton>(window, "evidence_verify")->click();
}

} // namespace

// Each test counts the records of one archive from zero, so no archive of an earlier test may be
// left in the folder when its window scans.
class TestMainWindowArchive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void a_scan_archives_the_pages_that_show_the_term();
    void a_verification_archives_the_page_after_its_removal();
    void a_later_scan_archives_the_pages_that_no_longer_show_the_term();
    void a_chosen_timestamp_service_dates_the_records();
};

// Checks the same reads from two sides: the records found in the file, and the database row that
// must lead to each of them by file, offset, digest and date.
void TestMainWindowArchive::a_scan_archives_the_pages_that_show_the_term()
{
    // Declared before the window because the client needs its port; it is also destroyed after the
    // window, so the window never outlives the server it talks to.
    HttpFixture server;
    exposure_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    scan_to_the_end(fixture.window, exposure_web::TERM);

    QString file;
    const QList<TestWarcRecord> records = archive_records(&file);
    // One warcinfo record, then two records for each page that shows the term: four pages would
    // make 1 + 2 × 4 = 9. An extra page, or a page archived twice, breaks the count.
    QCOMPARE(records.size(), 1 + 2 * exposure_web::SHOWING.size());
    QCOMPARE(records.first()["WARC-Type"], QByteArray("warcinfo"));
    for (const TestWarcRecord &record : records) {
        QCOMPARE(record.version, QByteArray("WARC/1.1"));
        QVERIFY(warc_test::digest_matches(record["WARC-Block-Digest"], record.block));
    }
    for (const QString &url : exposure_web::SHOWING) {
        const QList<TestWarcRecord> responses = responses_of(records, url);
        QCOMPARE(responses.size(), 1);
        const TestWarcRecord &response = responses.first();
        // The payload digest covers the body alone, while the block digest checked above also
        // covers the HTTP head. A mistake in splitting head from body would show here and not
        // there.
        QVERIFY(warc_test::digest_matches(response["WARC-Payload-Digest"], response.payload));
        QCOMPARE(response["WARC-IP-Address"], QByteArray("127.0.0.1"));
        const EvidenceRow row = row_of(url);
        QCOMPARE(row.first_record.file, file);
        // The offset is what lets a reader go straight to this record in the compressed file, so
        // the stored one must equal the position at which the reader met the record.
        QCOMPARE(row.first_record.offset, response.offset);
        QCOMPARE(row.first_record.payload_sha256.toLatin1(), sha256_hex(response.payload));
        // Compared as text: Qt ends an ISO date with Z only for a UTC time, so a row that held
        // local time would fail here.
        QCOMPARE(row.first_record.date.toString(Qt::ISODate).toLatin1(), response["WARC-Date"]);
        // After a single read the first and the last record are one and the same. The tests below
        // rely on this: a later read moves the last record and leaves the first.
        QCOMPARE(row.last_record.offset, row.first_record.offset);
    }
    // The pages read without the term are not kept.
    QVERIFY(responses_of(records, exposure_web::NOTHING).isEmpty());
    // The casts make both arguments match %lld whatever integer type Qt uses for sizes on the
    // platform.
    qInfo("archive of the loopback scan: %lld bytes for %lld pages",
          static_cast<long long>(QFileInfo(file).size()),
          static_cast<long long>(exposure_web::SHOWING.size()));
}

// Covers two kinds of removal: the forum page still answers but has lost the number, and the ad
// answers 404. Both must add a record and move the row's last record, with the first left as it
// was.
void TestMainWindowArchive::a_verification_archives_the_page_after_its_removal()
{
    HttpFixture server;
    exposure_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    scan_to_the_end(window, exposure_web::TERM);
    // Taken before the click, as the wait below ends when the stored offset differs from this one.
    const EvidenceRow before = row_of(exposure_web::FORUM);

    exposure_web::serve(server, exposure_web::FORUM_WITHOUT_TERM);
    verify_now(window, exposure_web::FORUM);
    QTRY_VERIFY_WITH_TIMEOUT(
        row_of(exposure_web::FORUM).last_record.offset != before.last_record.offset, 15000);
    server.route(QStringLiteral("petites-c.fr"), QStringLiteral("/annonce"),
                 CannedResponse::html("", 404));
    verify_now(window, exposure_web::AD);
    // After the scan this row had equal offsets, so the first difference means that the second
    // read has been archived and stored.
    QTRY_VERIFY_WITH_TIMEOUT(row_of(exposure_web::AD).last_record.offset
                                 != row_of(exposure_web::AD).first_record.offset,
                             15000);

    // Read only after both waits: the archive is still being added to until then.
    const QList<TestWarcRecord> records = archive_records();
    const QList<TestWarcRecord> forum = responses_of(records, exposure_web::FORUM);
    QCOMPARE(forum.size(), 2);
    QVERIFY(forum[0].payload.contains("06.12.34.56.78"));
    QVERIFY(forum[1].payload.contains("Message supprimé"));
    const EvidenceRow after = row_of(exposure_web::FORUM);
    // The first record is the proof that the page showed the number, so a verification must not
    // move it or change its digest.
    QCOMPARE(after.first_record.offset, before.first_record.offset);
    QCOMPARE(after.first_record.payload_sha256, before.first_record.payload_sha256);
    QCOMPARE(after.last_record.offset, forum[1].offset);
    QCOMPARE(after.last_record.payload_sha256.toLatin1(), sha256_hex(forum[1].payload));
    const QList<TestWarcRecord> ad = responses_of(records, exposure_web::AD);
    QCOMPARE(ad.size(), 2);
    // The body is empty, so the proof of the removal lies in the archived HTTP head.
    QVERIFY(ad[1].http_head.startsWith("HTTP/1.1 404 "));
    for (const TestWarcRecord &record : records)
        QVERIFY(warc_test::digest_matches(record["WARC-Block-Digest"], record.block));
}

// The same two removals as above, but met by a second scan instead of the verify button, and with
// 410 in place of 404 for the ad.
void TestMainWindowArchive::a_later_scan_archives_the_pages_that_no_longer_show_the_term()
{
    HttpFixture server;
    exposure_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    scan_to_the_end(window, exposure_web::TERM);
    // row_of() reads the file through another connection and sees a write only once it is
    // committed, so this check comes before the rows are read.
    QVERIFY(writes_stored(window));
    const EvidenceRow forum_before = row_of(exposure_web::FORUM);
    const EvidenceRow listing_before = row_of(exposure_web::LISTING);

    exposure_web::serve(server, exposure_web::FORUM_WITHOUT_TERM);
    server.route(QStringLiteral("petites-c.fr"), QStringLiteral("/annonce"),
                 CannedResponse::html("", 410));
    scan_to_the_end(window, exposure_web::TERM);
    QVERIFY(writes_stored(window));

    const QList<TestWarcRecord> records = archive_records();
    const QList<TestWarcRecord> forum = responses_of(records, exposure_web::FORUM);
    QCOMPARE(forum.size(), 2);
    QVERIFY(forum[1].payload.contains("Message supprimé"));
    const QList<TestWarcRecord> ad = responses_of(records, exposure_web::AD);
    QCOMPARE(ad.size(), 2);
    QVERIFY(ad[1].http_head.startsWith("HTTP/1.1 410 "));
    const EvidenceRow forum_after = row_of(exposure_web::FORUM);
    QCOMPARE(forum_after.first_record.offset, forum_before.first_record.offset);
    QCOMPARE(forum_after.last_record.offset, forum[1].offset);
    QCOMPARE(forum_after.last_record.payload_sha256.toLatin1(), sha256_hex(forum[1].payload));
    QCOMPARE(row_of(exposure_web::AD).last_record.offset, ad[1].offset);
    // A page still showing the term is archived again as evidence; one that never showed it
    // is not kept.
    QCOMPARE(responses_of(records, exposure_web::LISTING).size(), 2);
    // The listing has not changed, yet its last record moves: a new read counts as new evidence
    // even when the page is the same.
    QVERIFY(row_of(exposure_web::LISTING).last_record.offset != listing_before.last_record.offset);
    QVERIFY(responses_of(records, exposure_web::NOTHING).isEmpty());
    for (const TestWarcRecord &record : records)
        QVERIFY(warc_test::digest_matches(record["WARC-Block-Digest"], record.block));
}

namespace {

// Refreshes the tab at every call, so that a polling check sees a state stored since the previous
// try. Gives an empty string when the page is not in the table; column 5 is the state.
QString state_cell(MainWindow &window, const QString &url)
{
    window.evidence_tab().refresh();
    auto *table = widget<QTableWidget>(window, "evidence_table");
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() == url)
            return table->item(row, 5)->text();
    }
    return {};
}

} // namespace

// Three stages on one window: a service that dates the records, then one that refuses, then none
// at all. The authority's request count tells whether it was asked.
void TestMainWindowArchive::a_chosen_timestamp_service_dates_the_records()
{
    TimestampAuthority tsa;
    if (!tsa.ready())
        QSKIP("openssl is not installed");
    HttpFixture server;
    exposure_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    // The address is only a name here: the client given with it leads to the local authority. It
    // is set before the scan so that the scan's own records get dated.
    window.set_timestamp_service(QStringLiteral("https://horodatage.test/tsa"),
                                 CurlHttpClient::loopback(tsa.port()));
    scan_to_the_end(window, exposure_web::TERM);

    // The stamps may arrive after the scan has ended, so this is polled. It stops at the first
    // page that has no date yet.
    const auto all_dated = [] {
        for (const QString &url : exposure_web::SHOWING) {
            if (!row_of(url).last_record.stamp.isValid())
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(all_dated(), 30000);
    // One request and one .tsr file for each page: a repeated request would go past this count.
    QCOMPARE(tsa.requests(), exposure_web::SHOWING.size());
    QCOMPARE(QDir(EVIDENCE_ARCHIVE_DIR).entryList({QStringLiteral("*.tsr")}, QDir::Files).size(),
             exposure_web::SHOWING.size());
    const EvidenceRow forum = row_of(exposure_web::FORUM);
    QCOMPARE(forum.first_record.stamp, forum.last_record.stamp);
    // The parts in single quotes are literal text to Qt's date format, "UTC" included: a stamp at
    // 14:07 reads "à 14:07 UTC" with no conversion, so it must already hold UTC time.
    QCOMPARE(state_cell(window, exposure_web::FORUM),
             forum.status
                 + forum.last_record.stamp.toString(
                     QStringLiteral("' — horodaté le 'dd/MM/yyyy' à 'HH:mm' UTC'")));

    // From here a new record gets no date. The page itself is still read and shown as present,
    // with the reason of the refusal after its state.
    tsa.answer(TimestampAuthority::Answer::Refusal);
    verify_now(window, exposure_web::FORUM);
    QTRY_COMPARE_WITH_TIMEOUT(state_cell(window, exposure_web::FORUM),
                              QStringLiteral("présente — ⚠ Horodatage refusé : refus du service "
                                             "(politique inconnue)."),
                              15000);
    // The first record keeps its date.
    QCOMPARE(row_of(exposure_web::FORUM).first_record.stamp, forum.first_record.stamp);

    // Without a service, nothing is sent.
    window.set_timestamp_service(QString());
    // The authority would answer well again, so the unchanged count and the bare state below can
    // only come from the window not asking.
    tsa.answer(TimestampAuthority::Answer::Good);
    const int asked = tsa.requests();
    const EvidenceRow before = row_of(exposure_web::AD);
    verify_now(window, exposure_web::AD);
    // There is no stamp to wait for in this stage, so the new offset tells that the page has been
    // read again.
    QTRY_VERIFY_WITH_TIMEOUT(
        row_of(exposure_web::AD).last_record.offset != before.last_record.offset, 15000);
    QCOMPARE(tsa.requests(), asked);
    QCOMPARE(state_cell(window, exposure_web::AD), QStringLiteral("présente"));
}

QTEST_MAIN(TestMainWindowArchive)
#include "test_main_window_archive.moc"
