// The collected-contacts tab: the e-mail filter at the door, the group hand-off to the
// mail client, and the export button with its success and failure boxes.

#include "audio/audio_manager.h"
#include "support/offline_http_client.h"
#include "support/temp_workdir.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

// Switches sound off in its constructor. The tests declare it before the MainWindow that takes its
// address, so it is silent before the window first uses it and, being destroyed after the window,
// is never left dangling behind it.
class SilentAudio : public AudioManager
{
public:
    SilentAudio() { set_enabled(false); }
};

// Closes every message box the window opens, remembering "{title}|{text}".
class BoxCloser : public QObject
{
public:
    BoxCloser()
    {
        // A modal box holds the test inside click() until someone answers it, so no later
        // statement could close it. The timer still fires in the box's own event loop, which is
        // why a BoxCloser has to exist before the click that raises the box.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // Title and text are read before accept(), which ends the box.
                seen.append(box->windowTitle() + QLatin1Char('|') + box->text());
                box->accept();
            }
        });
        m_timer.start(5);
    }
    // One entry per closed box, in order of appearance. Tests compare the whole list or its size,
    // so an unexpected extra box fails them.
    QStringList seen;

private:
    QTimer m_timer;
};

// Takes over the mailto scheme while it lives: QDesktopServices::openUrl() then calls the slot
// named "open" instead of starting a mail program. Qt finds that slot by name, so both Q_OBJECT
// and the slot's spelling matter.
class DesktopOpener : public QObject
{
    Q_OBJECT
public:
    DesktopOpener() { QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "open"); }
    // The registration is global to the process. Without this, Qt would keep a pointer to a
    // destroyed object, and mail_client_failure_is_logged() could no longer count on there being
    // no handler.
    ~DesktopOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("mailto")); }
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

// Matches the whole label, emoji included. Callers click the result directly, so the text given
// here has to follow any relabelling of the button.
QPushButton *button(QWidget *root, const QString &text)
{
    for (QPushButton *candidate : root->findChildren<QPushButton *>()) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}

const QString SOURCE = QStringLiteral("https://www.google.com/search?q=x");
const QString DOMAIN = QStringLiteral("google.com");

} // namespace

class TestCollectTab : public QObject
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

// The first four rows would change the message if pasted raw into a mailto URL: '?' opens the
// header fields, '&' adds another, %0D%0A decodes to a line break and ',' separates recipients.
void TestCollectTab::hostile_addresses_never_reach_the_mail_client_data()
{
    QTest::addColumn<QString>("scraped");
    QTest::newRow("query in address") << QStringLiteral("victim@site.fr?bcc=spy@evil.fr");
    QTest::newRow("second header") << QStringLiteral("victim@site.fr&cc=spy@evil.fr");
    QTest::newRow("encoded line break") << QStringLiteral("victim@site.fr%0D%0ABcc:spy@evil.fr");
    QTest::newRow("comma list") << QStringLiteral("victim@site.fr,spy@evil.fr");
    QTest::newRow("non-ASCII") << QStringLiteral("jérôme@site.fr");
    // The capitals require the filter to recognise the name whatever its case.
    QTest::newRow("no-reply") << QStringLiteral("No-Reply@site.fr");
}

void TestCollectTab::hostile_addresses_never_reach_the_mail_client()
{
    QFETCH(QString, scraped);
    TempWorkdir workdir;
    SilentAudio audio;
    MainWindow window(&audio, OfflineHttpClient::make());
    DesktopOpener mail_client;

    window.on_email(scraped, SOURCE, DOMAIN);
    window.on_email(QStringLiteral(" First+Tag@Site.fr "), SOURCE, DOMAIN);

    QCOMPARE(window.safe_emails(), QStringList {QStringLiteral("first+tag@site.fr")});
    window.open_group();
    QCOMPARE(mail_client.opened.size(), 1);
    // The encoded form is checked because it keeps the escapes: '+' has to travel as %2B and '@'
    // as %40, otherwise they could be read as URL syntax.
    const QByteArray url = mail_client.opened.first().toEncoded();
    QVERIFY2(url.startsWith("mailto:?bcc=first%2Btag%40site.fr&subject="),
             url.left(120).constData());
    QCOMPARE(url.count("bcc="), 1);
    QCOMPARE(url.count('@'), 0);
    // Two '&' make three fields: bcc, subject and one more. An unescaped '&' from an address or
    // from the text would raise the count.
    QCOMPARE(url.count('&'), 2);
}

void TestCollectTab::empty_message_and_no_address_generates_then_warns()
{
    TempWorkdir workdir;
    SilentAudio audio;
    MainWindow window(&audio, OfflineHttpClient::make());
    DesktopOpener mail_client;
    BoxCloser boxes;

    button(&window, QStringLiteral("📨 Préparer envoi groupé"))->click();

    QCOMPARE(boxes.seen, QStringList {QStringLiteral("Aucun email|Aucun email fiable collecté.")});
    QVERIFY(mail_client.opened.isEmpty());
    // The body is filled although the click ended in a warning, so the text is generated before
    // the addresses are checked. Bracketed placeholders stand where nothing was collected.
    const QString body = window.body->toPlainText();
    QVERIFY(body.contains(QStringLiteral(":\n\n[URLs listées dans Ombrelis Pro]\n\n")));
    QVERIFY(body.contains(QStringLiteral("me concernant :\n[Données personnelles concernées]\n")));
    QVERIFY(body.contains(QStringLiteral("Emails fiables :\n[Aucun]\n\nTéléphones :\n[Aucun]\n\n"
                                         "Adresses postales :\n[Aucune]\n")));
}

void TestCollectTab::mail_client_failure_is_logged()
{
    TempWorkdir workdir;
    SilentAudio audio;
    MainWindow window(&audio, OfflineHttpClient::make());
    window.on_email(QStringLiteral("dpo@site.fr"), SOURCE, DOMAIN);

    window.open_group(); // no URL handler: the offscreen desktop has no mail client

    const QString expected = QStringLiteral(
        "⚠ Le client de messagerie n'a pas pu être ouvert (aucun client configuré, ou message "
        "trop long pour lui).");
    // Looked for in the queue of lines the console has yet to show, as the test runs no event loop
    // after open_group().
    QVERIFY(window.pending.contains(expected));
    QCOMPARE(window.statusBar()->currentMessage(), expected);
}

void TestCollectTab::export_shows_the_written_path()
{
    TempWorkdir workdir;
    SilentAudio audio;
    MainWindow window(&audio, OfflineHttpClient::make());
    window.on_email(QStringLiteral("dpo@site.fr"), SOURCE, DOMAIN);
    BoxCloser boxes;

    button(&window, QStringLiteral("📄 Export emails"))->click();

    QCOMPARE(boxes.seen.size(), 1);
    QVERIFY2(boxes.seen.first().startsWith(QStringLiteral("Export|")),
             qPrintable(boxes.seen.first()));
    // Takes everything after the first '|', which is the path exactly as the user sees it.
    const QString path = boxes.seen.first().section(QLatin1Char('|'), 1);
    QVERIFY(path.startsWith(
        QDir::toNativeSeparators(QStringLiteral("data/exports/emails_collectes_"))));
    // The box shows native separators, so they are turned back before opening. The path is
    // relative and resolves against the current directory.
    QFile file(QDir::fromNativeSeparators(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("dpo@site.fr\n\n---\n"));
}

void TestCollectTab::export_failure_shows_a_box_and_keeps_earlier_exports()
{
    TempWorkdir workdir;
    SilentAudio audio;
    MainWindow window(&audio, OfflineHttpClient::make());
    window.on_email(QStringLiteral("dpo@site.fr"), SOURCE, DOMAIN);
    // Dated a day back so that its name cannot be one of those blocked below.
    const QString earlier = window.exporter.export_emails({QStringLiteral("earlier@site.fr")},
                                                          QDateTime::currentDateTime().addDays(-1));
    QFile earlier_file(earlier);
    QVERIFY(earlier_file.open(QIODevice::ReadOnly));
    const QByteArray earlier_content = earlier_file.readAll();
    earlier_file.close();

    // Every name the export may take in the next seconds is already a folder, so the write
    // fails even for a user whom file permissions do not stop.
    const QDateTime now = QDateTime::currentDateTime();
    // Covers ten consecutive seconds: from 09:30:05, the names ending in 093005 to 093014. The
    // click has to come within that span for its name to be taken.
    for (int second = 0; second < 10; ++second) {
        const QString name
            = QStringLiteral("emails_collectes_%1.txt")
                  .arg(now.addSecs(second).toString(QStringLiteral("yyyyMMdd_HHmmss")));
        QVERIFY(QDir(window.exporter.export_dir()).mkpath(name));
    }
    BoxCloser boxes;

    button(&window, QStringLiteral("📄 Export emails"))->click();

    QCOMPARE(boxes.seen.size(), 1);
    QVERIFY2(boxes.seen.first().startsWith(
                 QStringLiteral("Export impossible|Export des emails impossible : ")),
             qPrintable(boxes.seen.first()));
    QVERIFY(earlier_file.open(QIODevice::ReadOnly));
    QCOMPARE(earlier_file.readAll(), earlier_content);
    // The window is still usable.
    QTRY_VERIFY(window.email_box->toPlainText().contains(QStringLiteral("dpo@site.fr")));
    // Generating after the failed export shows that the collected address is still held and
    // usable.
    window.generate_group();
    QVERIFY(window.body->toPlainText().contains(QStringLiteral("dpo@site.fr")));
}

QTEST_MAIN(TestCollectTab)
#include "test_collect_tab.moc"
