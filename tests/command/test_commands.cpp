// The program's commands without a window, run as the person runs them: the real executable
// in a temporary working folder, without a display. None of these cases reaches a network.

#include "config.h"
#include "support/temp_workdir.h"
#include "watch/instance_channel.h"
#include "watch/watch_settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

namespace {

struct Outcome
{
    int status = -1;
    QString out;
    QString err;
};

Outcome run(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(OMBRELIS_EXECUTABLE), arguments);
    if (!process.waitForFinished(60000))
        qFatal("the command did not end");
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A data folder the program cannot use: `data` is a file.
void spoil_data_folder()
{
    QFile file(QStringLiteral("data"));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void help_lists_the_commands();
    void a_bad_line_is_told_with_the_help();
    void a_bad_data_folder_is_told_data();
    void a_bad_data_folder_is_told();
    void a_watch_without_identifiers_is_told();
    void a_watch_not_due_does_nothing();
    void the_window_opens_once_the_running_watch_ends();
};

void TestCommands::help_lists_the_commands()
{
    TempWorkdir workdir;
    const Outcome help = run({QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    QVERIFY(help.out.contains(QStringLiteral("--scan \"IDENTIFIANT\"")));
    QVERIFY(help.out.contains(QStringLiteral("--watch")));
    QVERIFY(help.out.contains(QStringLiteral("--if-due")));
}

void TestCommands::a_bad_line_is_told_with_the_help()
{
    TempWorkdir workdir;
    const Outcome bad = run({QStringLiteral("--scan")});
    QCOMPARE(bad.status, 1);
    QVERIFY(bad.err.startsWith(QStringLiteral("⚠ --scan attend l'identifiant à rechercher.")));
    QVERIFY(bad.err.contains(QStringLiteral("Utilisation : ombrelis-pro")));
}

void TestCommands::a_bad_data_folder_is_told_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("scan") << QStringList {QStringLiteral("--scan"), QStringLiteral("0612345678")};
    QTest::newRow("watch") << QStringList {QStringLiteral("--watch")};
}

void TestCommands::a_bad_data_folder_is_told()
{
    QFETCH(QStringList, arguments);
    TempWorkdir workdir;
    spoil_data_folder();
    const Outcome outcome = run(arguments);
    QCOMPARE(outcome.status, 1);
    QVERIFY2(outcome.err.startsWith(QStringLiteral("⚠ ")), qPrintable(outcome.err));
    QVERIFY2(outcome.err.contains(QStringLiteral("data")), qPrintable(outcome.err));
    QVERIFY(outcome.out.isEmpty());
}

void TestCommands::a_watch_without_identifiers_is_told()
{
    TempWorkdir workdir;
    const Outcome outcome = run({QStringLiteral("--watch")});
    QCOMPARE(outcome.status, 1);
    QCOMPARE(outcome.err.trimmed(),
             QStringLiteral("⚠ Aucun identifiant à surveiller : "
                            "choisissez-les dans « 🔔 Surveillance »."));
}

void TestCommands::a_watch_not_due_does_nothing()
{
    TempWorkdir workdir;
    WatchSettings settings;
    settings.identifiers = {QStringLiteral("0612345678")};
    settings.active = true;
    settings.last_watch = QDateTime::currentDateTime().addSecs(-3600);
    settings.save(WATCH_SETTINGS_PATH);
    const Outcome outcome = run({QStringLiteral("--watch"), QStringLiteral("--if-due")});
    QCOMPARE(outcome.status, 0);
    QVERIFY2(outcome.out.startsWith(QStringLiteral("Surveillance non due")),
             qPrintable(outcome.out));
    QVERIFY(!QFile::exists(DB_PATH));
}

// A watch holds the data folder: the window started meanwhile waits, and builds itself (and
// so opens the database) only once the watch lets the folder go.
void TestCommands::the_window_opens_once_the_running_watch_ends()
{
    TempWorkdir workdir;
    auto watch = std::make_unique<InstanceChannel>(QDir::currentPath());
    watch->listen_as_watch();
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    window.setProcessEnvironment(environment);
    window.start(QStringLiteral(OMBRELIS_EXECUTABLE), QStringList {});
    QVERIFY(window.waitForStarted());
    QTest::qWait(2000);
    QCOMPARE(window.state(), QProcess::Running);
    QVERIFY(!QFile::exists(DB_PATH));

    watch.reset();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(DB_PATH), 20000);
    QCOMPARE(window.state(), QProcess::Running);
    window.kill();
    window.waitForFinished();
}

QTEST_GUILESS_MAIN(TestCommands)
#include "test_commands.moc"
