#pragma once

#include "config.h"
#include "privacy/identity_store.h"
#include "watch/watch_schedule.h"
#include "watch/watch_settings.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// "🔔 Surveillance": the identifiers to watch (the identity's e-mail and full name offered
// unticked, those watched ticked, others added by hand), how often, the switch that installs
// or removes the schedule, the dates of the last and next watch, and the end of the log of
// watches. Shown without a nested event loop (open()); a failure is told in a message box and
// the dialog stays as it was.
class WatchDialog : public QDialog
{
    Q_OBJECT

public:
    // Lines of the log shown.
    static constexpr int LOG_LINES = 20;

    WatchDialog(IdentityStore &identity, WatchSchedule schedule,
                QString settings_path = WATCH_SETTINGS_PATH, QString log_path = WATCH_LOG_PATH,
                QWidget *parent = nullptr);

    // Shows the saved settings, the identity's identifiers, the dates and the log as they are
    // now (a watch may have run since the dialog was last shown).
    void load();
    // Adds the field's identifier ticked (ticks it when it is listed already).
    void add_identifier();
    // Saves the ticked identifiers and the frequency, and installs the schedule.
    void activate();
    // Removes the schedule and saves the watch as off.
    void stop();

private:
    IdentityStore &m_identity;
    WatchSchedule m_schedule;
    QString m_settings_path;
    QString m_log_path;
    WatchSettings m_settings;

    QListWidget *m_identifiers = nullptr;
    QLineEdit *m_new_identifier = nullptr;
    QComboBox *m_frequency = nullptr;
    QPushButton *m_activate = nullptr;
    QPushButton *m_stop = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_last = nullptr;
    QLabel *m_next = nullptr;
    QPlainTextEdit *m_log = nullptr;

    QStringList ticked() const;
    // Lists `identifier` once; ticks it when asked.
    void list(const QString &identifier, bool tick);
    void show_state(const QString &state);
    void update_buttons();
    void show_error(const QString &what, const QString &why);
};
