// The "🔔 Surveillance" dialog, offscreen in a temporary folder, with a fake systemctl.

#include "support/dialog_closer.h"
#include "ui/dialogs/watch_dialog.h"
#include "watch/watch_log.h"
#include "watch/watch_units.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Finds a child by object name and type through the whole widget tree. A wrong name and a right
// name on another widget type both give null, and qFatal then aborts the whole run, so callers use
// the result unchecked.
template<typename Widget>
Widget *field(const QDialog &dialog, const char *name)
{
    auto *widget = dialog.findChild<Widget *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no widget named %s", name);
    return widget;
}

// The listed identifiers, "☑ " before the ticked ones.
QStringList listed(const QDialog &dialog)
{
    const auto *list = field<QListWidget>(dialog, "watch_identifiers");
    QStringList rows;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        rows.append((item->checkState() == Qt::Checked ? QStringLiteral("☑ ") : QString())
                    + item->text());
    }
    return rows;
}

// Ticks the row whose text is exactly `identifier`, as a user's click on its box would. The
// comparison below returns from this helper alone; the calling test goes on, already marked as
// failed.
void tick(const QDialog &dialog, const QString &identifier)
{
    const QList<QListWidgetItem *> items
        = field<QListWidget>(dialog, "watch_identifiers")->findItems(identifier, Qt::MatchExactly);
    // One row is required before first() is taken, which an empty list does not allow; two rows
    // would mean an identifier listed twice.
    QCOMPARE(items.size(), 1);
    items.first()->setCheckState(Qt::Checked);
}

// A temporary data folder, configuration folder and systemctl that answers with `reload`
// and `enable` as its statuses.
struct Rig
{
    // Declared first because members are built in order: the paths below are all derived from it.
    // It is also destroyed last, taking the test's files with it.
    QTemporaryDir dir;
    IdentityStore identity {dir.filePath(QStringLiteral("data/identity.ini"))};
    // Only the path is set here. The file is left absent, so a dialog opened on a new rig starts
    // from the default settings.
    QString settings_path = dir.filePath(QStringLiteral("data/watch.ini"));
    QString log_path = dir.filePath(QStringLiteral("logs/watch.log"));
    QString config = dir.filePath(QStringLiteral("config"));
    QString systemctl = dir.filePath(QStringLiteral("systemctl"));

    // Rig(1) makes daemon-reload fail, which leads to the start at login; Rig(0, 1) lets the
    // reload pass and refuses the timer, which leads to the error box.
    explicit Rig(int reload = 0, int enable = 0)
    {
        QFile script(systemctl);
        if (script.open(QIODevice::WriteOnly)) {
            // The subcommand is read from the second argument, so the script expects one argument
            // before it. arg() fills the lowest marker first: `reload` goes to %1, `enable` to %2.
            // The error text is printed whatever `enable` is, and subcommands not listed succeed.
            script.write(QStringLiteral("#!/bin/sh\n"
                                        "case \"$2\" in\n"
                                        "  daemon-reload) exit %1 ;;\n"
                                        "  enable) echo 'Failed to enable unit' >&2; exit %2 ;;\n"
                                        "esac\n"
                                        "exit 0\n")
                             .arg(reload)
                             .arg(enable)
                             .toUtf8());
            // Closing flushes the script to disk before anything can run it.
            script.close();
        }
        // A file made by QFile is not executable, and the schedule has to start this one as a
        // program.
        QFile::setPermissions(systemctl, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // These values become the two rows the dialog offers: the address, then first and last
        // name joined as "Zoé Martin".
        identity.save({QStringLiteral("Zoé"),
                       QStringLiteral("Martin"),
                       QStringLiteral("zoe@exemple.fr"),
                       {}});
    }

    // Builds a new schedule on each call. What links two dialogs of a test is the state on disk
    // under `dir`, not a shared object.
    WatchSchedule schedule() const
    {
        WatchSchedule::Setup setup;
        setup.executable = QStringLiteral("/usr/bin/ombrelis-pro");
        setup.working_folder = dir.path();
        setup.config_home = config;
        setup.scheduler = systemctl;
        return WatchSchedule(setup);
    }

    // `relative` is taken from the configuration folder, for example "systemd/user/" or
    // "autostart/" followed by a unit name.
    bool exists(const QString &relative) const { return QFile::exists(config + u'/' + relative); }
};

} // namespace

// Each test builds its own Rig, drives a real WatchDialog through its widgets' object names, then
// compares the labels with what was written to the settings file and the configuration folder.
// Renaming an object or rewording a French label in the dialog therefore has to be followed here.
class TestWatchDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void offers_the_identity_unticked();
    void activates_and_stops_a_systemd_timer();
    void says_when_it_runs_at_login_instead();
    void a_schedule_refused_leaves_the_watch_off();
    void a_settings_file_that_cannot_be_written_installs_nothing();
    void shows_the_end_of_the_log();
};

// A skip in initTestCase skips all the tests of the class, so none of them needs its own platform
// check.
void TestWatchDialog::initTestCase()
{
#ifdef Q_OS_WIN
    QSKIP("the fake systemctl is a shell script");
#endif
}

void TestWatchDialog::offers_the_identity_unticked()
{
    Rig rig;
    WatchDialog dialog(rig.identity, rig.schedule(), rig.settings_path, rig.log_path);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("🔔 Surveillance"));
    // The missing "☑ " is the check here: identity values are offered, but watching them is left
    // to the user.
    QCOMPARE(listed(dialog),
             (QStringList {QStringLiteral("zoe@exemple.fr"), QStringLiteral("Zoé Martin")}));
    auto *frequency = field<QComboBox>(dialog, "watch_frequency");
    // Weekly is the default and sits at index 1, between daily at 0 and monthly at 2. The later
    // tests choose a frequency by these indexes.
    QCOMPARE(frequency->currentText(), QStringLiteral("chaque semaine"));
    QCOMPARE(frequency->count(), 3);
    QCOMPARE(frequency->itemText(0), QStringLiteral("chaque jour"));
    QCOMPARE(frequency->itemText(2), QStringLiteral("chaque mois"));
    auto *new_identifier = field<QLineEdit>(dialog, "watch_new_identifier");
    QCOMPARE(new_identifier->accessibleName(), QStringLiteral("Ajouter un identifiant"));
    QCOMPARE(new_identifier->placeholderText(), QStringLiteral("Ajouter un identifiant"));
    QCOMPARE(field<QPushButton>(dialog, "watch_add")->text(), QStringLiteral("➕ Ajouter"));
    QCOMPARE(field<QPushButton>(dialog, "watch_close")->text(), QStringLiteral("Fermer"));
    QCOMPARE(field<QLabel>(dialog, "watch_last")->text(), QStringLiteral("jamais"));
    QCOMPARE(field<QLabel>(dialog, "watch_next")->text(), QStringLiteral("—"));
    QCOMPARE(field<QLabel>(dialog, "watch_state")->text(), QStringLiteral("Surveillance arrêtée."));
    QVERIFY(field<QPlainTextEdit>(dialog, "watch_log")->isReadOnly());
    // Nothing ticked, nothing on: neither switch can be used.
    QVERIFY(!field<QPushButton>(dialog, "watch_activate")->isEnabled());
    QVERIFY(!field<QPushButton>(dialog, "watch_stop")->isEnabled());
    // One ticked row is enough to enable activation.
    tick(dialog, QStringLiteral("Zoé Martin"));
    QVERIFY(field<QPushButton>(dialog, "watch_activate")->isEnabled());

    // Added ticked, trimmed, once; an empty field adds nothing.
    new_identifier->setText(QStringLiteral("  06 12 34 56 78 "));
    // Only the outer spaces go: "  06 12 34 56 78 " becomes "06 12 34 56 78".
    field<QPushButton>(dialog, "watch_add")->click();
    QCOMPARE(new_identifier->text(), QString());
    new_identifier->setText(QStringLiteral("zoe@exemple.fr"));
    // Return in the field does the same as the button. The address is already listed, so its row
    // gets ticked instead of a second one being added.
    QTest::keyClick(new_identifier, Qt::Key_Return);
    new_identifier->setText(QStringLiteral("   "));
    field<QPushButton>(dialog, "watch_add")->click();
    // Three rows from three additions and one tick: the address ticked by the duplicate, the name
    // by tick(), the number added ticked, and nothing from the blank text.
    QCOMPARE(listed(dialog),
             (QStringList {QStringLiteral("☑ zoe@exemple.fr"), QStringLiteral("☑ Zoé Martin"),
                           QStringLiteral("☑ 06 12 34 56 78")}));
    // Nothing is saved before the watch is switched on.
    QVERIFY(!QFile::exists(rig.settings_path));
}

void TestWatchDialog::activates_and_stops_a_systemd_timer()
{
    Rig rig;
    // Collects the message boxes shown during the whole test; the last line expects none.
    DialogCloser closer;
    {
        WatchDialog dialog(rig.identity, rig.schedule(), rig.settings_path, rig.log_path);
        // open() shows the dialog without blocking, so the test can go on and later check that
        // activating did not close it.
        dialog.open();
        field<QLineEdit>(dialog, "watch_new_identifier")->setText(QStringLiteral("zozo75"));
        field<QPushButton>(dialog, "watch_add")->click();
        tick(dialog, QStringLiteral("zoe@exemple.fr"));
        field<QComboBox>(dialog, "watch_frequency")->setCurrentIndex(0);
        // The one second margin allows for a stored time cut to whole seconds: 10:00:00 read back
        // would otherwise fall before a bound taken at 10:00:00.7.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        field<QPushButton>(dialog, "watch_activate")->click();

        const WatchSettings saved = WatchSettings::load(rig.settings_path);
        // The order is that of the list, not of the ticks: "zozo75" was ticked first but sits
        // below the identity's rows. "Zoé Martin", left unticked, is not saved.
        QCOMPARE(saved.identifiers,
                 (QStringList {QStringLiteral("zoe@exemple.fr"), QStringLiteral("zozo75")}));
        QCOMPARE(saved.frequency, WatchFrequency::Daily);
        QVERIFY(saved.active);
        QVERIFY(saved.activated >= before && saved.activated <= QDateTime::currentDateTime());
        QVERIFY(rig.exists(QStringLiteral("systemd/user/") + watch_units::TIMER_NAME));
        QVERIFY(rig.exists(QStringLiteral("systemd/user/") + watch_units::SERVICE_NAME));
        QCOMPARE(field<QLabel>(dialog, "watch_state")->text(),
                 QStringLiteral("✅ Surveillance activée, chaque jour (minuteur systemd de "
                                "l'utilisateur)."));
        // With no watch run yet, the next one is counted from the activation: one day later for
        // the daily frequency.
        QCOMPARE(field<QLabel>(dialog, "watch_next")->text(),
                 saved.activated.addDays(1).toString(QStringLiteral("dd/MM/yyyy HH:mm")));
        QCOMPARE(field<QLabel>(dialog, "watch_last")->text(), QStringLiteral("jamais"));
        QVERIFY(field<QPushButton>(dialog, "watch_stop")->isEnabled());
        QVERIFY(dialog.isVisible());
    }

    // Opened again: the watched identifiers ticked, the identity's name offered unticked.
    WatchDialog dialog(rig.identity, rig.schedule(), rig.settings_path, rig.log_path);
    QCOMPARE(listed(dialog),
             (QStringList {QStringLiteral("☑ zoe@exemple.fr"), QStringLiteral("Zoé Martin"),
                           QStringLiteral("☑ zozo75")}));
    QCOMPARE(field<QComboBox>(dialog, "watch_frequency")->currentText(),
             QStringLiteral("chaque jour"));
    QCOMPARE(field<QLabel>(dialog, "watch_state")->text(),
             QStringLiteral("Surveillance active, chaque jour."));

    // Stopping removes both units and clears `active`, but keeps the two identifiers, so the watch
    // can be switched on again without choosing them anew.
    field<QPushButton>(dialog, "watch_stop")->click();
    QVERIFY(!WatchSettings::load(rig.settings_path).active);
    QCOMPARE(WatchSettings::load(rig.settings_path).identifiers.size(), 2);
    QVERIFY(!rig.exists(QStringLiteral("systemd/user/") + watch_units::TIMER_NAME));
    QVERIFY(!rig.exists(QStringLiteral("systemd/user/") + watch_units::SERVICE_NAME));
    QCOMPARE(field<QLabel>(dialog, "watch_state")->text(), QStringLiteral("Surveillance arrêtée."));
    QCOMPARE(field<QLabel>(dialog, "watch_next")->text(), QStringLiteral("—"));
    QVERIFY(!field<QPushButton>(dialog, "watch_stop")->isEnabled());
    QCOMPARE(closer.boxes.size(), 0);
}

void TestWatchDialog::says_when_it_runs_at_login_instead()
{
    // daemon-reload exits with 1, so the user's systemd counts as unusable and the dialog falls
    // back on an autostart entry. That is a success with another wording, not an error.
    Rig rig(1);
    WatchDialog dialog(rig.identity, rig.schedule(), rig.settings_path, rig.log_path);
    tick(dialog, QStringLiteral("Zoé Martin"));
    field<QComboBox>(dialog, "watch_frequency")->setCurrentIndex(2);
    field<QPushButton>(dialog, "watch_activate")->click();
    QCOMPARE(field<QLabel>(dialog, "watch_state")->text(),
             QStringLiteral("✅ Surveillance activée, chaque mois (lancement à l'ouverture de "
                            "session)."));
    QVERIFY(rig.exists(QStringLiteral("autostart/") + watch_units::AUTOSTART_NAME));
    field<QPushButton>(dialog, "watch_stop")->click();
    // Stopping has to undo the fallback too, not just the systemd units.
    QVERIFY(!rig.exists(QStringLiteral("autostart/") + watch_units::AUTOSTART_NAME));
}

void TestWatchDialog::a_schedule_refused_leaves_the_watch_off()
{
    // The reload succeeds and `enable` exits with 1. Unlike a failed reload, this is reported and
    // no login entry is tried in the expected message.
    Rig rig(0, 1);
    DialogCloser closer;
    WatchDialog dialog(rig.identity, rig.schedule(), rig.settings_path, rig.log_path);
    tick(dialog, QStringLiteral("zoe@exemple.fr"));
    field<QPushButton>(dialog, "watch_activate")->click();
    // A seen box reads "title|text". The text ends with what the script wrote to its error output,
    // without the line break that echo adds.
    QCOMPARE(closer.seen(),
             QStringList {QStringLiteral(
                 "🔔 Surveillance|La surveillance n'a pas pu être planifiée : systemd n'a pas "
                 "activé le minuteur ombrelis-pro-watch.timer : Failed to enable unit")});
    // The text carries another program's output, so it must not be interpreted as markup.
    QCOMPARE(closer.boxes.first().format, Qt::PlainText);
    // The choice is kept, switched off.
    const WatchSettings saved = WatchSettings::load(rig.settings_path);
    QCOMPARE(saved.identifiers, QStringList {QStringLiteral("zoe@exemple.fr")});
    QVERIFY(!saved.active);
    QCOMPARE(field<QLabel>(dialog, "watch_state")->text(), QStringLiteral("Surveillance arrêtée."));
    QCOMPARE(field<QLabel>(dialog, "watch_next")->text(), QStringLiteral("—"));
    QVERIFY(!field<QPushButton>(dialog, "watch_stop")->isEnabled());
}

void TestWatchDialog::a_settings_file_that_cannot_be_written_installs_nothing()
{
    Rig rig;
    DialogCloser closer;
    // "data/watch.ini" cannot be made inside a file.
    const QString blocked = rig.dir.filePath(QStringLiteral("blocked"));
    // A regular file stands where the settings folder would be. This makes the write fail whatever
    // the user's rights, which file permissions would not do for root.
    QFile blocker(blocked);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    WatchDialog dialog(rig.identity, rig.schedule(), blocked + QStringLiteral("/watch.ini"),
                       rig.log_path);
    tick(dialog, QStringLiteral("zoe@exemple.fr"));
    field<QPushButton>(dialog, "watch_activate")->click();
    QCOMPARE(closer.boxes.size(), 1);
    // Only the start is compared, since the rest of the message varies; the full text is printed
    // on failure.
    QVERIFY2(closer.boxes.first().text.startsWith(
                 QStringLiteral("La surveillance n'a pas pu être enregistrée : Impossible de "
                                "créer le fichier de surveillance ")),
             qPrintable(closer.boxes.first().text));
    // Not even the configuration folder exists, so a failed save stops the activation before
    // anything is scheduled. The reverse order could leave a timer running without settings.
    QVERIFY(!QDir(rig.config).exists());
    QCOMPARE(field<QLabel>(dialog, "watch_state")->text(), QStringLiteral("Surveillance arrêtée."));
    QVERIFY(!field<QPushButton>(dialog, "watch_stop")->isEnabled());
}

void TestWatchDialog::shows_the_end_of_the_log()
{
    Rig rig;
    const WatchLog log(rig.log_path);
    const QDateTime start(QDate(2027, 1, 1), QTime(4, 0));
    QStringList lines;
    // Writes five lines more than the dialog shows, days 0 to LOG_LINES + 4, so the cut at the
    // oldest end can be seen.
    for (int day = 0; day < WatchDialog::LOG_LINES + 5; ++day) {
        WatchCounts counts;
        counts.late_requests = day;
        log.append(start.addDays(day), {QStringLiteral("zoe@exemple.fr")}, counts, 0);
        lines.append(
            WatchLog::line(start.addDays(day), {QStringLiteral("zoe@exemple.fr")}, counts, 0));
    }
    WatchSettings settings;
    settings.identifiers = {QStringLiteral("zoe@exemple.fr")};
    settings.active = true;
    settings.activated = start;
    settings.last_watch = start.addDays(WatchDialog::LOG_LINES + 4);
    // Saved before the dialog is built, because the constructor reads the file.
    settings.save(rig.settings_path);

    WatchDialog dialog(rig.identity, rig.schedule(), rig.settings_path, rig.log_path);
    // mid(5) drops the five oldest lines; the others stay oldest first.
    QCOMPARE(field<QPlainTextEdit>(dialog, "watch_log")->toPlainText(), lines.mid(5).join(u'\n'));
    // 1 January plus LOG_LINES + 4 days gives the 25th, so this date holds for LOG_LINES equal to
    // 20 and must change with it.
    QCOMPARE(field<QLabel>(dialog, "watch_last")->text(), QStringLiteral("25/01/2027 04:00"));
    // The frequency was not set, so the weekly default applies: 25 January plus 7 days. The count
    // starts from the last watch, not from the activation on 1 January.
    QCOMPARE(field<QLabel>(dialog, "watch_next")->text(), QStringLiteral("01/02/2027 04:00"));

    // A watch that ran since: load() shows it.
    log.append(start.addDays(40), {}, {}, 1);
    // An open dialog is brought up to date by load(); the line appended above for 10 February must
    // become the last one.
    dialog.load();
    QVERIFY(field<QPlainTextEdit>(dialog, "watch_log")
                ->toPlainText()
                .endsWith(WatchLog::line(start.addDays(40), {}, {}, 1)));
}

// Provides the QApplication that widgets need. The moc file is included after it because a
// Q_OBJECT class defined in a .cpp needs its generated code in the same unit.
QTEST_MAIN(TestWatchDialog)
#include "test_watch_dialog.moc"
