/*
 * Shares the engines between the scan and the built-in browser, then feeds the links the browser
 * reads back into scans. An engine in m_browser_engines has its URLs left out of direct_urls() and
 * read by read_in_browser() instead. Links from the pages read collect once each in
 * m_browser_links until a scan takes them: at once if none is busy, when the session goes idle, or
 * in browser_reading_step() at the end of a scan. That step waits in the scheduler's chain, so the
 * signals that can change its answer call resume_chain().
 */
#include "ui/window/main_window.h"

#include "config.h"
#include "contacts/result_link_finder.h"
#include "contacts/search_engines.h"
#include "exposure/term_forms.h"
#include "text/format_characters.h"
#include "text/url_domain.h"
#include "ui/tabs/console_tab.h"
#include "ui/tabs/dashboard_tab.h"
#include "ui/tabs/search_tab.h"

#include <QUrl>

#include <utility>

// What the window asks of the built-in browser, and what it does with the links it reads.

namespace {

// Empty when the host belongs to no known engine. An empty optional never equals an int, so
// read_in_browser() can compare the result directly.
std::optional<int> engine_of(const QString &url)
{
    return SearchEngines::index_of_domain(QUrl(url).host().toLower());
}

} // namespace

void MainWindow::connect_browser()
{
    make_browser_readings({BROWSER_PROFILE_DIR, {}, {}});
    connect(m_console_tab, &ConsoleTab::browser_read_requested, this, &MainWindow::read_in_browser);
    // Links read while a scan is busy stay in m_browser_links; going idle is their next chance to
    // be scanned.
    connect(m_session, &ScanSession::idle, this, &MainWindow::scan_browser_links);
    apply_engine_readings();
}

// Sets every engine one way or the other, so that running it again after a change of choices also
// takes out the engines that went back to direct reading.
void MainWindow::apply_engine_readings()
{
    const SourceChoices &choices = m_context.source_choices();
    for (int engine = 0; engine < SearchEngines::all().size(); ++engine)
        set_engine_reading(engine,
                           choices.engine_in_browser(SearchEngines::all().at(engine).name)
                               ? EngineReading::Browser
                               : EngineReading::Direct);
}

void MainWindow::clear_browser_cookies()
{
    m_context.guarded(QStringLiteral("Cookies du navigateur non effacés"), [this] {
        // The message comes second so that a throw while clearing skips it.
        m_browser->clear_cookies();
        m_context.show_message(QStringLiteral("🧽 Cookies du navigateur effacés."));
    });
}

void MainWindow::make_browser_readings(BrowserReadings::Setup setup)
{
    // Deleting the old object also drops its connections, so each new one has to be connected
    // again below.
    delete m_browser;
    m_browser = new BrowserReadings(std::move(setup), this);
    m_browser->setObjectName(QStringLiteral("browser_readings"));
    connect(m_browser, &BrowserReadings::results_read, this, &MainWindow::on_browser_results);
    connect(m_browser, &BrowserReadings::page_read, this, [this](int, const QStringList &links) {
        for (const QString &link : links) {
            // The seen set outlives m_browser_links, which is emptied when a scan takes it. A link
            // found again on a later page is therefore not scanned twice; begin_scan() clears
            // both.
            if (!m_browser_links_seen.contains(link)) {
                m_browser_links_seen.insert(link);
                m_browser_links.append(link);
            }
        }
        scan_browser_links();
        // The end-of-scan chain may be waiting in browser_reading_step(), which now has links to
        // look at.
        m_session->scheduler().resume_chain();
    });
    connect(m_browser, &BrowserReadings::ended, this,
            [this](int engine, int pages_read, int links, bool completed) {
                m_console_tab->show_browser_read(engine, SearchEngines::all().at(engine).name,
                                                 pages_read, links, completed);
                m_session->scheduler().resume_chain();
                // The dashboard's reading counts the result pages the browser read; a scan
                // of their links, if any, refreshes it at its end.
                std::optional<SearchState::ScanTally> &tally = m_context.search().scan_tally;
                // Both totals grow by the same amount, so the pages a scan failed to read still
                // show: 8 read of 10 requested, plus 3 from the browser, becomes 11 of 13.
                if (tally && pages_read > 0) {
                    tally->pages_read += pages_read;
                    tally->pages_requested += pages_read;
                    if (!scan_busy())
                        m_context.guarded(QStringLiteral("Tableau de bord non actualisé"),
                                          [this] { m_dashboard_tab->refresh(); });
                }
            });
}

void MainWindow::on_browser_results(int engine, const QString &query_url,
                                    const QList<OrganicResult> &results)
{
    // As a result page the scan fetched itself gives them, before their links are read.
    m_context.guarded(QStringLiteral("Pages trouvées dans le navigateur non retenues"), [&] {
        for (const OrganicResult &result : results) {
            const QString domain = without_format_characters(contact_domain_from_url(result.url));
            // Links to a search engine's own domain are not results and are dropped. The others
            // enter the run through the same on_page_found() call, under the engine's name and its
            // query URL.
            if (!SearchEngines::is_search_engine_domain(domain))
                m_run->on_page_found({result.url,
                                      domain,
                                      result.title,
                                      result.snippet,
                                      SearchEngines::all().at(engine).name,
                                      {},
                                      {}},
                                     query_url);
        }
    });
}

void MainWindow::set_browser_setup_for_tests(BrowserReadings::Setup setup)
{
    make_browser_readings(std::move(setup));
}

void MainWindow::set_engine_reading(int engine, EngineReading reading)
{
    if (reading == EngineReading::Browser)
        m_browser_engines.insert(engine);
    else
        m_browser_engines.remove(engine);
}

MainWindow::EngineReading MainWindow::engine_reading(int engine) const
{
    return m_browser_engines.contains(engine) ? EngineReading::Browser : EngineReading::Direct;
}

// The complement of read_in_browser(): with only engine 1 in the browser, the URLs of engine 0 and
// those of no known engine stay here.
QStringList MainWindow::direct_urls() const
{
    QStringList urls;
    for (const QString &url : m_context.urls()) {
        const std::optional<int> engine = engine_of(url);
        if (!engine || !m_browser_engines.contains(*engine))
            urls.append(url);
    }
    return urls;
}

void MainWindow::read_in_browser(int engine)
{
    QStringList queries;
    for (const QString &url : m_context.urls()) {
        if (engine_of(url) == engine)
            queries.append(url);
    }
    // The search may hold no URL for this engine, and then no reading is opened.
    if (queries.isEmpty())
        return;
    m_context.guarded(QStringLiteral("Lecture dans le navigateur intégré impossible"), [&] {
        m_browser->read(engine, SearchEngines::all().at(engine).name, queries);
    });
}

void MainWindow::offer_browser_reads()
{
    QList<QPair<int, QString>> offers;
    for (const QPair<int, QString> &engine : m_console_tab->unread_engines()) {
        // An engine being read now, or already assigned to the browser, needs no offer.
        if (!m_browser->reading(engine.first) && !m_browser_engines.contains(engine.first))
            offers.append(engine);
    }
    m_console_tab->offer_browser_reads(offers);
}

void MainWindow::scan_browser_links()
{
    if (!m_browser_links.isEmpty() && !scan_busy())
        start_browser_links_scan(false);
}

// Returns whether the links' scan began. `follow_up` is true when the scan joins one whose end
// steps are still running.
bool MainWindow::start_browser_links_scan(bool follow_up)
{
    // Takes the whole list at once; if the run refuses it, the links go back for a later attempt.
    const QStringList links = std::exchange(m_browser_links, {});
    if (!m_run->begin_links(links, std::make_shared<const ResultLinkFinder>(5, m_http),
                            follow_up)) {
        m_browser_links = links;
        return false;
    }
    // Set only once the scan has begun. scan_done() consumes it: a follow-up resumes the waiting
    // chain instead of starting a second series of end steps.
    m_browser_follow_up = follow_up;
    m_console_tab->log(
        QStringLiteral("🧩 Scan des liens lus dans le navigateur intégré : %1 lien(s).")
            .arg(links.size()));
    m_console_tab->set_stop_enabled(true);
    m_search_tab->set_scan_running(true);
    return true;
}

// The returned step is run again at each resume, and reads the state afresh each time.
MainWindow::ScanEndStep MainWindow::browser_reading_step()
{
    return [this] {
        if (m_closing)
            return SliceScheduler::Step::Done;
        // Resumed by the end of the links' scan, by a page read and by a reading's end.
        if (m_browser_follow_up)
            return SliceScheduler::Step::Wait;
        // A refused start falls through to the last line, and the links stay in m_browser_links.
        if (!m_browser_links.isEmpty() && start_browser_links_scan(true))
            return SliceScheduler::Step::Wait;
        // An active reading may still bring links, so the chain goes on only once there is none.
        return m_browser->active() ? SliceScheduler::Step::Wait : SliceScheduler::Step::Done;
    };
}
