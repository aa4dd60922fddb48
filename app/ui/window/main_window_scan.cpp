#include "ui/window/main_window.h"

#include "config.h"
#include "contacts/search_engines.h"
#include "database/found_page_store.h"
#include "exposure/evidence_store.h"
#include "exposure/term_forms.h"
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
#include "ui/window/scan_session.h"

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
    m_context.search().scan_tally.reset();
    m_context.search().failed_writes = 0;
    m_context.search().first_write_error.clear();
    // The term the search used; a scan of site URLs without one reads them for contacts only.
    m_scan_term = m_context.search().last_query;
    m_pages_without_term.clear();
    m_scan_counted.clear();
    m_browser_scan = false;
    m_browser_links.clear();
    m_browser_links_seen.clear();
    std::shared_ptr<const TermForms> term;
    QSet<QString> pages_with_evidence;
    if (!m_scan_term.isEmpty()) {
        term = std::make_shared<const TermForms>(m_scan_term);
        pages_with_evidence = this->pages_with_evidence(m_scan_term);
    }
    if (m_session->start(direct_urls(), m_contact_finder, std::move(term),
                         m_context.search().sources, std::move(pages_with_evidence))) {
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
    connect(events, &ScanEvents::domain_summary, this, &MainWindow::on_domain_summary);
    connect(events, &ScanEvents::email_found, this, &MainWindow::on_email);
    connect(events, &ScanEvents::phone_found, this, &MainWindow::on_phone);
    connect(events, &ScanEvents::address_found, this, &MainWindow::on_addr);
    connect(events, &ScanEvents::evidence_found, this, &MainWindow::on_evidence);
    connect(events, &ScanEvents::page_found, this, &MainWindow::on_page_found);
    connect(events, &ScanEvents::answer_kept, this, &MainWindow::on_answer_kept);
    connect(events, &ScanEvents::pages_without_term, this,
            [this](const QStringList &urls) { m_pages_without_term = urls; });
    connect(events, &ScanEvents::engine_updated, m_console_tab, &ConsoleTab::show_engine_row);
    connect(events, &ScanEvents::engine_updated, this,
            [this](int, const QString &engine, int, int, int, const QString &state) {
                m_context.search().engine_states.insert(engine, state);
            });
    connect(events, &ScanEvents::scan_tally, this, [this](int read, int requested, int found) {
        std::optional<SearchState::ScanTally> &tally = m_context.search().scan_tally;
        // A scan of the links read in the browser adds to its search's scan.
        if (m_browser_scan && tally)
            tally = SearchState::ScanTally {tally->pages_read + read,
                                            tally->pages_requested + requested,
                                            tally->contacts_found + found};
        else
            tally = SearchState::ScanTally {read, requested, found};
    });
    connect(events, &ScanEvents::finished, this, &MainWindow::scan_done);
    connect(
        &m_session->scheduler(), &SliceScheduler::task_failed, this, [this](const QString &error) {
            m_context.show_status(QStringLiteral("⚠ Résultat du scan non traité : %1").arg(error));
        });
    connect(m_session, &ScanSession::thread_ended, this, &MainWindow::scan_thread_ended);
    connect(&m_context.writer(), &DatabaseWriter::drained, &m_session->scheduler(),
            &SliceScheduler::resume_chain);
    connect(&m_context.writer(), &DatabaseWriter::drained, this, [this] {
        if (m_close_wait && m_context.writer().idle())
            close();
    });
    connect(&m_context.writer(), &DatabaseWriter::failed, this,
            [this](const QString &what, const QString &error) {
                SearchState &search = m_context.search();
                if (search.failed_writes++ == 0)
                    search.first_write_error = error;
                m_context.show_status(QStringLiteral("⚠ %1 : %2").arg(what, error));
            });
    connect(m_console_tab, &ConsoleTab::scan_end_reached, &m_session->scheduler(),
            &SliceScheduler::resume_chain);
    connect(m_session, &ScanSession::idle, m_search_tab,
            [this] { m_search_tab->set_scan_running(false); });
    connect_scan_end();
}

void MainWindow::connect_scan_end()
{
    // What every scan ends with, in this order: a tab that shows what a scan found adds
    // its refresh here. The reads that follow see every write the scan handed the writer.
    // A step that hands writes to the writer is followed by one that waits for them, so
    // that no read of the GUI thread meets the writer's commit (and its lock).
    // The links the browser reads meanwhile join the scan before anything counts them.
    on_scan_end([this] { return browser_reading_step(); });
    on_scan_end([this] { return writes_drained_step(); });
    on_scan_end([this] {
        return [this] {
            const SearchState &state = m_context.search();
            m_context.writer().post(QStringLiteral("Domaines des résultats non mémorisés"),
                                    [memory = &m_context.memory(), pages = state.found_pages,
                                     results = state.current_results,
                                     counted = std::exchange(m_scan_counted, {})] {
                                        remember_found_sites(*memory, pages, results, counted);
                                    });
            return SliceScheduler::Step::Done;
        };
    });
    // The pages the scan read again without the term, before the views that count them.
    on_scan_end([this] {
        return [this, query = m_scan_term, urls = std::exchange(m_pages_without_term, {})] {
            if (!query.isEmpty() && !urls.isEmpty())
                m_context.writer().post(QStringLiteral("Pages sans l'identifiant non mises à jour"),
                                        [db = &m_context.db(), query, urls] {
                                            EvidenceStore(*db).mark_absent(query, urls);
                                        });
            return SliceScheduler::Step::Done;
        };
    });
    on_scan_end([this] { return writes_drained_step(); });
    const auto refresh = [this](std::function<void()> run) {
        on_scan_end([this, run] { return refresh_step(run); });
    };
    for (const std::function<void()> &run : std::initializer_list<std::function<void()>> {
             [this] { m_collect_tab->refresh(); }, [this] { m_evidence_tab->refresh(); },
             [this] { m_collect_tab->refresh_leads(); }, [this] { m_dashboard_tab->refresh(); }})
        refresh(run);
    on_scan_end([this] { return writes_drained_step(); });
    for (const std::function<void()> &run : std::initializer_list<std::function<void()>> {
             [this] { m_memory_tab->refresh(); }, [this] { m_domain_cards_tab->refresh(); },
             [this] { m_action_tab->refresh(); }, [this] { m_core_ai_tab->refresh(); },
             [this] { m_core_graph_tab->refresh_text(); },
             [this] { m_entity_memory_tab->save_scan_delta(); }})
        refresh(run);
    on_scan_end([this] { return writes_drained_step(); });
    refresh([this] { m_entity_memory_tab->refresh(); });
    on_scan_end([this] { return m_fraud_tab->analysis_step(); });
    on_scan_end([this] { return m_entity_memory_tab->scan_news_step(); });
    on_scan_end([this] { return m_core_graph_tab->map_step(); });
    // The end is said once the console has shown the scan's last line.
    on_scan_end([this] {
        return [this] {
            return m_console_tab->scan_end_shown() ? SliceScheduler::Step::Done
                                                   : SliceScheduler::Step::Wait;
        };
    });
    on_scan_end([this] {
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
    on_scan_end([this] {
        return [this] {
            remind_late_requests();
            return SliceScheduler::Step::Done;
        };
    });
}

MainWindow::ScanEndStep MainWindow::writes_drained_step()
{
    // The mark is taken at the step's first turn: every write handed over before it counts
    // (the scan's contacts, and what the steps before it posted).
    return [this, ticket = std::optional<DatabaseWriter::Ticket>()]() mutable {
        if (!ticket) {
            ticket = m_context.writer().mark();
            if (!m_context.writer().has_run(*ticket))
                QTimer::singleShot(WRITES_NOTICE_MS, this,
                                   [this, waited = *ticket] { tell_writes_pending(waited); });
        }
        // The writer's drained() resumes the chain; it arrives after any failure report.
        return m_context.writer().has_run(*ticket) ? SliceScheduler::Step::Done
                                                   : SliceScheduler::Step::Wait;
    };
}

void MainWindow::tell_writes_pending(DatabaseWriter::Ticket waited)
{
    const DatabaseWriter &writer = m_context.writer();
    if (!writer.has_run(waited))
        statusBar()->showMessage(
            QStringLiteral("💾 Enregistrement de ce que le scan a trouvé : %1 écriture(s) en "
                           "attente sur le disque...")
                .arg(writer.pending()));
}

void MainWindow::on_scan_end(std::function<ScanEndStep()> make)
{
    m_scan_end.append(std::move(make));
}

MainWindow::ScanEndStep MainWindow::refresh_step(std::function<void()> refresh)
{
    return [this, refresh = std::move(refresh)] {
        return m_context.guarded(QStringLiteral("Actualisation après le scan interrompue"), refresh)
            ? SliceScheduler::Step::Done
            : SliceScheduler::Step::Failed;
    };
}

void MainWindow::scan_thread_ended()
{
    if (m_close_requested)
        close();
}

void MainWindow::on_domain_summary(const QString &domain, int pages, int emails_count,
                                   int phones_count, int addresses_count)
{
    if (domain.isEmpty())
        return;
    m_context.search().scan_stats[domain] = {pages, emails_count, phones_count, addresses_count};
}

void MainWindow::on_email(const QString &e_in, const QString &u, const QString &d)
{
    const QString e = e_in.toLower().trimmed();
    if (!m_hygiene.safe_for_group_send(e, QStringLiteral("found")))
        return;
    SearchState &state = m_context.search();
    state.found.emails.insert(e);
    if (!state.email_sources.contains(e))
        state.email_sources.insert(e, {e, u, d});
    m_context.remember_collected(&CollectedContacts::emails, e);
    DatabaseManager *db = &m_context.db();
    DomainMemory *memory = &m_context.memory();
    EntityMemory *entities = &m_context.entity_memory();
    store_contact(QStringLiteral("Email non enregistré (%1)").arg(e),
                  {[db, e, u, d] { db->add_collected_email(e, u, d); },
                   [memory, e, u, d, first = count_scan_of(d)] {
                       memory->upsert_domains({{d, {u}, {e}, {}, {}, first}});
                   },
                   [entities, e, u, d] { entities->remember(QStringLiteral("email"), e, u, d); }});
    m_session->scheduler().request_refresh(this, [this] { m_collect_tab->refresh(); });
    m_context.log(QStringLiteral("Email fiable : %1").arg(e));
}

void MainWindow::on_phone(const QString &p, const QString &u, const QString &d)
{
    m_context.search().found.phones.insert(p);
    m_context.remember_collected(&CollectedContacts::phones, p);
    DatabaseManager *db = &m_context.db();
    store_contact(QStringLiteral("Téléphone non enregistré (%1)").arg(p),
                  {[db, p, u, d] { db->add_collected_phone(p, u, d); }});
    m_session->scheduler().request_refresh(this, [this] { m_collect_tab->refresh(); });
    m_context.log(QStringLiteral("Téléphone fiable collecté : %1").arg(p));
}

void MainWindow::on_addr(const QString &a, const QString &u, const QString &d)
{
    m_context.search().found.addresses.insert(a);
    m_context.remember_collected(&CollectedContacts::addresses, a);
    DatabaseManager *db = &m_context.db();
    DomainMemory *memory = &m_context.memory();
    EntityMemory *entities = &m_context.entity_memory();
    store_contact(
        QStringLiteral("Adresse non enregistrée (%1)").arg(a),
        {[db, a, u, d] { db->add_collected_address(a, u, d); },
         [memory, a, u, d, first = count_scan_of(d)] {
             memory->upsert_domains({{d, {u}, {}, {}, {a}, first}});
         },
         [entities, a, u, d] { entities->remember(QStringLiteral("address"), a, u, d); }});
    m_session->scheduler().request_refresh(this, [this] { m_collect_tab->refresh(); });
    m_context.log(QStringLiteral("Adresse : %1").arg(a));
}

void MainWindow::store_contact(const QString &what,
                               std::initializer_list<DatabaseWriter::Operation> calls)
{
    // The calls of one contact are one operation of the writer, in its own savepoint: the
    // first that fails is reported once under `what`, the ones after it do not run, and the
    // ones before it are rolled back with it.
    m_context.writer().post(what, [calls = QList<DatabaseWriter::Operation>(calls)] {
        for (const DatabaseWriter::Operation &call : calls)
            call();
    });
}

void MainWindow::on_evidence(const FoundEvidence &evidence)
{
    store_contact(
        QStringLiteral("Preuve non enregistrée (%1)").arg(evidence.url),
        {[db = &m_context.db(), evidence] { EvidenceStore(*db).record_found(evidence); }});
    if (evidence.exchange.is_empty())
        return;
    m_context.writer().post(QStringLiteral("Page non archivée (%1)").arg(evidence.url),
                            [context = &m_context, evidence] {
                                context->archive_page(evidence.url, evidence.exchange);
                            });
}

QSet<QString> MainWindow::pages_with_evidence(const QString &term)
{
    QSet<QString> urls;
    m_context.guarded(QStringLiteral("Pages déjà vues non relues pour l'archive"), [&] {
        for (const EvidenceRow &row : EvidenceStore(m_context.db()).list(term))
            urls.insert(row.url);
    });
    return urls;
}

void MainWindow::on_answer_kept(const KeptAnswer &answer)
{
    m_context.writer().post(
        QStringLiteral("Page non archivée (%1)").arg(answer.url),
        [context = &m_context, answer] { context->archive_page(answer.url, answer.exchange); });
}

bool MainWindow::count_scan_of(const QString &domain)
{
    if (m_scan_counted.contains(domain))
        return false;
    m_scan_counted.insert(domain);
    return true;
}

void MainWindow::on_page_found(const FoundPage &found, const QString &source_url)
{
    SearchState &state = m_context.search();
    FoundPage page = found;
    page.query = state.last_query;
    static const QString asked = QStringLiteral("Recherche publique : ");
    for (const SearchResult &row : std::as_const(state.current_results)) {
        if (row.url == source_url) {
            if (row.snippet.startsWith(asked))
                page.query = row.snippet.mid(asked.size());
            break;
        }
    }
    for (const FoundPage &known : std::as_const(state.found_pages)) {
        if (known.url == page.url)
            return;
    }
    state.found_pages.append(page);
    if (state.search_id)
        store_contact(QStringLiteral("Page trouvée non enregistrée (%1)").arg(page.url),
                      {[db = &m_context.db(), id = state.search_id, page] {
                          if (*id != 0)
                              FoundPageStore(*db).add(*id, page);
                      }});
}

void MainWindow::scan_done(const ScanOutcome &outcome)
{
    m_console_tab->end_scan(outcome);
    if (std::exchange(m_browser_follow_up, false)) {
        // The end of the scan these links joined goes on.
        m_session->scheduler().resume_chain();
        return;
    }
    if (!m_browser_scan)
        offer_browser_reads();
    m_context.search().last_outcome = outcome;
    // The rest runs one step per event-loop turn, ahead of anything queued behind this
    // scan. A refresh that fails ends the chain: the views after it keep their content.
    QList<ScanEndStep> steps;
    for (const std::function<ScanEndStep()> &make : std::as_const(m_scan_end))
        steps.append(make());
    m_session->scheduler().run_chain(std::move(steps));
}

void MainWindow::remember_found_sites(DomainMemory &memory, const QList<FoundPage> &pages,
                                      const QList<SearchResult> &results,
                                      const QSet<QString> &counted)
{
    QList<DomainMemory::Upsert> batch;
    const auto add = [&](const QString &url) {
        const QString domain = url.isEmpty() ? QString() : memory.domain_from_url(url);
        if (domain.isEmpty() || SearchEngines::is_search_engine_domain(domain))
            return;
        for (DomainMemory::Upsert &upsert : batch) {
            if (upsert.domain == domain) {
                if (!upsert.urls.contains(url))
                    upsert.urls.append(url);
                return;
            }
        }
        batch.append({domain, {url}, {}, {}, {}, !counted.contains(domain)});
    };
    for (const FoundPage &page : pages)
        add(page.url);
    for (const SearchResult &result : results) {
        try {
            if (!result.url.isEmpty() && !SearchEngines::is_search_engine_url(result.url))
                add(result.url);
        } catch (const UnsplittableUrlError &) {
            // A row without a site to remember.
        }
    }
    try {
        memory.upsert_domains(batch);
        return;
    } catch (...) {
        // One site that cannot be recorded must not cost the others: record them one by one.
    }
    for (const DomainMemory::Upsert &upsert : std::as_const(batch)) {
        try {
            memory.upsert_domains({upsert});
        } catch (...) {
            // One unrecorded site does not stop the end of the scan.
        }
    }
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
