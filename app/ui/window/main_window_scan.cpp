#include "ui/window/main_window.h"

#include "config.h"
#include "contacts/search_engines.h"
#include "database/found_page_store.h"
#include "exposure/evidence_store.h"
#include "exposure/term_forms.h"
#include "scan/scan_session.h"
#include "ui/tabs/collect_tab.h"
#include "ui/tabs/console_tab.h"
#include "ui/tabs/core_graph_tab.h"
#include "ui/tabs/dashboard_tab.h"
#include "ui/tabs/domain_cards_tab.h"
#include "ui/tabs/entity_memory_tab.h"
#include "ui/tabs/evidence_tab.h"
#include "ui/tabs/fraud_tab.h"
#include "ui/tabs/memory_tab.h"
#include "ui/tabs/report_tab.h"
#include "ui/tabs/search_tab.h"
#include "ui/widgets/widget_factory.h"

#include <QCloseEvent>
#include <QStatusBar>
#include <QTimer>

#include <memory>

#include <utility>

// Everything the window asks of the scan session, and everything it takes from it.

namespace {

// The status bar's message once the end-of-scan steps are over.
QString scan_end_message(const ScanOutcome &outcome)
{
    switch (outcome.kind()) {
    case ScanOutcome::Kind::Completed:
        break;
    case ScanOutcome::Kind::Stopped:
        return QStringLiteral("Scan arrêté — analyse actualisée sur des résultats partiels.");
    case ScanOutcome::Kind::Failed:
        return QStringLiteral("⚠ Scan interrompu (%1) — Analyse intelligente actualisée sur ce "
                              "qui a été trouvé.")
            .arg(outcome.message());
    }
    return QStringLiteral("Scan terminé — Analyse intelligente actualisée.");
}

} // namespace

void MainWindow::start_scan()
{
    if (m_session->busy())
        return;
    m_context.reset_collected();
    m_context.collected();
    begin_scan();
}

void MainWindow::begin_scan()
{
    m_console_tab->begin_scan();
    m_browser_links.clear();
    m_browser_links_seen.clear();
    if (m_run->begin(direct_urls())) {
        m_console_tab->set_stop_enabled(true);
        m_search_tab->set_scan_running(true);
        for (const int engine : std::as_const(m_browser_engines))
            read_in_browser(engine);
    }
}

void MainWindow::connect_session()
{
    connect(m_console_tab, &ConsoleTab::stop_requested, m_session, &ScanSession::stop);
    const ScanEvents *events = &m_session->events();
    connect(events, &ScanEvents::progress, m_console_tab, &ConsoleTab::log);
    connect(events, &ScanEvents::eta, m_console_tab, &ConsoleTab::show_eta);
    connect(events, &ScanEvents::percent, m_console_tab, &ConsoleTab::update_scan_percent);
    // The run stores what the scan reports; the collect tab shows it as it comes.
    for (const auto signal :
         {&ScanEvents::email_found, &ScanEvents::phone_found, &ScanEvents::address_found})
        connect(events, signal, this, [this] {
            m_session->scheduler().request_refresh(this, [this] { m_collect_tab->refresh(); });
        });
    connect(events, &ScanEvents::engine_updated, m_console_tab, &ConsoleTab::show_engine_row);
    connect(events, &ScanEvents::finished, this, &MainWindow::scan_done);
    connect(m_session, &ScanSession::thread_ended, this, &MainWindow::scan_thread_ended);
    connect(&m_context.writer(), &DatabaseWriter::drained, this, [this] {
        if (m_close_wait && m_context.writer().idle())
            close();
    });
    connect(m_console_tab, &ConsoleTab::scan_end_reached, &m_session->scheduler(),
            &SliceScheduler::resume_chain);
    connect(m_session, &ScanSession::idle, m_search_tab,
            [this] { m_search_tab->set_scan_running(false); });
    connect_scan_end();
}

void MainWindow::connect_scan_end()
{
    // What every scan ends with, in this order: the run's steps that store and analyse, and
    // between them the refreshes of the tabs that show what a scan found. The reads that
    // follow a drained step see every write the scan handed the writer.
    // The links the browser reads meanwhile join the scan before anything counts them.
    const auto add
        = [this](std::function<ScanEndStep()> make) { m_run->on_scan_end(std::move(make)); };
    const auto refresh = [this, add](std::function<void()> run) {
        add([this, run] { return m_run->guarded_step(run); });
    };
    add([this] { return browser_reading_step(); });
    add([this] { return m_run->writes_drained_step(); });
    add([this] { return m_run->remember_sites_step(); });
    // The pages the scan read again without the term, before the views that count them.
    add([this] { return m_run->mark_absent_step(); });
    add([this] { return m_run->writes_drained_step(); });
    for (const std::function<void()> &run : std::initializer_list<std::function<void()>> {
             [this] { m_collect_tab->refresh(); }, [this] { m_evidence_tab->refresh(); },
             [this] { m_collect_tab->refresh_leads(); }, [this] { m_dashboard_tab->refresh(); }})
        refresh(run);
    add([this] { return m_run->writes_drained_step(); });
    for (const std::function<void()> &run : std::initializer_list<std::function<void()>> {
             [this] { m_memory_tab->refresh(); }, [this] { m_domain_cards_tab->refresh(); },
             [this] { m_action_tab->refresh(); }, [this] { m_core_ai_tab->refresh(); },
             [this] { m_core_graph_tab->refresh_text(); }})
        refresh(run);
    add([this] { return m_run->scan_delta_step(); });
    add([this] { return m_run->writes_drained_step(); });
    refresh([this] { m_entity_memory_tab->refresh(); });
    add([this] { return m_fraud_tab->analysis_step(); });
    add([this] { return m_run->scan_news_step(); });
    refresh([this] { m_entity_memory_tab->show_scan_news(); });
    add([this] { return m_core_graph_tab->map_step(); });
    // The end is said once the console has shown the scan's last line.
    add([this] {
        return [this] {
            return m_console_tab->scan_end_shown() ? SliceScheduler::Step::Done
                                                   : SliceScheduler::Step::Wait;
        };
    });
    add([this] {
        return [this] {
            show_tab(m_dashboard_tab);
            m_audio->success();
            const SearchState &search = m_context.search();
            if (search.failed_writes > 0)
                m_context.show_status(
                    QStringLiteral("⚠ %1 enregistrement(s) n'ont pas pu être écrits (%2) : les "
                                   "listes affichées en contiennent que le fichier n'a pas.")
                        .arg(search.failed_writes)
                        .arg(search.first_write_error));
            else
                statusBar()->showMessage(scan_end_message(search.last_outcome));
            return SliceScheduler::Step::Done;
        };
    });
    add([this] {
        return [this] {
            remind_late_requests();
            return SliceScheduler::Step::Done;
        };
    });
}

void MainWindow::scan_thread_ended()
{
    if (m_close_requested)
        close();
}

void MainWindow::scan_done(const ScanOutcome &outcome)
{
    m_console_tab->end_scan(outcome);
    if (std::exchange(m_browser_follow_up, false)) {
        // The end of the scan these links joined goes on.
        m_session->scheduler().resume_chain();
        return;
    }
    if (!m_run->adds_to_search())
        offer_browser_reads();
    // The rest runs one step per event-loop turn, ahead of anything queued behind this
    // scan. A refresh that fails ends the chain: the views after it keep their content.
    m_run->end(outcome);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_session->scanning()) {
        if (writes_stored_for_close())
            event->accept();
        else
            event->ignore();
        return;
    }
    event->ignore();
    if (m_close_requested || m_close_question)
        return;
    m_close_question
        = widgets::ask(this, APP_NAME, QStringLiteral("Un scan est en cours. Quitter quand même ?"),
                       [this] { close_after_scan(); });
}

void MainWindow::close_after_scan()
{
    if (!m_session->scanning()) {
        // The scan ended while the question was open.
        close();
        return;
    }
    // Stop the scan and close once its thread has ended (the GETs in flight end at their
    // time-out): destroying a running thread would abort the program, and the contacts
    // already reported are still being stored through the scan session.
    m_close_requested = true;
    m_session->stop();
    statusBar()->showMessage(
        QStringLiteral("Arrêt du scan en cours — fermeture dès la fin des analyses en cours..."));
}

bool MainWindow::writes_stored_for_close()
{
    DatabaseWriter &writer = m_context.writer();
    if (writer.idle())
        return true;
    if (!m_close_wait) {
        // The writer's drained() or the end of the wait closes again.
        m_close_wait = QDeadlineTimer(ScanSession::CLOSE_WAIT_MS);
        QTimer::singleShot(ScanSession::CLOSE_WAIT_MS, Qt::PreciseTimer, this, &MainWindow::close);
        m_context.show_status(QStringLiteral("Enregistrement des dernières données — fermeture "
                                             "dès qu'elles sont écrites..."));
        return false;
    }
    if (!m_close_wait->hasExpired())
        return false;
    // The disk does not answer: what has not started is lost, the write in progress ends
    // (or not) as SQLite's journal allows, and the file stays whole either way.
    const quint64 dropped = writer.discard();
    m_abandoned_writes += dropped;
    const QString message
        = QStringLiteral(
              "⚠ Fermeture : le disque ne répond pas, %1 enregistrement(s) abandonné(s).")
              .arg(dropped);
    m_context.show_status(message);
    qWarning("%s", qUtf8Printable(message));
    return true;
}
