#pragma once

#include "scan/scan_outcome.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <optional>

class QGridLayout;

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;
class ScanConsole;
class WindowContext;

// The "📟 Console scan" tab: the scan's state, estimate and activity, its progress bar, the
// console, the engines' table and the stop button. The console shows one queued line per
// 70 ms; while a scan runs, the state blinks and a heartbeat line comes every 5 s. Once the
// scan has ended, the lines still queued are shown within about a second, and the state
// says the scan is over only once the console has shown its last line.
class ConsoleTab : public QWidget
{
    Q_OBJECT

public:
    explicit ConsoleTab(WindowContext &context, QWidget *parent = nullptr);

    void log(const QString &message);
    // Shows the oldest queued console line.
    void flush();

    // A search starts: the state, the estimate, the activity and the progress say so.
    void begin_search();
    // Its scan starts: the engines' table is emptied.
    void begin_scan();
    void set_stop_enabled(bool enabled);
    // The worker's estimate of the time left.
    void show_eta(const QString &text);
    void update_scan_percent(int value);
    // One row per engine, in engine order.
    void show_engine_row(int index, const QString &engine, int requests, int pages_read,
                         int links_followed, const QString &state);
    // The scan has ended as `outcome` says: the console says so, and the state and the
    // activity once it has shown every line queued before.
    void end_scan(const ScanOutcome &outcome);
    // The search could not be stored, so no scan follows: the state and the activity say so,
    // the heartbeat stops; the status bar keeps the writer's error.
    void end_unstored_search();
    // The console has shown every line of the last scan, its end included.
    bool scan_end_shown() const { return !m_ending; }
    // From now on every line is shown as soon as it is logged (the window is going away).
    void show_lines_at_once();

    // The engines of the table (index and name) none of whose result pages was read, unless
    // the last answer was that the engine could not be reached at all.
    QList<QPair<int, QString>> unread_engines() const;
    // Offers each of `engines` a reading in the built-in browser: a line in the console's
    // balance and a button under the engines' table; the offers of the last scan go.
    void offer_browser_reads(const QList<QPair<int, QString>> &engines);
    // The built-in browser has read `engine`: its row gives what it read, its state says
    // "(navigateur)" after the outcome, and so does its console line.
    void show_browser_read(int index, const QString &engine, int pages_read, int links,
                           bool completed);

Q_SIGNALS:
    void stop_requested();
    // scan_end_shown() has become true.
    void scan_end_reached();
    // "🧩 Lire {engine} dans le navigateur intégré".
    void browser_read_requested(int index);

private:
    void scan_heartbeat();
    // Shows the running scan's percentage in the activity label and the status bar, as the
    // heartbeat words it; returns the status bar's message.
    QString show_running_percent();
    // What the state label says and whether it blinks.
    enum class ScanPhase { Running, Completed, Failed };
    void set_scan_ui(ScanPhase phase, const QString &eta);
    void blink_scan_status();
    // The console has shown its last queued line.
    void on_caught_up();
    void show_scan_end(const ScanOutcome &outcome);

    WindowContext &m_context;
    int m_scan_percent_value = 0;
    bool m_scan_active = false;
    bool m_scan_blink = false;
    double m_scan_started_at = 0;
    int m_scan_heartbeat_step = 0;
    // The outcome of the scan whose last lines the console is still showing.
    std::optional<ScanOutcome> m_ending;
    int m_lines_per_flush = 1;
    bool m_at_once = false;

    QLabel *m_scan_state_label = nullptr;
    QLabel *m_scan_eta_label = nullptr;
    QLabel *m_scan_activity_label = nullptr;
    QProgressBar *m_scan_progress_bar = nullptr;
    ScanConsole *m_console = nullptr;
    QTableWidget *m_engine_table = nullptr;
    QPushButton *m_stop_button = nullptr;
    QGridLayout *m_browser_offers = nullptr;
};
