#pragma once

#include "audio/audio_manager.h"
#include "contacts/contact_finder.h"
#include "database/database_manager.h"
#include "fraud/fraud_detector.h"
#include "graph/core_graph.h"
#include "intelligence/action_assistant.h"
#include "intelligence/core_ai.h"
#include "intelligence/domain_memory.h"
#include "intelligence/entity_memory.h"
#include "intelligence/exposure_engine.h"
#include "intelligence/scan_news.h"
#include "intelligence/scoring_engine.h"
#include "mailer/email_hygiene.h"
#include "mailer/mailto_builder.h"
#include "privacy/bloctel_helper.h"
#include "privacy/data_classifier.h"
#include "privacy/identity_store.h"
#include "privacy/removal_request.h"
#include "privacy/removal_tracker.h"
#include "reports/exporter.h"
#include "search/core_search.h"
#include "search/public_search_engine.h"
#include "search/relevance_analyzer.h"
#include "search/search_result.h"
#include "ui/scan_session.h"

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QTimer;

class IdentityDialog;
class IdentityNotice;
class ExposureChart;
class MapInputJob;
class PropagationMapView;
class ScanConsole;
class SortedListBox;
class TrackingTab;

// The application's main window: header, fourteen tabs and status bar. It owns one
// instance of every engine and the state the tabs share; it gathers that state, calls the
// engines on the GUI thread and shows their texts. The scan itself runs in a ScanSession.
// Its operations are spread over one source file per tab group (main_window_<group>.cpp).
//
// Every widget carries the object name of its role ("query", "table", "console"...), which
// is how tests and tools reach it.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // `shared_audio` is the start-up routine's audio manager (the window creates its own
    // without one); `http` is the transport of the contact finder (libcurl without one).
    explicit MainWindow(AudioManager *shared_audio = nullptr, std::shared_ptr<HttpClient> http = {},
                        QWidget *parent = nullptr);
    ~MainWindow() override;

    // Contacts reported by the scans of this window, as received.
    struct FoundContacts
    {
        QSet<QString> emails;
        QSet<QString> phones;
        QSet<QString> addresses;
    };

    const QString &last_query() const { return m_last_query; }
    const QList<SearchResult> &current_results() const { return m_current_results; }
    const FoundContacts &found_contacts() const { return m_found; }
    // A scan, its queued events or its end-of-scan steps are still running.
    bool scan_busy() const;

    void set_global_sound(bool value);
    // Replaces the clock that dates the letters and reckons the requests' deadlines
    // (today's date by default), and shows the tracking tab again by it.
    void set_today_for_tests(std::function<QDate()> today);

    // Search tab.
    void run_search();
    // Shows `results` as the results of `term`, as a search does, without storing them.
    void show_results(const QString &term, const QList<SearchResult> &results);
    void add_row(const SearchResult &result);
    QStringList urls() const;

    // Scan console and orchestration.
    void log(const QString &message);
    void flush();
    void scan_heartbeat();
    // The scan display's phase: what the state label says and whether it blinks.
    enum class ScanPhase { Running, Completed, Failed };
    void set_scan_ui(ScanPhase phase, const QString &eta);
    void update_scan_percent(int value);
    void blink_scan_status();
    void start_scan();
    void on_domain_summary(const QString &domain, int pages, int emails, int phones, int addresses);
    void on_email(const QString &e, const QString &u, const QString &d);
    void on_phone(const QString &p, const QString &u, const QString &d);
    void on_addr(const QString &a, const QString &u, const QString &d);
    void scan_done(const ScanOutcome &outcome);

    // Collected contacts and group message.
    QStringList safe_emails() const;
    void refresh_collect();
    QString url_text() const;
    void generate_group();
    void open_group();

    // Dashboard and reports.
    void refresh_dashboard();
    void refresh_action_assistant();
    void refresh_core_ai();
    // The text map and the drawn map.
    void refresh_core_graph();

    // Memory tabs.
    void refresh_memory_tab();
    void refresh_domain_cards();
    void show_domain_card_detail(int row, int column);
    void refresh_entity_memory();
    void save_scan_delta_v35();

    // Fraud, GDPR and Bloctel tabs.
    QStringList domains_from_current_results() const;
    void refresh_fraud_analysis();
    void add_fraud_reports_from_input();
    void refresh_fraud_reports();
    void gen_rgpd();
    void gen_bloctel();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Counts of one scanned domain: pages, e-mails, phones, addresses.
    using DomainCounts = std::array<int, 4>;

    void build_ui();
    void name_widgets();
    void apply_adaptive_window_size();
    QWidget *search_tab();
    QWidget *console_tab();
    QWidget *collect_tab();
    QWidget *dashboard_tab();
    QWidget *memory_tab();
    QWidget *domain_cards_tab();
    QWidget *action_tab();
    QWidget *core_ai_tab();
    QWidget *core_graph_tab();
    QWidget *core_memory2_tab();
    QWidget *fraud_tab();
    QWidget *rgpd_tab();
    QWidget *bloctel_tab();
    QWidget *track_tab();

    // Identity and request follow-up (main_window_tracking.cpp).
    IdentityNotice *identity_notice();
    void open_identity_dialog();
    void identity_saved();
    void save_rgpd_request();
    void remember_email_source(const QString &email, const QString &url, const QString &domain);
    // One request per address of the group message handed to the mail client.
    void save_group_requests(const QStringList &emails);
    // Reads the requests again and, when some are late, says so on the status bar.
    void remind_late_requests();

    // The GDPR letter of the tab's fields.
    QString rgpd_letter() const;

    void connect_session();
    // The dashboard's line on what the last scan could read.
    void show_scan_reading();
    void show_engine_row(int index, const QString &engine, int requests, int pages_read,
                         int links_followed, const QString &state);
    void run_search_steps();
    void export_emails();
    void scan_thread_ended();
    // Merges the domain of every result URL into the domain memory, in one transaction.
    void remember_result_domains(const QList<SearchResult> &results);
    // The collected contacts: the stored ones and those of this run (the e-mails cut to
    // the first of a group message). Read from the database on every call, except while a
    // scan is busy: the lists read when it started are then kept up to date with what it
    // finds.
    const CollectedContacts &collected() const;
    void remember_collected(QStringList CollectedContacts::*list, const QString &value);
    // The lines of the pasted fraud list; throws std::length_error (French message) when
    // the list is too large to be analysed or imported.
    QStringList pasted_fraud_lines() const;
    // What the fraud analysis rates: the collected e-mails and phones, the result domains
    // and the pasted lines routed by kind; each list distinct, in code-point order.
    struct FraudInputs
    {
        QStringList emails;
        QStringList phones;
        QStringList domains;
    };
    FraudInputs fraud_inputs() const;
    // The end-of-scan step that finds the values new in the scan and shows them.
    std::function<SliceScheduler::Step()> scan_news_step();
    // The end-of-scan step that draws the map again, with the scan's news marked; the
    // domains of the values are looked up a slice per event-loop turn.
    std::function<SliceScheduler::Step()> core_graph_map_step();
    void refresh_core_graph_text();
    std::unique_ptr<MapInputJob> core_graph_map_job();
    void report_map_export_failure(const QString &message);
    class FraudAnalysis;
    // The end-of-scan step of the fraud analysis, a slice per event-loop turn.
    std::function<SliceScheduler::Step()> fraud_analysis_step();
    // Logs `message` on the console and shows it in the status bar.
    void show_status(const QString &message);

    // Runs `step`; a failure is reported ("⚠ {what} : {error}") on the console and in the
    // status bar instead of reaching Qt's event loop. Returns whether the step succeeded.
    bool guarded(const QString &what, const std::function<void()> &step);

    // Engines and shared state, declared (and so constructed) in this order: the
    // database-backed engines create their tables when constructed. The state is touched
    // only on the GUI thread.
    std::unique_ptr<AudioManager> m_own_audio;
    AudioManager *m_audio;
    DatabaseManager m_db;
    PublicSearchEngine m_engine;
    CoreSearch m_core_search;
    ScoringEngine m_scoring;
    ActionAssistant m_action_assistant;
    ExposureEngine m_exposure_engine;
    CoreAI m_core_ai;
    RelevanceAnalyzer m_analyzer;
    QList<SearchResult> m_current_results;
    std::shared_ptr<const ContactFinder> m_contact_finder;
    MailtoBuilder m_mailer;
    EmailHygiene m_hygiene;
    DomainMemory m_memory;
    EntityMemory m_entity_memory;
    CoreGraph m_core_graph;
    RemovalRequestBuilder m_req;
    PersonalDataClassifier m_classifier;
    BloctelReportBuilder m_bloctel;
    TextExporter m_exporter;
    FoundContacts m_found;
    mutable std::optional<CollectedContacts> m_collected;
    QString m_last_query;
    QMap<QString, DomainCounts> m_scan_stats;
    // What the last scan could read: pages read, pages requested, contacts found.
    struct ScanTally
    {
        int pages_read = 0;
        int pages_requested = 0;
        int contacts_found = 0;
    };
    std::optional<ScanTally> m_scan_tally;
    int m_scan_percent_value = 0;
    bool m_scan_active = false;
    bool m_scan_blink = false;
    double m_scan_started_at = 0;
    int m_scan_heartbeat_step = 0;
    FraudDetector m_fraud_detector;
    IdentityStore m_identity;
    RemovalTracker m_tracker;
    std::function<QDate()> m_today = &QDate::currentDate;
    // Where each e-mail of this run was first found.
    QHash<QString, CollectedSource> m_email_sources;
    ScanNews m_scan_news;
    // Taken when the last search started its scan.
    std::optional<ScanMark> m_scan_start;
    ScanNewValues m_last_scan_news;
    bool m_close_requested = false;

    // Widgets, owned by the window through Qt's parent tree.
    ScanSession *m_session = nullptr;
    ScanConsole *m_console = nullptr;
    QCheckBox *m_global_sound = nullptr;
    QTabWidget *m_tabs = nullptr;

    QLineEdit *m_query = nullptr;
    QCheckBox *m_sound = nullptr;
    QTableWidget *m_table = nullptr;

    QLabel *m_scan_state_label = nullptr;
    QLabel *m_scan_eta_label = nullptr;
    QLabel *m_scan_activity_label = nullptr;
    QProgressBar *m_scan_progress_bar = nullptr;
    QTableWidget *m_engine_table = nullptr;
    QPushButton *m_stop_button = nullptr;
    QTimer *m_blink_timer = nullptr;
    QTimer *m_heartbeat_timer = nullptr;

    QLabel *m_email_label = nullptr;
    QTextEdit *m_email_box = nullptr;
    QLabel *m_phone_label = nullptr;
    QTextEdit *m_phone_box = nullptr;
    QLabel *m_addr_label = nullptr;
    QTextEdit *m_addr_box = nullptr;
    std::unique_ptr<SortedListBox> m_phone_list_view;
    std::unique_ptr<SortedListBox> m_address_list_view;
    QLabel *m_analysis_label = nullptr;
    QTextEdit *m_analysis_box = nullptr;
    QLineEdit *m_subject = nullptr;
    QTextEdit *m_data_box = nullptr;
    QTextEdit *m_body = nullptr;

    QLabel *m_dashboard_reading = nullptr;
    QTextEdit *m_dashboard_summary = nullptr;
    QTableWidget *m_dashboard_ranked = nullptr;
    QTextEdit *m_action_output = nullptr;
    QTextEdit *m_core_ai_output = nullptr;
    QTextEdit *m_core_graph_output = nullptr;
    PropagationMapView *m_core_graph_map = nullptr;

    QTableWidget *m_memory_table = nullptr;
    ExposureChart *m_exposure_chart = nullptr;
    QTextEdit *m_snapshots_box = nullptr;
    QTableWidget *m_domain_cards_table = nullptr;
    QTextEdit *m_domain_card_detail = nullptr;
    QTableWidget *m_entity_memory_table = nullptr;
    QTextEdit *m_delta_box = nullptr;
    QTextEdit *m_news_box = nullptr;

    QTextEdit *m_fraud_input = nullptr;
    QTableWidget *m_fraud_table = nullptr;
    QTextEdit *m_fraud_reports_box = nullptr;
    IdentityDialog *m_identity_dialog = nullptr;
    QList<IdentityNotice *> m_identity_notices;
    QLineEdit *m_rgpd_url = nullptr;
    QLineEdit *m_rgpd_email = nullptr;
    QLineEdit *m_rgpd_name = nullptr;
    QTextEdit *m_rgpd_data = nullptr;
    QTextEdit *m_rgpd_out = nullptr;
    QLineEdit *m_b_phone = nullptr;
    QLineEdit *m_b_caller = nullptr;
    QLineEdit *m_b_company = nullptr;
    QLineEdit *m_b_date = nullptr;
    QTextEdit *m_b_notes = nullptr;
    QTextEdit *m_b_out = nullptr;
    TrackingTab *m_tracking = nullptr;
};
