// The files that start the watch: the systemd user units, the autostart entry and the Windows
// task, with the program's path quoted as each of them reads it.

#include "watch/watch_task.h"
#include "watch/watch_units.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <stdexcept>

class TestWatchUnits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void systemd_command_quotes_the_path_data();
    void systemd_command_quotes_the_path();
    void systemd_command_refuses_what_systemd_refuses_data();
    void systemd_command_refuses_what_systemd_refuses();
    void desktop_exec_argument_escapes_by_both_rules_data();
    void desktop_exec_argument_escapes_by_both_rules();
    void timer_runs_by_the_frequency_data();
    void timer_runs_by_the_frequency();
    void units_pass_systemd_analyze_verify();
    void autostart_entry_passes_desktop_file_validate();
    void task_xml_runs_the_watch_by_the_frequency_data();
    void task_xml_runs_the_watch_by_the_frequency();
};

namespace {

const QString FOLDER = QStringLiteral("/home/zoé/Mes données 100%");

void write(const QString &path, const QString &text)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(text.toUtf8());
}

// The elements of an XML document, as "parent/child" paths with their texts.
QMap<QString, QString> elements_of(const QString &xml)
{
    QMap<QString, QString> found;
    QXmlStreamReader reader(xml);
    QStringList path;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            path.append(reader.name().toString());
            found.insert(path.join(u'/'), QString());
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            found[path.join(u'/')] += reader.text().toString();
        } else if (reader.isEndElement()) {
            path.removeLast();
        }
    }
    if (reader.hasError())
        found.insert(QStringLiteral("error"), reader.errorString());
    return found;
}

} // namespace

void TestWatchUnits::systemd_command_quotes_the_path_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("word");
    QTest::newRow("plain") << "/usr/bin/ombrelis-pro"
                           << "\"/usr/bin/ombrelis-pro\"";
    QTest::newRow("spaces") << "/home/zoé/Mes programmes/ombrelis pro"
                            << "\"/home/zoé/Mes programmes/ombrelis pro\"";
    QTest::newRow("specifier") << "/opt/100%/%h/ombrelis-pro"
                               << "\"/opt/100%%/%%h/ombrelis-pro\"";
    QTest::newRow("dollar taken literally") << "/opt/$HOME/ombrelis-pro"
                                            << "\"/opt/$HOME/ombrelis-pro\"";
    QTest::newRow("separator") << "/opt/a ; b/ombrelis-pro"
                               << "\"/opt/a ; b/ombrelis-pro\"";
}

void TestWatchUnits::systemd_command_quotes_the_path()
{
    QFETCH(QString, path);
    QFETCH(QString, word);
    QCOMPARE(watch_units::systemd_command(path), word);
    // The working folder is the whole value, its specifier sign doubled.
    QCOMPARE(watch_units::service(path, FOLDER),
             QStringLiteral("[Unit]\n"
                            "Description=Ombrelis Pro : surveillance de vos identifiants\n"
                            "\n"
                            "[Service]\n"
                            "Type=oneshot\n"
                            "WorkingDirectory=/home/zoé/Mes données 100%%\n"
                            "ExecStart=%1 --watch\n")
                 .arg(word));
}

void TestWatchUnits::systemd_command_refuses_what_systemd_refuses_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("backslash") << "/opt/a\\b/ombrelis-pro";
    QTest::newRow("double quote") << "/opt/a\"b/ombrelis-pro";
    QTest::newRow("apostrophe") << "/home/o'neil/ombrelis-pro";
    QTest::newRow("line break") << "/opt/a\nExecStartPre=/bin/evil/ombrelis-pro";
    QTest::newRow("tab") << "/opt/a\tb/ombrelis-pro";
}

void TestWatchUnits::systemd_command_refuses_what_systemd_refuses()
{
    QFETCH(QString, path);
    // As the program's path, and as the working folder.
    for (const auto &[executable, folder] :
         {std::pair {path, FOLDER}, std::pair {QStringLiteral("/usr/bin/ombrelis-pro"), path}}) {
        try {
            watch_units::service(executable, folder);
            QFAIL("the path was written");
        } catch (const std::runtime_error &error) {
            QVERIFY2(QString::fromUtf8(error.what())
                         .endsWith(QStringLiteral("contient un caractère qu'un minuteur systemd "
                                                  "n'accepte pas")),
                     error.what());
        }
    }
}

void TestWatchUnits::desktop_exec_argument_escapes_by_both_rules_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("argument");
    QTest::newRow("spaces") << "/home/zoé/Mes programmes/ombrelis-pro"
                            << "\"/home/zoé/Mes programmes/ombrelis-pro\"";
    QTest::newRow("field code") << "/opt/100%u/ombrelis-pro"
                                << "\"/opt/100%%u/ombrelis-pro\"";
    // Each of these takes a backslash by the quoting rule; the backslash is doubled by the
    // string rule.
    QTest::newRow("dollar") << "/opt/$HOME/x"
                            << "\"/opt/\\\\$HOME/x\"";
    QTest::newRow("backtick") << "/opt/`id`/x"
                              << "\"/opt/\\\\`id\\\\`/x\"";
    QTest::newRow("double quote") << "/opt/a\"b/x"
                                  << "\"/opt/a\\\\\"b/x\"";
    QTest::newRow("backslash") << "/opt/a\\b/x"
                               << "\"/opt/a\\\\\\\\b/x\"";
    QTest::newRow("apostrophe") << "/home/o'neil/x"
                                << "\"/home/o'neil/x\"";
}

void TestWatchUnits::desktop_exec_argument_escapes_by_both_rules()
{
    QFETCH(QString, path);
    QFETCH(QString, argument);
    QCOMPARE(watch_units::desktop_exec_argument(path), argument);
    QVERIFY(watch_units::autostart_entry(path, FOLDER)
                .contains(
                    QStringLiteral("\nExec=%1 --watch --if-due\nPath=%2\n").arg(argument, FOLDER)));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             watch_units::autostart_entry(QStringLiteral("/opt/a\nb"), FOLDER));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             watch_units::autostart_entry(path, QStringLiteral("/opt/a\nb")));
    // The working folder is a plain string value: only its backslashes are escaped.
    QVERIFY(watch_units::autostart_entry(path, QStringLiteral("/opt/a\\b $x"))
                .contains(QStringLiteral("\nPath=/opt/a\\\\b $x\n")));
}

void TestWatchUnits::timer_runs_by_the_frequency_data()
{
    QTest::addColumn<WatchFrequency>("frequency");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("on_calendar");
    QTest::newRow("daily") << WatchFrequency::Daily << "chaque jour"
                           << "daily";
    QTest::newRow("weekly") << WatchFrequency::Weekly << "chaque semaine"
                            << "weekly";
    QTest::newRow("monthly") << WatchFrequency::Monthly << "chaque mois"
                             << "monthly";
}

void TestWatchUnits::timer_runs_by_the_frequency()
{
    QFETCH(WatchFrequency, frequency);
    QFETCH(QString, description);
    QFETCH(QString, on_calendar);
    QCOMPARE(watch_units::timer(frequency),
             QStringLiteral("[Unit]\n"
                            "Description=Ombrelis Pro : surveillance %1\n"
                            "\n"
                            "[Timer]\n"
                            "OnCalendar=%2\n"
                            "Persistent=true\n"
                            "RandomizedDelaySec=3600\n"
                            "\n"
                            "[Install]\n"
                            "WantedBy=timers.target\n")
                 .arg(description, on_calendar));
}

void TestWatchUnits::units_pass_systemd_analyze_verify()
{
    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty())
        QSKIP("systemd-analyze is not installed");
    QTemporaryDir dir;
    // The service runs a real program (verify checks that it exists and may be run) through a
    // path of spaces, a specifier sign and a dollar: verify finds it only when the quoting
    // keeps it one word, as written.
    const QString odd_folder = dir.filePath(QStringLiteral("Mes programmes 100% $HOME é"));
    QVERIFY(QDir().mkpath(odd_folder));
    const QString executable = odd_folder + QStringLiteral("/ombrelis pro");
    QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), executable));
    const QString units = dir.filePath(QStringLiteral("config/systemd/user"));
    QVERIFY(QDir().mkpath(units));
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    for (const WatchFrequency frequency : watch_frequency::all()) {
        write(units + u'/' + watch_units::SERVICE_NAME,
              watch_units::service(executable, odd_folder));
        write(units + u'/' + watch_units::TIMER_NAME, watch_units::timer(frequency));
        QProcess verify;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A user manager's paths, without a running one.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           dir.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        verify.setProcessEnvironment(environment);
        verify.start(analyze,
                     {QStringLiteral("--user"), QStringLiteral("verify"),
                      units + u'/' + watch_units::TIMER_NAME,
                      units + u'/' + watch_units::SERVICE_NAME});
        QVERIFY(verify.waitForFinished(60000));
        const QByteArray said = verify.readAllStandardError() + verify.readAllStandardOutput();
        QVERIFY2(verify.exitStatus() == QProcess::NormalExit && verify.exitCode() == 0,
                 said.constData());
        QVERIFY2(said.trimmed().isEmpty(), said.constData());
    }

    // The check is a real one: a service whose path lost its quoting fails it.
    QString unquoted = watch_units::service(executable, odd_folder);
    unquoted.replace(watch_units::systemd_command(executable), executable);
    write(units + u'/' + watch_units::SERVICE_NAME, unquoted);
    QProcess verify;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    verify.setProcessEnvironment(environment);
    verify.start(analyze,
                 {QStringLiteral("--user"), QStringLiteral("verify"),
                  units + u'/' + watch_units::SERVICE_NAME});
    QVERIFY(verify.waitForFinished(60000));
    QVERIFY(verify.exitCode() != 0);
}

void TestWatchUnits::autostart_entry_passes_desktop_file_validate()
{
    const QString validate
        = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validate.isEmpty())
        QSKIP("desktop-file-validate is not installed");
    QTemporaryDir dir;
    const QString entry = dir.filePath(watch_units::AUTOSTART_NAME);
    write(entry,
          watch_units::autostart_entry(
              QStringLiteral("/home/zoé/Mes programmes/100% \"$HOME\" `x` \\/ombrelis-pro"),
              QStringLiteral("/home/zoé/Mes données \\ 100% $HOME")));
    QProcess check;
    check.start(validate, {entry});
    QVERIFY(check.waitForFinished(60000));
    const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
    QVERIFY2(check.exitCode() == 0 && said.trimmed().isEmpty(), said.constData());
}

void TestWatchUnits::task_xml_runs_the_watch_by_the_frequency_data()
{
    QTest::addColumn<WatchFrequency>("frequency");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QString>("schedule");
    QTest::addColumn<QString>("value");
    const QString trigger = QStringLiteral("Task/Triggers/CalendarTrigger/");
    QTest::newRow("daily") << WatchFrequency::Daily
                           << QDateTime(QDate(2027, 1, 2), QTime(18, 45, 59))
                           << trigger + "ScheduleByDay/DaysInterval"
                           << "1";
    // 2 January 2027 is a Saturday.
    QTest::newRow("weekly") << WatchFrequency::Weekly
                            << QDateTime(QDate(2027, 1, 2), QTime(18, 45, 59))
                            << trigger + "ScheduleByWeek/DaysOfWeek/Saturday"
                            << "";
    // Every month has a 28th.
    QTest::newRow("monthly on the 31st")
        << WatchFrequency::Monthly << QDateTime(QDate(2027, 1, 31), QTime(18, 45, 59))
        << trigger + "ScheduleByMonth/DaysOfMonth/Day"
        << "28";
}

void TestWatchUnits::task_xml_runs_the_watch_by_the_frequency()
{
    QFETCH(WatchFrequency, frequency);
    QFETCH(QDateTime, start);
    QFETCH(QString, schedule);
    QFETCH(QString, value);
    const QString executable = QStringLiteral("C:/Program Files/Ombrelis & <Pro>/ombrelis-pro.exe");
    const QMap<QString, QString> elements = elements_of(
        watch_task::xml(executable, QStringLiteral("D:/Données & <Zoé>"), frequency, start));
    QVERIFY2(!elements.contains(QStringLiteral("error")),
             qPrintable(elements.value(QStringLiteral("error"))));
    QCOMPARE(elements.value(QStringLiteral("Task/Actions/Exec/Command")),
             QStringLiteral("C:\\Program Files\\Ombrelis & <Pro>\\ombrelis-pro.exe"));
    QCOMPARE(elements.value(QStringLiteral("Task/Actions/Exec/Arguments")),
             QStringLiteral("--watch"));
    QCOMPARE(elements.value(QStringLiteral("Task/Actions/Exec/WorkingDirectory")),
             QStringLiteral("D:\\Données & <Zoé>"));
    QCOMPARE(elements.value(QStringLiteral("Task/Settings/StartWhenAvailable")),
             QStringLiteral("true"));
    QCOMPARE(elements.value(QStringLiteral("Task/Triggers/CalendarTrigger/StartBoundary")),
             start.toString(QStringLiteral("yyyy-MM-ddTHH:mm:00")));
    QCOMPARE(elements.value(QStringLiteral("Task/Triggers/CalendarTrigger/RandomDelay")),
             QStringLiteral("PT1H"));
    QVERIFY2(elements.contains(schedule), qPrintable(elements.keys().join(u'\n')));
    QCOMPARE(elements.value(schedule), value);
    if (frequency == WatchFrequency::Monthly) {
        QCOMPARE(elements.value(QStringLiteral("Task/Triggers/CalendarTrigger/ScheduleByMonth/"
                                               "Months/December"),
                                QStringLiteral("absent")),
                 QString());
    }
}

QTEST_GUILESS_MAIN(TestWatchUnits)
#include "test_watch_units.moc"
