// Installing and removing the watch's schedule on Linux, against a fake systemctl that records
// its calls: never the real user manager.

#include "watch/watch_schedule.h"
#include "watch/watch_units.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

// Installs and removes the schedule in a temporary configuration folder, then checks three things:
// the method chosen, the files left, and the exact systemctl calls in order. FakeSystemctl sets
// how each command ends, which leads the schedule to a systemd timer, to an autostart entry, or to
// an error. One table-driven test stands apart and checks how the setup is read from the process's
// environment. Each test that installs makes its own folder and fake, so no calls or files carry
// over.
class TestWatchSchedule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void setup_honours_xdg_config_home_data();
    void setup_honours_xdg_config_home();
    void installs_and_removes_a_systemd_timer();
    void falls_back_to_autostart_without_user_systemd_data();
    void falls_back_to_autostart_without_user_systemd();
    void a_timer_systemd_refuses_leaves_nothing();
    void a_timer_systemd_will_not_stop_is_an_error();
    void an_unwritable_configuration_folder_is_an_error();
};

namespace {

// The spaces here, and the accent in the folder below, go through the unit and autostart texts to
// the files and back.
const QString EXECUTABLE = QStringLiteral("/opt/Ombrelis Pro/bin/ombrelis-pro");
const QString FOLDER = QStringLiteral("/home/zoé/Ombrelis Pro");

// A systemctl that appends its arguments to `calls`, one call a line, and ends each command
// with the status given (0 for those not given); "enable" says why it failed.
struct FakeSystemctl
{
    QString program;
    QString calls;

    // `reload` has no default: its status decides between timer and autostart, so each test must
    // choose it.
    FakeSystemctl(const QTemporaryDir &dir, int reload, int enable = 0, int disable = 0)
        : program(dir.filePath(QStringLiteral("bin/systemctl"))),
          calls(dir.filePath(QStringLiteral("calls.txt")))
    {
        // QFile does not make missing folders, so `bin` must exist before the script is opened.
        QDir().mkpath(dir.filePath(QStringLiteral("bin")));
        QFile script(program);
        if (!script.open(QIODevice::WriteOnly))
            return;
        // Each call starts with "--user", so the command is the second argument, "$2". Each arg()
        // fills the lowest number left: the calls file, then the statuses of reload, enable and
        // disable. "enable" writes its message even when it ends with 0, so an install has to go
        // by the status and not by the output.
        script.write(
            QStringLiteral("#!/bin/sh\n"
                           "printf '%s\\n' \"$*\" >> '%1'\n"
                           "case \"$2\" in\n"
                           "  daemon-reload) exit %2 ;;\n"
                           "  enable) echo 'Failed to enable unit: refusé' >&2; exit %3 ;;\n"
                           "  disable) exit %4 ;;\n"
                           "esac\n"
                           "exit 0\n")
                .arg(calls)
                .arg(reload)
                .arg(enable)
                .arg(disable)
                .toUtf8());
        // The script must be closed before it is run: Linux refuses to execute a file that is
        // still open for writing.
        script.close();
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QStringList recorded() const
    {
        // The first call creates the file, so a missing file means that systemctl was not called.
        QFile file(calls);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Each call ends with a line break; skipping empty parts drops the empty string after the
        // last one.
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};

WatchSchedule::Setup setup_in(const QTemporaryDir &dir, const QString &systemctl)
{
    WatchSchedule::Setup setup;
    setup.executable = EXECUTABLE;
    setup.working_folder = FOLDER;
    setup.config_home = dir.filePath(QStringLiteral("config"));
    // An empty path stands for a machine without systemctl.
    setup.scheduler = systemctl;
    return setup;
}

// Every file under `folder`, relative to it.
QStringList files_under(const QString &folder)
{
    QStringList files;
    // Hidden and system entries are listed too, so that a leftover dot file or broken link would
    // show. Folders are not listed: an empty one that stays behind does not count.
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        files.append(QDir(folder).relativeFilePath(entries.next()));
    // The iterator promises no order, and the tests compare whole lists.
    files.sort();
    return files;
}

QString content(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const QString RELOAD = QStringLiteral("--user daemon-reload");
const QString ENABLE = QStringLiteral("--user enable --now ombrelis-pro-watch.timer");
const QString DISABLE = QStringLiteral("--user disable --now ombrelis-pro-watch.timer");

} // namespace

void TestWatchSchedule::initTestCase()
{
#ifdef Q_OS_WIN
    // A skip in initTestCase() skips every test of the class.
    QSKIP("the fake systemctl is a shell script");
#endif
}

void TestWatchSchedule::setup_honours_xdg_config_home_data()
{
    QTest::addColumn<QByteArray>("xdg_config_home");
    QTest::addColumn<QString>("config_home");
    QTest::newRow("set") << QByteArray("/srv/zoé/config") << QStringLiteral("/srv/zoé/config");
    // A null array tells the test to unset the variable.
    QTest::newRow("unset") << QByteArray() << QDir::home().filePath(QStringLiteral(".config"));
    // The XDG rules ask for absolute paths, so a relative one gives the same folder as no
    // variable.
    QTest::newRow("relative, ignored")
        << QByteArray("config") << QDir::home().filePath(QStringLiteral(".config"));
}

void TestWatchSchedule::setup_honours_xdg_config_home()
{
    QFETCH(QByteArray, xdg_config_home);
    QFETCH(QString, config_home);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // qgetenv() returns an empty value both for a variable that is unset and for one set to
    // nothing, so which it was is kept apart.
    const bool was_set = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    if (xdg_config_home.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", xdg_config_home);
    const WatchSchedule::Setup setup = WatchSchedule::Setup::from_process();
    // The environment is put back before the comparisons, since a failed QCOMPARE leaves the
    // function at once.
    if (was_set)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(setup.config_home, config_home);
    QCOMPARE(setup.executable, QCoreApplication::applicationFilePath());
    QCOMPARE(setup.working_folder, QDir::currentPath());
}

void TestWatchSchedule::installs_and_removes_a_systemd_timer()
{
    QTemporaryDir dir;
    const FakeSystemctl systemctl(dir, 0);
    WatchSchedule schedule(setup_in(dir, systemctl.program));
    const QString config = dir.filePath(QStringLiteral("config"));

    QCOMPARE(schedule.install(WatchFrequency::Weekly), WatchSchedule::Method::SystemdTimer);
    QCOMPARE(files_under(config),
             (QStringList {QStringLiteral("systemd/user/ombrelis-pro-watch.service"),
                           QStringLiteral("systemd/user/ombrelis-pro-watch.timer")}));
    QCOMPARE(schedule.service_path(),
             config + QStringLiteral("/systemd/user/ombrelis-pro-watch.service"));
    // The files must hold exactly what watch_units produces for the same executable, folder and
    // frequency.
    QCOMPARE(content(schedule.service_path()), watch_units::service(EXECUTABLE, FOLDER));
    QCOMPARE(content(schedule.timer_path()), watch_units::timer(WatchFrequency::Weekly));
    // The reload comes first so that systemd knows the new files when it is asked to enable the
    // timer.
    QCOMPARE(systemctl.recorded(), (QStringList {RELOAD, ENABLE}));

    // Installed again by another frequency: the timer is rewritten and enabled again.
    QCOMPARE(schedule.install(WatchFrequency::Daily), WatchSchedule::Method::SystemdTimer);
    QCOMPARE(content(schedule.timer_path()), watch_units::timer(WatchFrequency::Daily));
    QCOMPARE(systemctl.recorded(), (QStringList {RELOAD, ENABLE, RELOAD, ENABLE}));

    schedule.uninstall();
    QCOMPARE(files_under(config), QStringList());
    // The timer is disabled first, and the last reload makes systemd forget the removed files.
    QCOMPARE(systemctl.recorded(), (QStringList {RELOAD, ENABLE, RELOAD, ENABLE, DISABLE, RELOAD}));
    // Nothing left to stop: nothing is asked of systemd.
    schedule.uninstall();
    // Still the six calls counted above.
    QCOMPARE(systemctl.recorded().size(), 6);
}

void TestWatchSchedule::falls_back_to_autostart_without_user_systemd_data()
{
    QTest::addColumn<QString>("case_name");
    QTest::newRow("systemctl --user fails") << "fails";
    QTest::newRow("systemctl cannot be run") << "missing";
    QTest::newRow("no systemctl") << "none";
}

void TestWatchSchedule::falls_back_to_autostart_without_user_systemd()
{
    QFETCH(QString, case_name);
    QTemporaryDir dir;
    const FakeSystemctl systemctl(dir, 1);
    // Three ways to have no user systemd: a systemctl that ends with 1, a path where there is no
    // program, and no path at all.
    const QString program = case_name == QLatin1String("fails") ? systemctl.program
        : case_name == QLatin1String("missing")
        ? dir.filePath(QStringLiteral("bin/no-such-systemctl"))
        : QString();
    WatchSchedule schedule(setup_in(dir, program));
    const QString config = dir.filePath(QStringLiteral("config"));

    QCOMPARE(schedule.install(WatchFrequency::Monthly), WatchSchedule::Method::Autostart);
    QCOMPARE(files_under(config),
             QStringList {QStringLiteral("autostart/ombrelis-pro-watch.desktop")});
    QCOMPARE(content(schedule.autostart_path()), watch_units::autostart_entry(EXECUTABLE, FOLDER));
    // The failed reload is enough to choose autostart: "enable" is not tried. In the other two
    // cases the fake is never run, so nothing is recorded.
    QCOMPARE(systemctl.recorded(),
             case_name == QLatin1String("fails") ? QStringList {RELOAD} : QStringList());

    schedule.uninstall();
    QCOMPARE(files_under(config), QStringList());

    // Once a user systemd answers, a new activation puts a timer in place of the entry.
    if (case_name == QLatin1String("fails")) {
        // The entry was just uninstalled, so it is put back for the timer to replace.
        QCOMPARE(schedule.install(WatchFrequency::Monthly), WatchSchedule::Method::Autostart);
        const QTemporaryDir elsewhere;
        const FakeSystemctl answering(elsewhere, 0);
        // Same configuration folder, another systemctl: the second schedule finds the entry the
        // first one left. The file list below no longer has it.
        WatchSchedule now_answering(setup_in(dir, answering.program));
        QCOMPARE(now_answering.install(WatchFrequency::Monthly),
                 WatchSchedule::Method::SystemdTimer);
        QCOMPARE(files_under(config),
                 (QStringList {QStringLiteral("systemd/user/ombrelis-pro-watch.service"),
                               QStringLiteral("systemd/user/ombrelis-pro-watch.timer")}));
    }
}

void TestWatchSchedule::a_timer_systemd_refuses_leaves_nothing()
{
    QTemporaryDir dir;
    const FakeSystemctl systemctl(dir, 0, 1);
    WatchSchedule schedule(setup_in(dir, systemctl.program));
    try {
        schedule.install(WatchFrequency::Weekly);
        QFAIL("the timer was installed");
    } catch (const std::runtime_error &error) {
        // The message ends with what systemctl wrote to its error output, without the final line
        // break.
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("systemd n'a pas activé le minuteur ombrelis-pro-watch.timer : "
                                "Failed to enable unit: refusé"));
    }
    QCOMPARE(files_under(dir.filePath(QStringLiteral("config"))), QStringList());
    // The second reload follows the removal of the files, so that systemd does not keep units that
    // are gone. The timer was not enabled, so no "disable" is sent.
    QCOMPARE(systemctl.recorded(), (QStringList {RELOAD, ENABLE, RELOAD}));
}

void TestWatchSchedule::a_timer_systemd_will_not_stop_is_an_error()
{
    QTemporaryDir dir;
    // Reload and enable succeed; only disable ends with 1.
    const FakeSystemctl systemctl(dir, 0, 0, 1);
    WatchSchedule schedule(setup_in(dir, systemctl.program));
    schedule.install(WatchFrequency::Weekly);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, schedule.uninstall());
    // Its files are gone all the same: systemd forgets the timer at its next reload.
    QCOMPARE(files_under(dir.filePath(QStringLiteral("config"))), QStringList());
    // The failed "disable" does not cut the removal short: the reload still follows, and the error
    // is thrown all the same.
    QCOMPARE(systemctl.recorded(), (QStringList {RELOAD, ENABLE, DISABLE, RELOAD}));
}

void TestWatchSchedule::an_unwritable_configuration_folder_is_an_error()
{
    QTemporaryDir dir;
    const FakeSystemctl systemctl(dir, 0);
    // "config" is a file: no folder can be made in it, whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("config")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    WatchSchedule schedule(setup_in(dir, systemctl.program));
    try {
        schedule.install(WatchFrequency::Weekly);
        QFAIL("the timer was installed");
    } catch (const std::runtime_error &error) {
        // Only the start is compared, as the rest of the message is not fixed here.
        QVERIFY2(QString::fromUtf8(error.what()).startsWith(QStringLiteral("Impossible d'écrire ")),
                 error.what());
    }
    // The files are written before systemd is asked anything, so a failed write leaves no call
    // behind.
    QCOMPARE(systemctl.recorded(), QStringList());
}

QTEST_GUILESS_MAIN(TestWatchSchedule)
#include "test_watch_schedule.moc"
