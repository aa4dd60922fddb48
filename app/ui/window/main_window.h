#pragma once

#include "audio/audio_manager.h"
#include "contacts/contact_finder.h"
#include "exposure/evidence_row.h"
#include "exposure/found_evidence.h"
#include "scan/scan_run.h"
#include "scan/scan_session.h"
#include "search/search_result.h"
#include "ui/browser/browser_readings.h"
#include "ui/window/window_context.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QTabWidget;

class BloctelTab;
class CollectTab;
class ConsoleTab;
class CoreGraphTab;
class DashboardTab;
class DomainCardsTab;
class EvidenceTab;
class EntityMemoryTab;
class FraudTab;
class IdentityDialog;
class WatchDialog;
class WatchRun;
struct WatchCounts;
class SourcesDialog;
class MemoryTab;
class ReportTab;
class RgpdTab;
class SearchTab;
class TrackingTab;

// The application's main window: the header, the fifteen tabs and the status bar. Each tab
// is a widget of its own that owns its widgets and engines; the window owns what they share
// (a WindowContext: the database, the memories, the identity...), connects the tabs to each
// other and to the scan, and stores what the scan reports. The scan itself runs in a
// ScanSession; what the window asks of it and takes from it is in main_window_scan.cpp.
//
// Every widget carries the object name of its role ("query", "table", "console"...), which
// is how tests and tools reach it.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    using FoundContacts = SearchState::FoundContacts;

    // `shared_audio` is the start-up routine's audio manager (the window creates its own
    // without one); `http` is the transport of the contact finder (libcurl without one).
    explicit MainWindow(AudioManager *shared_audio = nullptr, std::shared_ptr<HttpClient> http = {},
                        QWidget *parent = nullptr);
    ~MainWindow() override;

    const QString &last_query() const { return m_context.search().last_query; }
    const QList<SearchResult> &current_results() const
    {
        return m_context.search().current_results;
    }
    QStringList urls() const { return m_context.urls(); }
    // What the tabs share; tests set the source choices and keys through it.
    WindowContext &context() { return m_context; }
    const FoundContacts &found_contacts() const { return m_context.search().found; }
    // The collected e-mails a group message goes to.
    QStringList safe_emails() const { return m_context.collected().emails; }
    // A search waits to be stored before its scan, or a scan, its queued events or its
    // end-of-scan steps are still running.
    bool scan_busy() const;
    // The writer of the search's and the scan's durable writes.
    DatabaseWriter &writer() { return m_context.writer(); }
    // The database writer has run every write the window handed it.
    bool writes_stored() const { return m_context.writer().idle(); }

    void set_global_sound(bool enabled);
    // The RFC 3161 service that dates each page archived from now on ("https://..."), reached
    // through `http` (without one, the window's transport); empty (the default): none, and
    // nothing is sent anywhere.
    void set_timestamp_service(const QString &url, std::shared_ptr<HttpClient> http = {});
    // Replaces the clock that dates the letters and reckons the requests' deadlines
    // (today's date by default), and shows the tracking tab again by it.
    void set_today_for_tests(std::function<QDate()> today);

    SearchTab &search_tab() const { return *m_search_tab; }
    ConsoleTab &console_tab() const { return *m_console_tab; }
    CollectTab &collect_tab() const { return *m_collect_tab; }
    DashboardTab &dashboard_tab() const { return *m_dashboard_tab; }
    EvidenceTab &evidence_tab() const { return *m_evidence_tab; }
    MemoryTab &memory_tab() const { return *m_memory_tab; }
    DomainCardsTab &domain_cards_tab() const { return *m_domain_cards_tab; }
    ReportTab &action_tab() const { return *m_action_tab; }
    ReportTab &core_ai_tab() const { return *m_core_ai_tab; }
    CoreGraphTab &core_graph_tab() const { return *m_core_graph_tab; }
    EntityMemoryTab &entity_memory_tab() const { return *m_entity_memory_tab; }
    FraudTab &fraud_tab() const { return *m_fraud_tab; }
    RgpdTab &rgpd_tab() const { return *m_rgpd_tab; }
    BloctelTab &bloctel_tab() const { return *m_bloctel_tab; }

    // Runs a watch of the identifiers the settings name (main_window_watch.cpp), once the
    // scan under way, if any, is over; asked by a `--watch` started while the window is open.
    void run_watch();
    bool watching() const { return m_watch != nullptr; }
    // Shows the "🎯 Preuves" tab and brings the window to the front.
    void show_evidence();

    // The scan (main_window_scan.cpp): a scan of the current results.
    void start_scan();

    // The built-in browser (main_window_browser.cpp). How every later scan reads an engine's
    // result pages: directly, with the scan's HTTP client (the default), or in the browser,
    // where the person passes the engine's check and its links then join the scan.
    enum class EngineReading { Direct, Browser };
    void set_engine_reading(int engine, EngineReading reading);
    EngineReading engine_reading(int engine) const;
    // Reads the last search's query URLs of `engine` (SearchEngines order) in the browser;
    // the links it reads are scanned as a result page's are.
    void read_in_browser(int engine);
    // Where the browser keeps its profile, what it may request and where it goes instead of
    // the engines' own hosts (tests). Before the first reading.
    void set_browser_setup_for_tests(BrowserReadings::Setup setup);
    BrowserReadings &browser_readings() const { return *m_browser; }

protected:
    // Waits for the scan's thread, then for the writer (see writes_stored_for_close).
    void closeEvent(QCloseEvent *event) override;

private:
    using ScanEndStep = ScanRun::EndStep;

    void build_ui();
    void connect_tabs();
    void apply_adaptive_window_size();
    // Shows the tab that holds `tab`.
    void show_tab(QWidget *tab);
    void open_identity_dialog();
    void open_sources_dialog();
    void open_watch_dialog();
    void start_watch();
    void watch_done(const WatchCounts &counts, const QStringList &errors);
    // Says what the watch found in one notification, or in a tray message without one.
    void notify_watch(const QString &text);
    // The letter check of the tabs that sign with the identity: while none is saved, asks
    // whether to fill it in first ("Oui" opens the dialog, "Non" writes the letter).
    void check_identity_before(std::function<void()> write);
    // Opens the removal request tab on the page of `row`, addressed to its site's best
    // collected address.
    void prepare_request(const EvidenceRow &row);
    // "🔁 Vérifier maintenant" of the evidence tab: the chosen pages read again off the GUI
    // thread, each row then updated (absent, checked or unreachable) and the outcome shown.
    void connect_evidence_recheck();
    // The evidence tab and the dashboard's exposure line, after a verification wrote on the
    // evidence (from either tab).
    void refresh_evidence_views();
    // Reads the requests again and, when some are late, says so on the status bar, with how
    // many of their pages still showed the identifier at the last check.
    void remind_late_requests();
    // Records `count` writes dropped by the close, for the next start.
    static void record_abandoned_writes(quint64 count);
    // Moves what the last closes recorded to the log and says it on the status bar.
    void tell_abandoned_writes();

    void connect_session();
    void connect_browser();
    void make_browser_readings(BrowserReadings::Setup setup);
    // Each engine read as the source choices say ("lecture : navigateur" or not).
    void apply_engine_readings();
    // Empties the browser's profile of its cookies and cache (starting it if need be).
    void clear_browser_cookies();
    // The URLs of the search the scan reads itself: all but those of the engines read in
    // the browser.
    QStringList direct_urls() const;
    // After a scan: the engines it could not read are offered a reading in the browser.
    void offer_browser_reads();
    // The found pages of a result page the browser read for `query_url`.
    void on_browser_results(int engine, const QString &query_url,
                            const QList<OrganicResult> &results);
    // Starts a scan of the links the browser read, once the session is free.
    void scan_browser_links();
    // Starts the scan of the links the browser read: on its own, or (`follow_up`) within the
    // end of the scan that waits for them. False when it could not start.
    bool start_browser_links_scan(bool follow_up);
    // The end of a scan waits for the browser's readings and for the scans of the links they
    // read, unless the window closes.
    ScanEndStep browser_reading_step();
    // Starts the scan of the current results on the collected contacts read before.
    void begin_scan();
    // The steps every scan ends with: the run's, and the views' refreshes between them.
    void connect_scan_end();
    // The scan's end, told by the session.
    void scan_done(const ScanOutcome &outcome);
    void scan_thread_ended();
    // True once the writer has run what it was handed. The first close that finds it busy
    // starts a wait of ScanSession::CLOSE_WAIT_MS without holding the GUI thread; a close
    // past that wait drops what has not started, says so and goes through.
    bool writes_stored_for_close();
    // "Oui" to the close question: stops the scan and closes once its thread has ended.
    void close_after_scan();

    std::unique_ptr<AudioManager> m_own_audio;
    AudioManager *m_audio;
    // Owned here, unless a write still running at the close needs it to the process exit.
    std::unique_ptr<WindowContext> m_own_context;
    WindowContext &m_context;
    // The transport of the scan and of the pages read again.
    std::shared_ptr<HttpClient> m_http;
    std::shared_ptr<const ContactFinder> m_contact_finder;
    bool m_close_requested = false;
    QSet<int> m_browser_engines; // read in the browser by every scan
    QStringList m_browser_links; // read in the browser, not yet scanned
    QSet<QString> m_browser_links_seen; // read in the browser since the search
    bool m_browser_follow_up = false; // a scan of browser links that the scan's end waits for
    bool m_closing = false; // the window is being destroyed: nothing waits any more
    // Since the first close that found the writer busy.
    std::optional<QDeadlineTimer> m_close_wait;
    // Writes the close dropped.
    quint64 m_abandoned_writes = 0;
    // The open "quit during a scan?" question, if any.
    QPointer<QMessageBox> m_close_question;

    // Owned by the window through Qt's parent tree: the scan and its session.
    ScanRun *m_run = nullptr;
    ScanSession *m_session = nullptr;
    // Widgets.
    BrowserReadings *m_browser = nullptr;
    QCheckBox *m_global_sound = nullptr;
    QTabWidget *m_tabs = nullptr;
    SearchTab *m_search_tab = nullptr;
    ConsoleTab *m_console_tab = nullptr;
    CollectTab *m_collect_tab = nullptr;
    DashboardTab *m_dashboard_tab = nullptr;
    EvidenceTab *m_evidence_tab = nullptr;
    MemoryTab *m_memory_tab = nullptr;
    DomainCardsTab *m_domain_cards_tab = nullptr;
    ReportTab *m_action_tab = nullptr;
    ReportTab *m_core_ai_tab = nullptr;
    CoreGraphTab *m_core_graph_tab = nullptr;
    EntityMemoryTab *m_entity_memory_tab = nullptr;
    FraudTab *m_fraud_tab = nullptr;
    RgpdTab *m_rgpd_tab = nullptr;
    BloctelTab *m_bloctel_tab = nullptr;
    TrackingTab *m_tracking = nullptr;
    IdentityDialog *m_identity_dialog = nullptr;
    SourcesDialog *m_sources_dialog = nullptr;
    WatchDialog *m_watch_dialog = nullptr;
    // The watch under way, if any, and whether one waits for the scan's end.
    WatchRun *m_watch = nullptr;
    bool m_watch_asked = false;
};
