// The collected-contacts tab: the e-mail filter at the door, the group hand-off to the
// mail client, and the export button with its success and failure boxes, the first with its
// button that opens the export folder.

#include "reports/exporter.h"
#include "support/desktop_opener.h"
#include "support/dialog_closer.h"
#include "support/window_fixture.h"
#include "ui/tabs/collect_tab.h"
#include "ui/widgets/scan_console.h"
#include "ui/window/main_window.h"

#include <QDateTime>
#include <QDir>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QtTest>

namespace {

const QString SOURCE = QStringLiteral("https://www.google.com/search?q=x");
const QString DOMAIN = QStringLiteral("google.com");

} // namespace

class TestMainWindowCollect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hostile_addresses_never_reach_the_mail_client_data();
    void hostile_addresses_never_reach_the_mail_client();
    void empty_message_and_no_address_generates_then_warns();
    void mail_client_failure_is_logged();
    void export_shows_the_written_path();
    void export_failure_shows_a_box_and_keeps_earlier_exports();
};

// The first four rows would add a recipient or a header if they were pasted into a mailto address
// as they are: a "?" starts the query, "&" starts another field, "%0D%0A" is a line break and ","
// separates recipients. The last two are refused for their letters and for their name.
void TestMainWindowCollect::hostile_addresses_never_reach_the_mail_client_data()
{
    QTest::addColumn<QString>("scraped");
    QTest::newRow("query in address") << QStringLiteral("victim@site.fr?bcc=spy@evil.fr");
    QTest::newRow("second header") << QStringLiteral("victim@site.fr&cc=spy@evil.fr");
    QTest::newRow("encoded line break") << QStringLiteral("victim@site.fr%0D%0ABcc:spy@evil.fr");
    QTest::newRow("comma list") << QStringLiteral("victim@site.fr,spy@evil.fr");
    QTest::newRow("non-ASCII") << QStringLiteral("jérôme@site.fr");
    QTest::newRow("no-reply") << QStringLiteral("No-Reply@site.fr");
}

// Sends one refused address and one good one, then checks the kept list and the exact bytes handed
// to the mail client. The good one is needed: without it, a filter that refused everything would
// pass.
void TestMainWindowCollect::hostile_addresses_never_reach_the_mail_client()
{
    QFETCH(QString, scraped);
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    // Takes over the mailto scheme and notes each address opened. It must exist before
    // open_group(), which would otherwise turn to the real desktop.
    DesktopOpener mail_client({QStringLiteral("mailto")});

    scan_events(window).email_found(scraped, SOURCE, DOMAIN);
    // The spaces and capitals are there on purpose: the address must come out trimmed and in lower
    // case.
    scan_events(window).email_found(QStringLiteral(" First+Tag@Site.fr "), SOURCE, DOMAIN);

    QCOMPARE(window.safe_emails(), QStringList {QStringLiteral("first+tag@site.fr")});
    window.collect_tab().open_group();
    QCOMPARE(mail_client.opened.size(), 1);
    // The encoded form keeps the percent signs. The "+" must appear as %2B, since a bare one may
    // be read as a space, and the "@" as %40.
    const QByteArray url = mail_client.opened.first().toEncoded();
    QVERIFY2(url.startsWith("mailto:?bcc=first%2Btag%40site.fr&subject="),
             url.left(120).constData());
    // These counts run over the whole address, message included: one bcc field, no bare "@", and
    // two "&" for three fields in all. A character of the message left unescaped would upset them
    // too.
    QCOMPARE(url.count("bcc="), 1);
    QCOMPARE(url.count('@'), 0);
    QCOMPARE(url.count('&'), 2);
}

// One click does two things: it fills the empty message from the template, then warns that there
// is nobody to send it to. The message must be there even though nothing was sent.
void TestMainWindowCollect::empty_message_and_no_address_generates_then_warns()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *body_box = widget<QTextEdit>(window, "body");
    DesktopOpener mail_client({QStringLiteral("mailto")});
    // Must stand before the click, as a box can open while the click is still running.
    DialogCloser boxes;

    button(window, QStringLiteral("📨 Préparer envoi groupé"))->click();

    // Each box is noted as its title, a bar, then its text.
    QCOMPARE(boxes.seen(),
             QStringList {QStringLiteral("Aucun email|Aucun email fiable collecté.")});
    QVERIFY(mail_client.opened.isEmpty());
    const QString body = body_box->toPlainText();
    QVERIFY(body.contains(QStringLiteral(":\n\n[URLs listées dans Ombrelis Pro]\n\n")));
    QVERIFY(body.contains(QStringLiteral("me concernant :\n[Données personnelles concernées]\n")));
    QVERIFY(body.contains(QStringLiteral("Emails fiables :\n[Aucun]\n\nTéléphones :\n[Aucun]\n\n"
                                         "Adresses postales :\n[Aucune]\n")));
}

void TestMainWindowCollect::mail_client_failure_is_logged()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    scan_events(window).email_found(QStringLiteral("dpo@site.fr"), SOURCE, DOMAIN);

    window.collect_tab().open_group(); // no URL handler: the offscreen desktop has no mail client

    // The same sentence must reach both the console and the status bar, hence one constant for the
    // two checks.
    const QString expected = QStringLiteral(
        "⚠ Le client de messagerie n'a pas pu être ouvert (aucun client configuré, ou message "
        "trop long pour lui).");
    QVERIFY(widget<ScanConsole>(window, "console")->pending().contains(expected));
    QCOMPARE(window.statusBar()->currentMessage(), expected);
}

// Follows the path from the box to the disk: the path shown must be in the export folder, lead to
// a file that holds the address, and the box's button must open that folder.
void TestMainWindowCollect::export_shows_the_written_path()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    scan_events(window).email_found(QStringLiteral("dpo@site.fr"), SOURCE, DOMAIN);
    DesktopOpener file_manager({QStringLiteral("file")});
    // Given a label, the closer presses that button, which is what makes the folder open.
    DialogCloser boxes(QStringLiteral("📂 Ouvrir le dossier"));

    button(window, QStringLiteral("📄 Export emails"))->click();

    QTRY_COMPARE(boxes.seen().size(), 1);
    QVERIFY2(boxes.seen().first().startsWith(QStringLiteral("Export|")),
             qPrintable(boxes.seen().first()));
    // Keeps all that follows the first bar, so "Export|/a/b.txt" gives "/a/b.txt".
    const QString path = boxes.seen().first().section(QLatin1Char('|'), 1);
    QVERIFY(path.startsWith(QDir::toNativeSeparators(
        QDir::current().absoluteFilePath(QStringLiteral("data/exports/emails_collectes_")))));
    QFile file(QDir::fromNativeSeparators(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("dpo@site.fr\n\n---\n"));
    // The folder is opened and not the file, and only once.
    QCOMPARE(file_manager.opened,
             QList<QUrl> {QUrl::fromLocalFile(
                 QDir::current().absoluteFilePath(QStringLiteral("data/exports")))});
}

void TestMainWindowCollect::export_failure_shows_a_box_and_keeps_earlier_exports()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    auto *email_box = widget<QTextEdit>(window, "email_box");
    auto *body = widget<QTextEdit>(window, "body");
    scan_events(window).email_found(QStringLiteral("dpo@site.fr"), SOURCE, DOMAIN);
    const TextExporter exporter;
    // Dated a day back so that its name cannot be one of those blocked below, which begin at the
    // present second.
    const QString earlier = exporter.export_emails({QStringLiteral("earlier@site.fr")},
                                                   QDateTime::currentDateTime().addDays(-1));
    QFile earlier_file(earlier);
    QVERIFY(earlier_file.open(QIODevice::ReadOnly));
    const QByteArray earlier_content = earlier_file.readAll();
    earlier_file.close();

    // Every name the export may take in the next seconds is already a folder, so the write
    // fails even for a user whom file permissions do not stop.
    const QDateTime now = QDateTime::currentDateTime();
    // Ten names, from now to nine seconds later. addSecs() carries over: from 23:59:55 the names
    // run to 00:00:04 of the next day. A click later than that would find a free name and the
    // export would succeed.
    for (int second = 0; second < 10; ++second) {
        const QString name
            = QStringLiteral("emails_collectes_%1.txt")
                  .arg(now.addSecs(second).toString(QStringLiteral("yyyyMMdd_HHmmss")));
        QVERIFY(QDir(exporter.export_dir()).mkpath(name));
    }
    DialogCloser boxes;

    button(window, QStringLiteral("📄 Export emails"))->click();

    // No polling here, unlike for the success box: the failure box has been seen by the time the
    // click returns.
    QCOMPARE(boxes.seen().size(), 1);
    QVERIFY2(boxes.seen().first().startsWith(
                 QStringLiteral("Export impossible|Export des emails impossible : ")),
             qPrintable(boxes.seen().first()));
    // Opened again to read what is on the disk now, against the bytes taken before the failed
    // export.
    QVERIFY(earlier_file.open(QIODevice::ReadOnly));
    QCOMPARE(earlier_file.readAll(), earlier_content);
    // The window is still usable.
    QTRY_VERIFY(email_box->toPlainText().contains(QStringLiteral("dpo@site.fr")));
    window.collect_tab().generate_group();
    QVERIFY(body->toPlainText().contains(QStringLiteral("dpo@site.fr")));
}

QTEST_MAIN(TestMainWindowCollect)
#include "test_main_window_collect.moc"
