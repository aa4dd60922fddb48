#include "scan/scan_run.h"

#include "config.h"
#include "contacts/search_engines.h"
#include "database/found_page_store.h"
#include "exposure/evidence_store.h"
#include "exposure/term_forms.h"
#include "intelligence/scan_delta_report.h"
#include "intelligence/scan_news_report.h"
#include "privacy/removal_tracker.h"
#include "scan/found_sites.h"
#include "scan/workspace.h"

#include <QTimer>

#include <optional>
#include <utility>

ScanRun::ScanRun(Workspace &workspace, std::shared_ptr<const ContactFinder> finder, QObject *parent)
    : QObject(parent),
      m_workspace(workspace),
      m_finder(std::move(finder)),
      m_session(new ScanSession(this))
{
    m_session->setObjectName(QStringLiteral("scan_session"));
    connect_events();
}

bool ScanRun::begin(const QStringList &urls)
{
    if (m_session->busy())
        return false;
    SearchState &search = m_workspace.search();
    search.scan_tally.reset();
    search.failed_writes = 0;
    search.first_write_error.clear();
    // The term the search used; a scan of site URLs without one reads them for contacts only.
    m_term = search.last_query;
    m_pages_without_term.clear();
    m_counted.clear();
    m_adds_to_search = false;
    std::shared_ptr<const TermForms> term;
    QSet<QString> kept;
    if (!m_term.isEmpty()) {
        term = std::make_shared<const TermForms>(m_term);
        kept = pages_with_evidence(m_term);
    }
    return m_session->start(urls, m_finder, std::move(term), search.sources, std::move(kept));
}

bool ScanRun::begin_links(const QStringList &links, std::shared_ptr<const ContactFinder> finder,
                          bool follow_up)
{
    std::shared_ptr<const TermForms> term;
    if (!m_term.isEmpty())
        term = std::make_shared<const TermForms>(m_term);
    const bool started = follow_up
        ? m_session->start_follow_up(links, std::move(finder), std::move(term))
        : m_session->start(links, std::move(finder), std::move(term));
    if (started)
        m_adds_to_search = true;
    return started;
}

void ScanRun::connect_events()
{
    const ScanEvents *events = &m_session->events();
    connect(events, &ScanEvents::domain_summary, this, &ScanRun::on_domain_summary);
    connect(events, &ScanEvents::email_found, this, &ScanRun::on_email);
    connect(events, &ScanEvents::phone_found, this, &ScanRun::on_phone);
    connect(events, &ScanEvents::address_found, this, &ScanRun::on_address);
    connect(events, &ScanEvents::evidence_found, this, &ScanRun::on_evidence);
    connect(events, &ScanEvents::page_found, this, &ScanRun::on_page_found);
    connect(events, &ScanEvents::answer_kept, this, &ScanRun::on_answer_kept);
    connect(events, &ScanEvents::pages_without_term, this,
            [this](const QStringList &urls) { m_pages_without_term = urls; });
    connect(events, &ScanEvents::engine_updated, this,
            [this](int, const QString &engine, int, int, int, const QString &state) {
                m_workspace.search().engine_states.insert(engine, state);
            });
    connect(events, &ScanEvents::scan_tally, this, &ScanRun::on_tally);
    connect(&m_session->scheduler(), &SliceScheduler::task_failed, this,
            [this](const QString &error) {
                m_workspace.show_status(
                    QStringLiteral("⚠ Résultat du scan non traité : %1").arg(error));
            });
    connect(&m_workspace.writer(), &DatabaseWriter::drained, &m_session->scheduler(),
            &SliceScheduler::resume_chain);
}

void ScanRun::on_tally(int read, int requested, int found)
{
    std::optional<SearchState::ScanTally> &tally = m_workspace.search().scan_tally;
    // A scan of links added to the search's adds to its tally.
    if (m_adds_to_search && tally)
        tally
            = SearchState::ScanTally {tally->pages_read + read, tally->pages_requested + requested,
                                      tally->contacts_found + found};
    else
        tally = SearchState::ScanTally {read, requested, found};
}

void ScanRun::on_scan_end(std::function<EndStep()> make)
{
    m_scan_end.append(std::move(make));
}

void ScanRun::add_storing_steps()
{
    // A step that hands writes to the writer is followed by one that waits for them, so
    // that no read of the owner's thread meets the writer's commit (and its lock).
    on_scan_end([this] { return writes_drained_step(); });
    on_scan_end([this] { return remember_sites_step(); });
    on_scan_end([this] { return mark_absent_step(); });
    on_scan_end([this] { return writes_drained_step(); });
    on_scan_end([this] { return scan_delta_step(); });
    on_scan_end([this] { return writes_drained_step(); });
    on_scan_end([this] { return scan_news_step(); });
}

void ScanRun::end(const ScanOutcome &outcome)
{
    m_workspace.search().last_outcome = outcome;
    QList<EndStep> steps;
    for (const std::function<EndStep()> &make : std::as_const(m_scan_end))
        steps.append(make());
    m_session->scheduler().run_chain(std::move(steps));
}

QString ScanRun::end_line(const ScanOutcome &outcome)
{
    return outcome.kind() == ScanOutcome::Kind::Failed
        ? QStringLiteral("⚠ Scan interrompu : %1").arg(outcome.message())
        : QStringLiteral("✅ Scan contacts terminé.");
}

ScanRun::EndStep ScanRun::writes_drained_step()
{
    // The mark is taken at the step's first turn: every write handed over before it counts
    // (the scan's contacts, and what the steps before it posted).
    return [this, ticket = std::optional<DatabaseWriter::Ticket>()]() mutable {
        if (!ticket) {
            ticket = m_workspace.writer().mark();
            if (!m_workspace.writer().has_run(*ticket))
                QTimer::singleShot(WRITES_NOTICE_MS, this,
                                   [this, waited = *ticket] { tell_writes_pending(waited); });
        }
        // The writer's drained() resumes the chain; it arrives after any failure report.
        return m_workspace.writer().has_run(*ticket) ? SliceScheduler::Step::Done
                                                     : SliceScheduler::Step::Wait;
    };
}

void ScanRun::tell_writes_pending(quint64 waited)
{
    const DatabaseWriter &writer = m_workspace.writer();
    if (!writer.has_run(waited))
        m_workspace.show_message(
            QStringLiteral("💾 Enregistrement de ce que le scan a trouvé : %1 écriture(s) en "
                           "attente sur le disque...")
                .arg(writer.pending()));
}

ScanRun::EndStep ScanRun::remember_sites_step()
{
    return [this] {
        const SearchState &state = m_workspace.search();
        m_workspace.writer().post(QStringLiteral("Domaines des résultats non mémorisés"),
                                  [memory = &m_workspace.memory(), pages = state.found_pages,
                                   results = state.current_results,
                                   counted = std::exchange(m_counted, {})] {
                                      remember_found_sites(*memory, pages, results, counted);
                                  });
        return SliceScheduler::Step::Done;
    };
}

ScanRun::EndStep ScanRun::mark_absent_step()
{
    return [this, query = m_term, urls = std::exchange(m_pages_without_term, {})] {
        if (!query.isEmpty() && !urls.isEmpty())
            m_workspace.writer().post(QStringLiteral("Pages sans l'identifiant non mises à jour"),
                                      [db = &m_workspace.db(), query, urls] {
                                          EvidenceStore(*db).mark_absent(query, urls);
                                      });
        return SliceScheduler::Step::Done;
    };
}

ScanRun::EndStep ScanRun::scan_delta_step()
{
    return [this] {
        m_workspace.guarded(QStringLiteral("Delta du scan non enregistré"), [this] {
            const CollectedContacts &lists = m_workspace.collected();
            // Stored behind the owner's thread, as a scan's other writes.
            m_workspace.writer().post(
                QStringLiteral("Delta du scan non enregistré"),
                [entities = &m_workspace.entity_memory(), query = m_workspace.search().last_query,
                 emails = lists.emails.size(), phones = lists.phones.size(),
                 addresses = lists.addresses.size(), urls = FoundSites(m_workspace).site_urls()] {
                    try {
                        ScanDeltaReport::save(*entities, query, emails, phones, addresses, urls);
                    } catch (...) {
                        // A scan without its delta row changes nothing else.
                    }
                });
        });
        return SliceScheduler::Step::Done;
    };
}

ScanRun::EndStep ScanRun::scan_news_step()
{
    return [this] {
        m_workspace.guarded(QStringLiteral("Nouveautés du scan indisponibles"), [this] {
            SearchState &state = m_workspace.search();
            // Without them, the map marks nothing rather than an earlier scan's news.
            state.last_scan_news = {};
            state.news_compared = false;
            if (!state.scan_start)
                return;
            // The first scan of a term has nothing to compare with: all it saw is its own.
            if (m_workspace.db().count_searches(state.last_query) < 2)
                return;
            ScanNews &news = m_workspace.scan_news();
            state.last_scan_news = news.between(*state.scan_start, news.mark());
            state.news_compared = true;
            if (state.last_scan_news.total() > 0)
                m_workspace.log(ScanNewsReport::console_line(state.last_scan_news));
        });
        return SliceScheduler::Step::Done;
    };
}

ScanRun::EndStep ScanRun::guarded_step(std::function<void()> step)
{
    return [this, step = std::move(step)] {
        return m_workspace.guarded(QStringLiteral("Actualisation après le scan interrompue"), step)
            ? SliceScheduler::Step::Done
            : SliceScheduler::Step::Failed;
    };
}

void ScanRun::on_domain_summary(const QString &domain, int pages, int emails, int phones,
                                int addresses)
{
    if (domain.isEmpty())
        return;
    m_workspace.search().scan_stats[domain] = {pages, emails, phones, addresses};
}

void ScanRun::on_email(const QString &email, const QString &u, const QString &d)
{
    const QString e = email.toLower().trimmed();
    if (!m_hygiene.safe_for_group_send(e, QStringLiteral("found")))
        return;
    SearchState &state = m_workspace.search();
    state.found.emails.insert(e);
    if (!state.email_sources.contains(e))
        state.email_sources.insert(e, {e, u, d});
    m_workspace.remember_collected(&CollectedContacts::emails, e);
    DatabaseManager *db = &m_workspace.db();
    DomainMemory *memory = &m_workspace.memory();
    EntityMemory *entities = &m_workspace.entity_memory();
    store_contact(QStringLiteral("Email non enregistré (%1)").arg(e),
                  {[db, e, u, d] { db->add_collected_email(e, u, d); },
                   [memory, e, u, d, first = count_scan_of(d)] {
                       memory->upsert_domains({{d, {u}, {e}, {}, {}, first}});
                   },
                   [entities, e, u, d] { entities->remember(QStringLiteral("email"), e, u, d); }});
    m_workspace.log(QStringLiteral("Email fiable : %1").arg(e));
}

void ScanRun::on_phone(const QString &p, const QString &u, const QString &d)
{
    m_workspace.search().found.phones.insert(p);
    m_workspace.remember_collected(&CollectedContacts::phones, p);
    DatabaseManager *db = &m_workspace.db();
    store_contact(QStringLiteral("Téléphone non enregistré (%1)").arg(p),
                  {[db, p, u, d] { db->add_collected_phone(p, u, d); }});
    m_workspace.log(QStringLiteral("Téléphone fiable collecté : %1").arg(p));
}

void ScanRun::on_address(const QString &a, const QString &u, const QString &d)
{
    m_workspace.search().found.addresses.insert(a);
    m_workspace.remember_collected(&CollectedContacts::addresses, a);
    DatabaseManager *db = &m_workspace.db();
    DomainMemory *memory = &m_workspace.memory();
    EntityMemory *entities = &m_workspace.entity_memory();
    store_contact(
        QStringLiteral("Adresse non enregistrée (%1)").arg(a),
        {[db, a, u, d] { db->add_collected_address(a, u, d); },
         [memory, a, u, d, first = count_scan_of(d)] {
             memory->upsert_domains({{d, {u}, {}, {}, {a}, first}});
         },
         [entities, a, u, d] { entities->remember(QStringLiteral("address"), a, u, d); }});
    m_workspace.log(QStringLiteral("Adresse : %1").arg(a));
}

void ScanRun::store_contact(const QString &what, std::initializer_list<std::function<void()>> calls)
{
    // The calls of one contact are one operation of the writer, in its own savepoint: the
    // first that fails is reported once under `what`, the ones after it do not run, and the
    // ones before it are rolled back with it.
    m_workspace.writer().post(what, [calls = QList<std::function<void()>>(calls)] {
        for (const std::function<void()> &call : calls)
            call();
    });
}

void ScanRun::on_evidence(const FoundEvidence &evidence)
{
    // A removed request's page read showing the term again has the return noted.
    store_contact(QStringLiteral("Preuve non enregistrée (%1)").arg(evidence.url),
                  {[db = &m_workspace.db(), evidence, today = m_workspace.today()] {
                      EvidenceStore(*db).record_found(evidence);
                      if (evidence.seen_in == QLatin1String("page"))
                          RemovalTracker(*db).note_reappearance(evidence.url, today);
                  }});
    if (evidence.exchange.is_empty())
        return;
    m_workspace.writer().post(QStringLiteral("Page non archivée (%1)").arg(evidence.url),
                              [workspace = &m_workspace, evidence] {
                                  workspace->archive_page(evidence.url, evidence.exchange);
                              });
}

QSet<QString> ScanRun::pages_with_evidence(const QString &term) const
{
    QSet<QString> urls;
    m_workspace.guarded(QStringLiteral("Pages déjà vues non relues pour l'archive"), [&] {
        for (const EvidenceRow &row : EvidenceStore(m_workspace.db()).list(term))
            urls.insert(row.url);
    });
    return urls;
}

void ScanRun::on_answer_kept(const KeptAnswer &answer)
{
    m_workspace.writer().post(QStringLiteral("Page non archivée (%1)").arg(answer.url),
                              [workspace = &m_workspace, answer] {
                                  workspace->archive_page(answer.url, answer.exchange);
                              });
}

bool ScanRun::count_scan_of(const QString &domain)
{
    if (m_counted.contains(domain))
        return false;
    m_counted.insert(domain);
    return true;
}

void ScanRun::on_page_found(const FoundPage &found, const QString &source_url)
{
    SearchState &state = m_workspace.search();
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
                      {[db = &m_workspace.db(), id = state.search_id, page] {
                          if (*id != 0)
                              FoundPageStore(*db).add(*id, page);
                      }});
}

void ScanRun::remember_found_sites(DomainMemory &memory, const QList<FoundPage> &pages,
                                   const QList<SearchResult> &results, const QSet<QString> &counted)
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
