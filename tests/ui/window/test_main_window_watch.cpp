// The watch with the window open: a `--watch` started meanwhile hands the watch over to the
// window, which runs it on its own data and logs it; and the "🔔 Surveillance" button sits
// beside "👤 Mon identité".

#include "config.h"
#include "support/exposure_web.h"
#include "support/http_fixture.h"
#include "support/window_fixture.h"
#include "ui/dialogs/watch_dialog.h"
#include "watch/instance_channel.h"
#include "watch/watch_settings.h"
#include "web/curl_http_client.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStatusBar>
#include <QtTest>

// Checks the watch from the side of an open window, against a loopback web and with files on disk.
// The first test saves active settings, ties an InstanceChannel to the window's run_watch, then
// starts the real executable with `--watch` as a second process and follows the result through the
// status bar, the log and the saved settings. The settings and the listening channel must be in
// place before that process starts, since they are what it and the window work from. The second
// test only needs a window and clicks its button.
class TestMainWindowWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void a_watch_asked_meanwhile_runs_in_the_window();
    void the_watch_button_opens_the_dialog();
};

void TestMainWindowWatch::a_watch_asked_meanwhile_runs_in_the_window()
{
    HttpFixture server;
    exposure_web::serve(server);
    WindowFixture fixture(CurlHttpClient::loopback(server.port()));
    MainWindow &window = fixture.window;
    WatchSettings settings;
    settings.identifiers = {exposure_web::TERM};
    settings.active = true;
    settings.save(WATCH_SETTINGS_PATH);
    InstanceChannel channel(QDir::currentPath());
    channel.listen_as_window();
    QObject::connect(&channel, &InstanceChannel::watch_requested, &window, &MainWindow::run_watch);

    QProcess command;
    command.start(QStringLiteral(OMBRELIS_EXECUTABLE), {QStringLiteral("--watch")});
    // Polling keeps this process's event loop running, so the window can act while the command
    // runs. A command that failed to start would also be NotRunning, hence the check of its output
    // below.
    QTRY_VERIFY_WITH_TIMEOUT(command.state() == QProcess::NotRunning, 20000);
    QCOMPARE(command.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(command.readAllStandardOutput()).trimmed(),
             QStringLiteral("La fenêtre ouverte fait la surveillance."));

    // The command may end before the window's watch does, so the watch gets its own, longer wait.
    QTRY_VERIFY_WITH_TIMEOUT(!window.watching(), 60000);
    QVERIFY(window.statusBar()->currentMessage().startsWith(
        QStringLiteral("🔔 🎯 4 nouvelle(s) page(s) montrent votre identifiant.")));
    QFile log(WATCH_LOG_PATH);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(log.readAll());
    QVERIFY2(line.contains(exposure_web::TERM) && line.contains(QStringLiteral("code de sortie 0")),
             qPrintable(line));
    // Read again from the file: the local `settings` still holds what was saved before the run.
    QVERIFY(WatchSettings::load(WATCH_SETTINGS_PATH).last_watch.isValid());
}

void TestMainWindowWatch::the_watch_button_opens_the_dialog()
{
    WindowFixture fixture;
    QPushButton *watch = widget<QPushButton>(fixture.window, "watch_button");
    QCOMPARE(watch->text(), QStringLiteral("🔔 Surveillance"));
    QCOMPARE(watch->parentWidget(),
             widget<QPushButton>(fixture.window, "identity_button")->parentWidget());
    watch->click();
    QTRY_VERIFY(widget<WatchDialog>(fixture.window, "watch_dialog")->isVisible());
}

QTEST_MAIN(TestMainWindowWatch)
#include "test_main_window_watch.moc"
