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
#include "intelligence/scoring_engine.h"
#include "mailer/email_hygiene.h"
#include "mailer/mailto_builder.h"
#include "privacy/bloctel_helper.h"
#include "privacy/data_classifier.h"
#include "privacy/removal_request.h"
#include "reports/exporter.h"
#include "search/core_search.h"
#include "search/public_search_engine.h"
#include "search/relevance_analyzer.h"
#include "search/search_result.h"

#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QQueue>
#include <QSet>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QThread;
class QTimer;

class EmailScanWorker;
class SortedListBox;

// The application's main window: header, fourteen tabs and status bar. It owns one
// instance of every engine and the state the tabs share; it gathers that state, calls the
// engines on the GUI thread and shows their texts. Its operations are spread over one
// source file per tab group (main_window_<group>.cpp).
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // `shared_audio` is the start-up routine's audio manager (the window creates its own
    // without one); `http` is the transport of the contact finder (libcurl without one).
    explicit MainWindow(AudioManager *shared_audio = nullptr, std::shared_ptr<HttpClient> http = {},
                        QWidget *parent = nullptr);
    ~MainWindow() override;

    void set_global_sound(bool value);

    // Search tab.
    void run_search();
    void add_row(const SearchResult &result);
    QStringList urls() const;

    // Scan console and orchestration.
    void log(const QString &message);
    void flush();
    void scan_heartbeat();
    void set_scan_ui(const QString &status, const QString &eta = QString());
    void update_scan_percent(int value);
    void blink_scan_status();
    void start_scan();
    void on_domain_summary(const QString &domain, int pages, int emails, int phones, int addresses);
    void on_email(const QString &e, const QString &u, const QString &d);
    void on_phone(const QString &p, const QString &u, const QString &d);
    void on_addr(const QString &a, const QString &u, const QString &d);
    void scan_done(int n);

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

    // Counts of one scanned domain: pages, e-mails, phones, addresses.
    using DomainCounts = std::array<int, 4>;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build_ui();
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

    void run_search_steps();
    void export_emails();
    void scan_thread_finished();
    // The worker's contacts and its end are queued here and handled in order, a time
    // slice per event-loop turn, with at most one contacts refresh per turn: a burst of
    // contacts never holds the GUI thread for long.
    void queue_scan_event(std::function<void()> event);
    void handle_scan_backlog();
    void request_refresh_collect();
    // Merges the domain of every result URL into the domain memory, in one transaction.
    void remember_result_domains(const QList<SearchResult> &results);
    void stop_scan_and_wait();
    QStringList all_phones() const;
    QStringList all_addresses() const;
    // The lines of the pasted fraud list; throws std::length_error (French message) when
    // the list is too large to be analysed or imported.
    QStringList pasted_fraud_lines() const;

    // Runs `step`; a failure is reported ("⚠ {what} : {error}") on the console and in the
    // status bar instead of reaching Qt's event loop. Returns whether the step succeeded.
    bool guarded(const QString &what, const std::function<void()> &step);

    std::unique_ptr<AudioManager> own_audio;
    bool close_requested = false;
    QQueue<std::function<void()>> scan_backlog;
    bool backlog_scheduled = false;
    bool collect_refresh_requested = false;
    std::unique_ptr<SortedListBox> phone_list_view;
    std::unique_ptr<SortedListBox> address_list_view;

public:
    // Engines and shared state, declared (and so constructed) in this order: the
    // database-backed engines create their tables when constructed. The state is touched
    // only on the GUI thread.
    AudioManager *audio;
    DatabaseManager db;
    PublicSearchEngine engine;
    CoreSearch core_search;
    ScoringEngine scoring;
    ActionAssistant action_assistant;
    ExposureEngine exposure_engine;
    CoreAI core_ai;
    RelevanceAnalyzer analyzer;
    QList<SearchResult> current_results;
    ContactFinder contact_finder;
    MailtoBuilder mailer;
    EmailHygiene hygiene;
    DomainMemory memory;
    EntityMemory entity_memory;
    CoreGraph core_graph;
    RemovalRequestBuilder req;
    PersonalDataClassifier classifier;
    BloctelReportBuilder bloctel;
    TextExporter exporter;
    QSet<QString> emails;
    QSet<QString> phones;
    QSet<QString> addresses;
    QString last_query;
    QPointer<QThread> scan_thread;
    std::unique_ptr<EmailScanWorker> scan_worker;
    QQueue<QString> pending;
    QMap<QString, DomainCounts> scan_stats;
    int scan_percent_value = 0;
    bool scan_active = false;
    bool scan_blink = false;
    double scan_started_at = 0;
    int scan_heartbeat_step = 0;
    FraudDetector fraud_detector;

    // Widgets, owned by the window through Qt's parent tree.
    QCheckBox *global_sound = nullptr;
    QTabWidget *tabs = nullptr;

    QLineEdit *query = nullptr;
    QCheckBox *sound = nullptr;
    QTableWidget *table = nullptr;

    QLabel *scan_state_label = nullptr;
    QLabel *scan_eta_label = nullptr;
    QLabel *scan_activity_label = nullptr;
    QProgressBar *scan_progress_bar = nullptr;
    QTextEdit *console = nullptr;
    QTimer *timer = nullptr;
    QTimer *blink_timer = nullptr;
    QTimer *heartbeat_timer = nullptr;

    QLabel *email_label = nullptr;
    QTextEdit *email_box = nullptr;
    QLabel *phone_label = nullptr;
    QTextEdit *phone_box = nullptr;
    QLabel *addr_label = nullptr;
    QTextEdit *addr_box = nullptr;
    QLabel *analysis_label = nullptr;
    QTextEdit *analysis_box = nullptr;
    QLineEdit *subject = nullptr;
    QTextEdit *data_box = nullptr;
    QTextEdit *body = nullptr;

    QTextEdit *dashboard_summary = nullptr;
    QTableWidget *dashboard_ranked = nullptr;
    QTextEdit *action_output = nullptr;
    QTextEdit *core_ai_output = nullptr;
    QTextEdit *core_graph_output = nullptr;

    QTableWidget *memory_table = nullptr;
    QTextEdit *snapshots_box = nullptr;
    QTableWidget *domain_cards_table = nullptr;
    QTextEdit *domain_card_detail = nullptr;
    QTableWidget *entity_memory_table = nullptr;
    QTextEdit *delta_box = nullptr;

    QTextEdit *fraud_input = nullptr;
    QTableWidget *fraud_table = nullptr;
    QTextEdit *fraud_reports_box = nullptr;
    QLineEdit *rgpd_url = nullptr;
    QLineEdit *rgpd_name = nullptr;
    QTextEdit *rgpd_data = nullptr;
    QTextEdit *rgpd_out = nullptr;
    QLineEdit *b_phone = nullptr;
    QLineEdit *b_caller = nullptr;
    QLineEdit *b_company = nullptr;
    QLineEdit *b_date = nullptr;
    QTextEdit *b_notes = nullptr;
    QTextEdit *b_out = nullptr;
    QTableWidget *track = nullptr;
};
