/*
 * Runs at most one watch at a time, from the request to the notice on the desktop. run_watch()
 * starts it at once or after the current scan, start_watch() loads the settings and creates the
 * WatchRun, and its `finished` signal records the end and leads to watch_done(). A non-null
 * m_watch means a watch is running, and m_watch_asked that one is waiting for the session to go
 * idle; either makes run_watch() ignore a new request.
 */
#include "ui/window/main_window.h"

#include "config.h"
#include "ui/dialogs/watch_dialog.h"
#include "ui/tabs/evidence_tab.h"
#include "ui/tabs/search_tab.h"
#include "ui/tabs/tracking_tab.h"
#include "ui/window/watch_tray_notice.h"
#include "watch/desktop_notifier.h"
#include "watch/watch_notice.h"
#include "watch/watch_record.h"
#include "watch/watch_run.h"
#include "watch/watch_settings.h"

#include <QDateTime>
#include <QScreen>
#include <QStatusBar>

// The watch as the window runs it: asked by a `--watch` while the window is open, it runs
// here, on the window's data, once no scan is under way.

void MainWindow::open_watch_dialog()
{
    // Created at the first opening and kept; load() then runs at every opening.
    if (!m_watch_dialog) {
        m_watch_dialog = new WatchDialog(m_context.identity(),
                                         WatchSchedule(WatchSchedule::Setup::from_process()),
                                         WATCH_SETTINGS_PATH, WATCH_LOG_PATH, this);
        m_watch_dialog->setObjectName(QStringLiteral("watch_dialog"));
    }
    m_watch_dialog->load();
    // Its whole height where the screen has it: a dialog's own first size is at most two
    // thirds of the screen, which cuts its rows at 1366 × 768.
    m_watch_dialog->ensurePolished();
    // Polishing first lets the size hint take the style into account. A hint of 700 × 900 on an
    // available area of 1366 × 728 gives 700 × 728.
    if (const QScreen *screen = this->screen())
        m_watch_dialog->resize(
            m_watch_dialog->sizeHint().boundedTo(screen->availableGeometry().size()));
    m_watch_dialog->open();
}

void MainWindow::run_watch()
{
    if (m_watch || m_watch_asked)
        return;
    if (scan_busy()) {
        m_watch_asked = true;
        m_context.show_status(
            QStringLiteral("🔔 Surveillance demandée : elle suit le scan en cours."));
        // The connection has to be single-shot: otherwise every later end of scan would start
        // another watch.
        connect(
            m_session, &ScanSession::idle, this,
            [this] {
                m_watch_asked = false;
                start_watch();
            },
            Qt::SingleShotConnection);
        return;
    }
    start_watch();
}

void MainWindow::start_watch()
{
    m_context.guarded(QStringLiteral("Surveillance non lancée"), [this] {
        const WatchSettings settings = WatchSettings::load(WATCH_SETTINGS_PATH);
        // Returns before m_watch is set, so a later request is not taken for a second watch.
        if (settings.identifiers.isEmpty()) {
            m_context.show_status(QStringLiteral("⚠ Surveillance : aucun identifiant à "
                                                 "surveiller, choisissez-les dans « 🔔 "
                                                 "Surveillance »."));
            return;
        }
        m_watch = new WatchRun(m_context, m_http, this);
        const QDateTime started = QDateTime::currentDateTime();
        // `settings` is gone when the watch ends, so the lambda keeps its own copy of the
        // identifiers, along with the start time.
        connect(m_watch, &WatchRun::finished, this,
                [this, started, identifiers = settings.identifiers](const WatchCounts &counts,
                                                                    const QStringList &errors) {
                    m_context.guarded(QStringLiteral("Surveillance non notée"), [&] {
                        // The status is 0 or 1, not a count: three errors still give 1.
                        record_watch_end(WATCH_SETTINGS_PATH, WATCH_LOG_PATH, identifiers, counts,
                                         errors.isEmpty() ? 0 : 1, started);
                    });
                    watch_done(counts, errors);
                });
        m_search_tab->set_scan_running(true);
        m_context.show_status(QStringLiteral("🔔 Surveillance en cours..."));
        // Started last, once `finished` is connected, so that even an immediate end is received.
        m_watch->start(settings.identifiers, settings.last_watch.date());
    });
}

void MainWindow::watch_done(const WatchCounts &counts, const QStringList &errors)
{
    // This runs inside a signal of m_watch itself, so the object must outlive the call; clearing
    // the pointer lets run_watch() accept a new request.
    m_watch->deleteLater();
    m_watch = nullptr;
    m_search_tab->set_scan_running(false);
    m_context.guarded(QStringLiteral("Preuves non affichées"), [this] {
        refresh_evidence_views();
        m_tracking->refresh();
    });
    // Empty when there is nothing to announce. Errors take over the status bar but do not hold
    // back the desktop notice.
    const QString text = watch_notice_text(counts);
    if (!errors.isEmpty())
        m_context.show_status(
            QStringLiteral("⚠ Surveillance : %1").arg(errors.join(QStringLiteral(" ; "))));
    else
        statusBar()->showMessage(text.isEmpty()
                                     ? QStringLiteral("🔔 Surveillance terminée : rien de nouveau.")
                                     : QStringLiteral("🔔 ") + text);
    if (!text.isEmpty())
        notify_watch(text);
}

void MainWindow::notify_watch(const QString &text)
{
    auto *notifier = new DesktopNotifier(this);
    // Runs after notify_watch() has returned, hence the copy of `text`.
    const auto tray = [this, text] {
        auto *notice = new WatchTrayNotice(this);
        connect(notice, &WatchTrayNotice::open_requested, this, &MainWindow::show_evidence);
        // A notice that could not be shown is deleted; one that was stays as a child of the
        // window, ready for a click.
        if (!notice->show(text))
            notice->deleteLater();
    };
    connect(notifier, &DesktopNotifier::open_requested, this, &MainWindow::show_evidence);
    connect(notifier, &DesktopNotifier::closed, notifier, &QObject::deleteLater);
    // The notifier is deleted on either ending, and only a failure brings up the tray message.
    connect(notifier, &DesktopNotifier::failed, this, [notifier, tray] {
        notifier->deleteLater();
        tray();
    });
    notifier->notify(text);
}

void MainWindow::show_evidence()
{
    show_tab(m_evidence_tab);
    // A minimised window has to be restored before it can be raised and given the focus.
    showNormal();
    raise();
    activateWindow();
}
