// The pieces of a complaint, from the real window: the evidence tab's dossier (PDF, read
// back with pdftotext) and archive export (read back by the tests' own WARC reader) of the
// chosen pages or of every page of the term, the tracking tab's dossier of a request's page,
// and the CNIL complaint that names the dossier among its attachments.

#include "config.h"
#include "database/database_manager.h"
#include "exposure/evidence_store.h"
#include "privacy/identity_store.h"
#include "support/dialog_closer.h"
#include "support/exposure_web.h"
#include "support/http_fixture.h"
#include "support/raw_sqlite.h"
#include "support/warc_test_reader.h"
#include "support/window_fixture.h"
#include "support/window_scan.h"
#include "ui/window/main_window.h"
#include "web/curl_http_client.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

namespace {

// Serves twice: it tells success from failure in the status bar, and its length marks where the
// path of the PDF begins. A change of wording in the window has to be made here too.
const QString DOSSIER_WRITTEN = QStringLiteral("📄 Dossier de preuves écrit : ");

// Reads the database file through its own connection; an address that is not stored gives a
// default-made row, with no digest to match.
EvidenceRow row_of(const QString &url)
{
    DatabaseManager db(DB_PATH);
    return EvidenceStore(db).of_url(url).value(0);
}

QString status_of(MainWindow &window)
{
    return window.statusBar()->currentMessage();
}

// The files of the export folder named after `pattern`.
QStringList exports(const QString &pattern)
{
    // The paths are made absolute so that they can be compared with those cut from the status bar.
    QStringList paths;
    for (const QString &name : QDir(EXPORT_DIR).entryList({pattern}, QDir::Files))
        paths.append(QDir(EXPORT_DIR).absoluteFilePath(name));
    return paths;
}

// The PDF's text, each run of white space as one space, the font's ligatures as letters.
QString pdf_text(const QString &path)
{
    // "-" sends the text to standard output. A reader that does not start, fails or takes over 30
    // seconds gives an empty text. An empty text passes any check that something is absent, so a
    // test should first check that something is present.
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        return {};
    // Line breaks become spaces, so a sentence wrapped in the PDF can be searched whole. Without
    // the last two replacements, a word such as "Vérifier" would be missed when the font joins its
    // "fi" into one sign.
    return QString::fromUtf8(reader.readAllStandardOutput())
        .replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "))
        .replace(QChar(0xFB01), QStringLiteral("fi"))
        .replace(QChar(0xFB02), QStringLiteral("fl"));
}

// Several rows can be added one after the other only in the multiple mode, which stays set
// afterwards. Earlier choices stay too in that mode, hence the clearing first. An address that is
// not in the table is skipped without a word.
void choose(MainWindow &window, const QStringList &urls)
{
    auto *table = widget<QTableWidget>(window, "evidence_table");
    table->clearSelection();
    table->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int row = 0; row < table->rowCount(); ++row) {
        if (urls.contains(table->item(row, 0)->text()))
            table->selectRow(row);
    }
}

// The PDF of the evidence tab's dossier, once its button said so.
QString make_dossier(MainWindow &window)
{
    widget<QPushButton>(window, "evidence_dossier")->click();
    // An empty result means that the window did not announce a dossier; the callers check for it,
    // or see it as an empty text. The status bar is read at once, so the message must be set
    // before the click returns.
    if (!status_of(window).startsWith(DOSSIER_WRITTEN))
        return {};
    return QDir::fromNativeSeparators(status_of(window).mid(DOSSIER_WRITTEN.size()));
}

} // namespace

class TestMainWindowDossier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void the_dossier_and_the_pieces_of_the_chosen_pages();
    void without_a_choice_the_dossier_holds_every_page_of_the_term();
    void a_piece_that_cannot_be_written_is_said_data();
    void a_piece_that_cannot_be_written_is_said();
    void the_tracking_dossier_is_named_in_the_complaint();
};

// Runs before each test, so a machine without the PDF reader skips them instead of failing on
// empty texts.
void TestMainWindowDossier::init()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
}

// Two of the pages found are chosen, and the listing is left out as the witness that nothing else
// slips in. The digests stored at the scan tie the three outputs together: the PDF prints them,
// and the bodies of the exported archive must hash to them.
void TestMainWindowDossier::the_dossier_and_the_pieces_of_the_chosen_pages()
{
    HttpFixture server;
    exposure_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    scan_to_the_end(window, exposure_web::TERM);
    QVERIFY(writes_stored(window));
    DialogCloser boxes;
    choose(window, {exposure_web::FORUM, exposure_web::AD});

    const QString dossier = make_dossier(window);
    QVERIFY2(!dossier.isEmpty(), qPrintable(status_of(window)));
    // The box may open after the click has returned, so it is waited for.
    QTRY_COMPARE(boxes.boxes.size(), 1);
    // There is one PDF in the folder, and it is the one that the status bar names.
    QCOMPARE(exports(QStringLiteral("dossier-preuves-*.pdf")), QStringList {dossier});
    const QString text = pdf_text(dossier);
    QVERIFY(text.contains(QStringLiteral("Identifiant : ") + exposure_web::TERM));
    QVERIFY(text.contains(QStringLiteral("Pages où l'identifiant a été vu (2)")));
    for (const QString &url : {exposure_web::FORUM, exposure_web::AD}) {
        QVERIFY2(text.contains(QStringLiteral("Adresse : ") + url), qPrintable(url));
        // A digest may be wrapped at the page's edge.
        QVERIFY2(QString(text).remove(u' ').contains(row_of(url).first_record.payload_sha256),
                 qPrintable(url));
    }
    QVERIFY(!text.contains(exposure_web::LISTING));
    QVERIFY(text.contains(QStringLiteral("Vérifier ces pièces")));

    widget<QPushButton>(window, "evidence_export_warc")->click();
    // The number of pieces is part of the expected beginning, so cutting the path out also checks
    // that two were exported.
    const QString exported = QStringLiteral("📦 2 pièce(s) exportée(s) : ");
    QVERIFY2(status_of(window).startsWith(exported), qPrintable(status_of(window)));
    const QString archive = QDir::fromNativeSeparators(status_of(window).mid(exported.size()));
    QCOMPARE(exports(QStringLiteral("pieces-preuves-*.warc.gz")), QStringList {archive});
    const QList<TestWarcRecord> records = warc_test::read_file(archive);
    // One warcinfo record and two records for each chosen page: 1 + 2 × 2 = 5.
    QCOMPARE(records.size(), 5);
    QCOMPARE(records[0]["WARC-Type"], QByteArray("warcinfo"));
    for (const TestWarcRecord &record : records)
        QVERIFY(warc_test::digest_matches(record["WARC-Block-Digest"], record.block));
    QStringList targets;
    for (const TestWarcRecord &record : records) {
        if (record["WARC-Type"] != "response")
            continue;
        const QString url = QString::fromUtf8(record["WARC-Target-URI"]);
        targets.append(url);
        // The hash is taken from the body read back from the export, so a copy that was cut or
        // altered would differ from the digest stored at the scan.
        QCOMPARE(QCryptographicHash::hash(record.payload, QCryptographicHash::Sha256).toHex(),
                 row_of(url).first_record.payload_sha256.toLatin1());
    }
    // Sorted so that the order in the archive does not matter. The expected list is already in
    // that order: forum-b.fr comes before petites-c.fr.
    targets.sort();
    QCOMPARE(targets, (QStringList {exposure_web::FORUM, exposure_web::AD}));

    // Each export box lists what it wrote, then the other piece written beside it.
    QTRY_COMPARE(boxes.boxes.size(), 2);
    QCOMPARE(boxes.boxes[0].text, QDir::toNativeSeparators(dossier));
    QCOMPARE(boxes.boxes[1].text,
             QDir::toNativeSeparators(archive) + u'\n' + QDir::toNativeSeparators(dossier));
}

// With no row chosen, the dossier falls back to every page that shows the term, and the count in
// its heading must follow.
void TestMainWindowDossier::without_a_choice_the_dossier_holds_every_page_of_the_term()
{
    HttpFixture server;
    exposure_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    scan_to_the_end(window, exposure_web::TERM);
    DialogCloser boxes;
    widget<QTableWidget>(window, "evidence_table")->clearSelection();

    // If no dossier was made, the path is empty and so is the text, and the check below fails.
    const QString text = pdf_text(make_dossier(window));
    QVERIFY2(text.contains(QStringLiteral("Pages où l'identifiant a été vu (%1)")
                               .arg(exposure_web::SHOWING.size())),
             qPrintable(text));
    for (const QString &url : exposure_web::SHOWING)
        QVERIFY2(text.contains(QStringLiteral("Adresse : ") + url), qPrintable(url));
    // This test saves no removal request, so the section on requests must say so rather than
    // vanish.
    QVERIFY(text.contains(QStringLiteral("Aucune demande sur ces pages.")));
}

// The first column holds the object name of the button, the second the start of the message it
// must leave in the status bar.
void TestMainWindowDossier::a_piece_that_cannot_be_written_is_said_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("dossier") << "evidence_dossier"
                             << "⚠ Dossier de preuves non écrit : ";
    QTest::newRow("archive") << "evidence_export_warc"
                             << "⚠ Pièces non exportées : ";
}

// Both exports must say the failure in the status bar and open no box, since a box would list a
// file that does not exist.
void TestMainWindowDossier::a_piece_that_cannot_be_written_is_said()
{
    QFETCH(QString, button);
    QFETCH(QString, message);
    HttpFixture server;
    exposure_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    scan_to_the_end(window, exposure_web::TERM);
    QVERIFY(writes_stored(window));
    DialogCloser boxes;
    // A file where the export folder should be.
    QVERIFY(QDir(EXPORT_DIR).removeRecursively());
    // A plain file under the folder's name makes the write fail whatever rights the user has. It
    // can take the name only because the folder was removed just before, after the scan was
    // stored.
    QFile blocker(EXPORT_DIR);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    widget<QPushButton>(window, button.toLatin1().constData())->click();

    QVERIFY2(status_of(window).startsWith(message), qPrintable(status_of(window)));
    // A box may come after the click has returned, so the test gives it time to show. Checked at
    // once, the empty list would prove nothing.
    QTest::qWait(50);
    QVERIFY(boxes.boxes.isEmpty());
    // The export must not have replaced the file in its way with a folder.
    QVERIFY(QFileInfo(EXPORT_DIR).isFile());
}

// Follows one complaint through its states: no dossier yet, one made from the tracking tab, a
// newer one made from the evidence tab, then a newest one deleted from the disk. The complaint is
// prepared again at each state, because its text is written at the click.
void TestMainWindowDossier::the_tracking_dossier_is_named_in_the_complaint()
{
    HttpFixture server;
    exposure_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    scan_to_the_end(window, exposure_web::TERM);
    QVERIFY(writes_stored(window));
    {
        // The inner block closes this connection before the statement below writes to the same
        // file by another way.
        DatabaseManager db(DB_PATH);
        db.save_removal_request(exposure_web::FORUM, QStringLiteral("dpo@forum-b.fr"),
                                QStringLiteral("forum-b.fr"), QStringLiteral("Téléphone"),
                                QStringLiteral("Demande"), QStringLiteral("lettre"));
    }
    // There is no WHERE clause: the status goes to every request, which is right only because a
    // single one was saved.
    raw_sqlite::execute(DB_PATH, QStringLiteral("UPDATE removal_requests SET status = ?"),
                        {QStringLiteral("refusée")});
    window.set_today_for_tests(&QDate::currentDate);
    // A saved identity: the complaint is written without asking for one first.
    IdentityStore().save({QStringLiteral("Jean"), QStringLiteral("Dupont"),
                          QStringLiteral("jean.dupont@exemple.fr"),
                          QStringLiteral("1 rue de la Paix\n75002 Paris")});
    DialogCloser boxes;
    auto *track = widget<QTableWidget>(window, "track");
    // Makes sure that row 0 is the request saved above before it is selected.
    QCOMPARE(track->rowCount(), 1);
    track->selectRow(0);
    auto *complaint = widget<QTextEdit>(window, "complaint_text");
    // The starting point: while no dossier has been made, the complaint has no list of
    // attachments.
    widget<QPushButton>(window, "prepare_complaint")->click();
    QVERIFY(!complaint->toPlainText().contains(QStringLiteral("Pièces jointes")));

    widget<QPushButton>(window, "tracking_dossier")->click();
    QVERIFY2(status_of(window).startsWith(DOSSIER_WRITTEN), qPrintable(status_of(window)));
    const QString dossier
        = QDir::fromNativeSeparators(status_of(window).mid(DOSSIER_WRITTEN.size()));
    const QString text = pdf_text(dossier);
    QVERIFY(text.contains(QStringLiteral("Identifiant : ") + exposure_web::TERM));
    // One page, although the scan found more: this dossier is limited to the page of the request,
    // and the ad must be absent from it.
    QVERIFY(text.contains(QStringLiteral("Pages où l'identifiant a été vu (1)")));
    QVERIFY(text.contains(QStringLiteral("Adresse : ") + exposure_web::FORUM));
    QVERIFY(!text.contains(exposure_web::AD));
    QVERIFY(text.contains(QStringLiteral("Destinataire : dpo@forum-b.fr")));
    QVERIFY(text.contains(QStringLiteral("Statut : refusée")));

    widget<QPushButton>(window, "prepare_complaint")->click();
    // Checked at the end of the text, so the attachments come last. The file name alone is given,
    // without its folder.
    QVERIFY2(complaint->toPlainText().endsWith(
                 QStringLiteral("\n\nPièces jointes :\n- Dossier de preuves : %1\n")
                     .arg(QFileInfo(dossier).fileName())),
             qPrintable(complaint->toPlainText()));
    // A dossier of the evidence tab without the request's page does not replace it; one
    // with it does, under a name of its own.
    choose(window, {exposure_web::AD});
    QVERIFY(!make_dossier(window).isEmpty());
    choose(window, {exposure_web::FORUM});
    const QString latest = make_dossier(window);
    // Both dossiers hold the forum page and are made moments apart, so the names must differ for
    // the second not to overwrite the first.
    QVERIFY(!latest.isEmpty() && latest != dossier);
    widget<QPushButton>(window, "prepare_complaint")->click();
    QVERIFY2(complaint->toPlainText().endsWith(
                 QStringLiteral("- Dossier de preuves : %1\n").arg(QFileInfo(latest).fileName())),
             qPrintable(complaint->toPlainText()));
    // The tracking tab's, the ad's and the latest one of the forum.
    QCOMPARE(exports(QStringLiteral("dossier-preuves-*.pdf")).size(), 3);

    // A dossier no longer there is not named.
    QVERIFY(QFile::remove(latest));
    // The tracking tab's dossier is still on the disk, yet the complaint does not go back to it:
    // once the latest is gone, no attachment is named.
    widget<QPushButton>(window, "prepare_complaint")->click();
    QVERIFY(!complaint->toPlainText().contains(QStringLiteral("Pièces jointes")));
}

QTEST_MAIN(TestMainWindowDossier)
#include "test_main_window_dossier.moc"
