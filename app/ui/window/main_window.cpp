/*
 * Assembles the main window and routes what happens in one tab to the others. The constructor sets
 * up the shared context and the scan run, builds the widgets, then connects them, an order the
 * connections depend on because they use the tab pointers directly. From there a search flows from
 * the search tab to the console, the letter tabs and the scan, while evidence checks flow back
 * through the tracker to the evidence and dashboard views. The two dialogs opened here are made on
 * first use and kept. The destructor undoes the assembly by hand, since the tabs and the scan rely
 * on members that would otherwise go first.
 */
#include "ui/window/main_window.h"

#include "config.h"
#include "database/abandoned_writes.h"
#include "exposure/best_recipient.h"
#include "exposure/evidence_store.h"
#include "exposure/evidence_texts.h"
#include "privacy/archive_outcomes.h"
#include "privacy/page_recheck.h"
#include "privacy/removal_verification.h"
#include "privacy/tracking_summary.h"
#include "theme/theme_manager.h"
#include "theme/window_geometry.h"
#include "ui/dialogs/identity_dialog.h"
#include "ui/dialogs/sources_dialog.h"
#include "ui/tabs/bloctel_tab.h"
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
#include "ui/tabs/rgpd_tab.h"
#include "ui/tabs/search_tab.h"
#include "ui/tabs/tracking_tab.h"
#include "ui/widgets/widget_factory.h"
#include "ui/window/main_tabs.h"
#include "watch/watch_run.h"
#include "web/curl_http_client.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <vector>

namespace {

// Rows every table shows without scrolling.
constexpr int TABLE_ROWS_SHOWN = 4;

} // namespace

// The initialisers follow the order of the members in the class, and some rely on it: m_audio
// reads m_own_audio, m_context refers to what m_own_context holds, and the contact finder takes
// m_http. It must be m_http and not the parameter `http`, which has been moved from by then.
MainWindow::MainWindow(AudioManager *shared_audio, std::shared_ptr<HttpClient> http,
                       QWidget *parent)
    : QMainWindow(parent),
      m_own_audio(shared_audio ? nullptr : std::make_unique<AudioManager>()),
      m_audio(shared_audio ? shared_audio : m_own_audio.get()),
      m_own_context(std::make_unique<WindowContext>(*m_audio, DB_PATH)),
      m_context(*m_own_context),
      m_http(http ? std::move(http) : std::make_shared<CurlHttpClient>()),
      m_contact_finder(std::make_shared<const ContactFinder>(5, m_http))
{
    setWindowTitle(QStringLiteral("%1 %2 — %3").arg(APP_NAME, VERSION, BRAND_NAME));
    // Made before the tabs because scan_busy(), handed to the context just below, goes through
    // m_session without checking it for null. The session belongs to the run, so the pointer is
    // good only as long as m_run is.
    m_run = new ScanRun(m_context, m_contact_finder, this);
    m_session = &m_run->session();
    // The console exists once the tabs are built, before any tab logs.
    m_context.set_outlets({[this](const QString &message) { m_console_tab->log(message); },
                           [this](const QString &message) { statusBar()->showMessage(message); },
                           [this] { return scan_busy(); }});
    build_ui();
    // Needs every tab in place: the connections and hooks dereference the pointers build_ui() has
    // just filled.
    connect_tabs();
    connect_session();
    connect_browser();
    ThemeManager::apply(this);
    // Reaches the tables that exist now, at any depth below the window. A table made later, for
    // instance by a dialog on its first opening, has to be fitted where it is made.
    for (QTableWidget *table : findChildren<QTableWidget *>())
        widgets::fit_table(table, TABLE_ROWS_SHOWN);
    apply_adaptive_window_size();
    remind_late_requests();
    // After the late requests on purpose of order: the status bar shows one message at a time, so
    // when both have something to say, this is the one left showing.
    tell_abandoned_writes();
    set_timestamp_service(m_context.timestamp_service());
}

// Qt deletes a window's children in the base class destructor, which runs after the members of
// this class are gone. Whatever uses the context, the HTTP client or the contact finder is
// therefore stopped or deleted here, while those still exist.
MainWindow::~MainWindow()
{
    // The contacts the worker reported before it stopped are still stored; nothing may
    // close the window again meanwhile.
    m_close_requested = false;
    // The end-of-scan steps no longer wait for the browser: it goes with the window.
    m_closing = true;
    // The end-of-scan steps run at once from here on, the wait for the console's lines too.
    m_console_tab->show_lines_at_once();
    // A close that waited for the writer has spent its wait already.
    const QDeadlineTimer deadline
        = m_close_wait ? *m_close_wait : QDeadlineTimer(ScanSession::CLOSE_WAIT_MS);
    // A watch under way stops with its scan and its reads; what it stored stays.
    delete m_watch;
    // The scan and the writer share one deadline: what the scan's thread uses up is no longer
    // there for close_writer() below, so the two waits together are bounded by a single allowance.
    // The session is stopped before its run is deleted, since it belongs to it.
    m_session->stop_and_wait(deadline);
    delete m_run;
    // Adds up the writes an earlier closeEvent dropped and those dropped now, so that the next
    // start reports one total: 2 before and 3 here are recorded as 5.
    record_abandoned_writes(m_abandoned_writes + m_context.close_writer(deadline));
    // The browser's panel and profile go before the window they belong to.
    delete m_browser;
    // The tabs hold the context by reference: they go before it does.
    delete takeCentralWidget();
    // A write still running uses the context, so destroying it with the window would pull the
    // database from under that write. Ownership moves to a vector that is never freed, and
    // m_own_context is left empty for the member destruction that follows.
    if (m_context.writer_left_running()) {
        // Reachable to the process exit, so that what is left running is no leak.
        static auto *const left_running = new std::vector<std::unique_ptr<WindowContext>>;
        left_running->push_back(std::move(m_own_context));
    }
}

// Static because it needs nothing of the window, which is half taken down when the destructor
// calls it.
void MainWindow::record_abandoned_writes(quint64 count)
{
    if (count == 0)
        return;
    // An exception that left a destructor would end the process, so a failure to record is only
    // written to the log output.
    try {
        AbandonedWrites(ABANDONED_WRITES_PATH, WRITES_LOG_PATH)
            .record(count, QDateTime::currentDateTime());
    } catch (const std::exception &error) {
        qWarning("%s", error.what());
    }
}

void MainWindow::tell_abandoned_writes()
{
    m_context.guarded(QStringLiteral("Journal des enregistrements abandonnés"), [this] {
        const QStringList lines
            = AbandonedWrites(ABANDONED_WRITES_PATH, WRITES_LOG_PATH).move_to_log();
        // Several lines become one message: two lines "a" and "b" show as "⚠ a ; b". With nothing
        // recorded the status bar keeps what it shows.
        if (!lines.isEmpty())
            m_context.show_status(QStringLiteral("⚠ ") + lines.join(QStringLiteral(" ; ")));
    });
}

// Busy covers three stages: a search whose rows are still being stored, the scan itself, and a
// watch. The context can ask this while build_ui() is still constructing tabs, hence the null
// check on m_search_tab.
bool MainWindow::scan_busy() const
{
    // A search waiting to be stored is about to start its scan.
    return m_session->busy() || (m_search_tab && m_search_tab->storing()) || m_watch;
}

// Makes the header, then the tabs, then the tab widget that takes them over. Nothing here may call
// into another tab, as the pointers are filled one after the other.
void MainWindow::build_ui()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    setCentralWidget(central);

    auto *header = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *title = new QLabel(APP_NAME);
    title->setObjectName(QStringLiteral("MainTitle"));
    auto *subtitle = new QLabel(
        QStringLiteral("Recherche intelligente de traces publiques • Version %1").arg(VERSION));
    subtitle->setObjectName(QStringLiteral("MainSub"));
    left->addWidget(title);
    left->addWidget(subtitle);

    auto *right = new QVBoxLayout;
    auto *mark = new QLabel(BRAND_NAME);
    mark->setObjectName(QStringLiteral("HalcyrMark"));
    mark->setAlignment(Qt::AlignRight);
    auto *slogan = new QLabel(BRAND_SLOGAN + QLatin1Char('\n') + BRAND_SITE);
    slogan->setObjectName(QStringLiteral("HalcyrSlogan"));
    slogan->setAlignment(Qt::AlignRight);
    m_global_sound = new QCheckBox(QStringLiteral("Sound ON"));
    m_global_sound->setObjectName(QStringLiteral("global_sound"));
    // Ticked before the signal is connected: set_global_sound() also reaches for the search tab's
    // switch, and m_search_tab is still null at this point.
    m_global_sound->setChecked(true);
    connect(m_global_sound, &QCheckBox::stateChanged, this,
            [this](int state) { set_global_sound(state != Qt::Unchecked); });
    right->addWidget(mark);
    right->addWidget(slogan);
    auto *identity = new QPushButton(QStringLiteral("👤 Mon identité"));
    identity->setObjectName(QStringLiteral("identity_button"));
    // Its grey silhouette is only readable on a light face.
    identity->setProperty("dark_icon", true);
    identity->setToolTip(QStringLiteral(
        "Saisit vos prénom, nom, e-mail et adresse, qui signent vos courriers de suppression."));
    connect(identity, &QPushButton::clicked, this, &MainWindow::open_identity_dialog);
    auto *sources = new QPushButton(QStringLiteral("⚙ Sources"));
    sources->setObjectName(QStringLiteral("sources_button"));
    sources->setToolTip(QStringLiteral(
        "Choisit les moteurs et les sources à clé (Brave Search, Mojeek, Kagi, SearXNG) des "
        "recherches."));
    connect(sources, &QPushButton::clicked, this, &MainWindow::open_sources_dialog);
    auto *watch = new QPushButton(QStringLiteral("🔔 Surveillance"));
    watch->setObjectName(QStringLiteral("watch_button"));
    watch->setToolTip(QStringLiteral(
        "Surveille vos identifiants à intervalles réguliers, fenêtre fermée, et vous prévient "
        "quand une page les montre (à nouveau)."));
    connect(watch, &QPushButton::clicked, this, &MainWindow::open_watch_dialog);
    auto *switches = new QHBoxLayout;
    switches->addStretch(1);
    switches->addWidget(identity);
    switches->addWidget(watch);
    switches->addWidget(sources);
    switches->addWidget(m_global_sound);
    right->addLayout(switches);

    // The stretch of 1 against 0 gives all spare width to the title side and keeps the buttons at
    // their own width on the right.
    header->addLayout(left, 1);
    header->addLayout(right, 0);

    m_search_tab = new SearchTab(m_context);
    m_console_tab = new ConsoleTab(m_context);
    m_collect_tab = new CollectTab(m_context);
    m_dashboard_tab = new DashboardTab(m_context);
    m_evidence_tab = new EvidenceTab(m_context);
    m_memory_tab = new MemoryTab(m_context);
    m_domain_cards_tab = new DomainCardsTab(m_context);
    m_action_tab = ReportTab::action_plan(m_context);
    m_core_ai_tab = ReportTab::core_ai(m_context);
    m_core_graph_tab = new CoreGraphTab(m_context);
    m_entity_memory_tab = new EntityMemoryTab(m_context);
    m_fraud_tab = new FraudTab(m_context);
    m_rgpd_tab = new RgpdTab(m_context);
    m_bloctel_tab = new BloctelTab(m_context);
    // This tab receives the parts it needs instead of the whole context. The date comes as a
    // function, asked at each use, so a clock replaced later through set_today_for_tests() counts
    // here too.
    m_tracking = new TrackingTab(
        m_context.db(), m_context.identity(), m_context.exporter(),
        [this] { return m_context.today(); },
        [this](const QString &message) { m_context.show_status(message); },
        PageRecheck::Transport {m_http, m_contact_finder->headers(), m_contact_finder->timeout(),
                                m_context.archive(), m_context.timestamps()});

    m_tabs = new MainTabs;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    // The order of this table is the order of the tabs on screen. A new tab needs its entry here:
    // the tabs are made without a parent, so one left out would be neither shown nor deleted with
    // the central widget.
    const std::pair<QWidget *, QString> pages[] = {
        {m_search_tab, QStringLiteral("🔎 Recherche")},
        {m_console_tab, QStringLiteral("📟 Console scan")},
        {m_collect_tab, QStringLiteral("📨 Infos collectées")},
        {m_dashboard_tab, QStringLiteral("📊 Tableau de bord")},
        {m_evidence_tab, QStringLiteral("🎯 Preuves")},
        {m_memory_tab, QStringLiteral("🧠 Halcyr Core")},
        {m_domain_cards_tab, QStringLiteral("🏢 Fiches domaines")},
        {m_action_tab, QStringLiteral("🧭 Assistant action")},
        {m_core_ai_tab, QStringLiteral("🤖 CORE AI")},
        {m_core_graph_tab, QStringLiteral("🕸 CORE Graph")},
        {m_entity_memory_tab, QStringLiteral("🧬 Memory 2.0")},
        {m_fraud_tab, QStringLiteral("🛡 Fraude")},
        {m_rgpd_tab, QStringLiteral("🧹 Suppression RGPD")},
        {m_bloctel_tab, QStringLiteral("☎ Bloctel")},
        {m_tracking, QStringLiteral("📋 Suivi")},
    };
    // The page added is the scrollable wrapper, not the tab itself, which is why show_tab()
    // searches by ancestry and not with indexOf().
    for (const auto &[page, page_title] : pages)
        m_tabs->addTab(widgets::scrollable(page), page_title);

    layout->addLayout(header);
    layout->addWidget(m_tabs, 1);

    setStatusBar(new QStatusBar);
    statusBar()->showMessage(QStringLiteral("Prêt — Ombrelis Pro RC4 corrigé depuis installateur"));
}

// Connects the tabs to each other; the scan's own signals are connected elsewhere. Slots on the
// same signal run in the order they are connected here, so at search_started the console is shown
// and reset before the evidence is read again.
void MainWindow::connect_tabs()
{
    connect(m_search_tab, &SearchTab::sound_toggled, this, &MainWindow::set_global_sound);
    connect(m_search_tab, &SearchTab::search_started, this, [this] {
        show_tab(m_console_tab);
        m_console_tab->begin_search();
    });
    // One reading of the search form feeds three tabs: the removal letters and the collected
    // contacts take the personal data, Bloctel takes the query itself.
    connect(m_search_tab, &SearchTab::query_read, this,
            [this](const QString &query, const QString &personal_data) {
                m_rgpd_tab->set_personal_data(personal_data);
                m_collect_tab->set_personal_data(personal_data);
                m_bloctel_tab->set_search_term(query);
            });
    // The search read the collected contacts before its rows went to the writer.
    connect(m_search_tab, &SearchTab::results_ready, this, [this] {
        // A scan under way is left alone: results that arrive meanwhile do not start a second one
        // on the same session.
        if (!m_session->busy())
            begin_scan();
    });
    connect(m_search_tab, &SearchTab::search_not_stored, m_console_tab,
            &ConsoleTab::end_unstored_search);
    connect(m_search_tab, &SearchTab::search_started, this, [this] {
        m_context.guarded(QStringLiteral("Preuves non affichées"),
                          [this] { m_evidence_tab->refresh(); });
    });
    // Both tabs that sign letters get the same check, so the question about a missing identity is
    // asked in the same way from either. The letter travels as a function and is written only if
    // the check calls it.
    const LetterCheck identity_check
        = [this](std::function<void()> write) { check_identity_before(std::move(write)); };
    m_rgpd_tab->set_letter_check(identity_check);
    m_tracking->set_letter_check(identity_check);
    connect(m_evidence_tab, &EvidenceTab::request_asked, this, &MainWindow::prepare_request);
    connect(m_evidence_tab, &EvidenceTab::dossier_made, m_tracking, &TrackingTab::note_dossier);
    connect_evidence_recheck();
    // The tracking tab reads requests that other tabs save, so each of those saves has to refresh
    // it, and so does a change of the identity.
    connect(m_collect_tab, &CollectTab::requests_saved, m_tracking, &TrackingTab::refresh);
    connect(m_rgpd_tab, &RgpdTab::request_saved, m_tracking, &TrackingTab::refresh);
    connect(&m_context.identity(), &IdentityStore::changed, m_tracking, &TrackingTab::refresh);
}

// Looks for the page that contains `tab`, as each tab sits inside a scrollable wrapper. A widget
// found in no page leaves the current tab as it is.
void MainWindow::show_tab(QWidget *tab)
{
    for (int index = 0; index < m_tabs->count(); ++index) {
        if (m_tabs->widget(index)->isAncestorOf(tab)) {
            m_tabs->setCurrentIndex(index);
            return;
        }
    }
}

void MainWindow::apply_adaptive_window_size()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Qt returns null when no screen is connected; a fixed size then stands in for the computed
    // one.
    if (!screen) {
        resize(1280, 820);
        return;
    }
    // Computed from the available area, which leaves out task bars and docks. Size and position
    // are set even when the window is to be maximized, so that it has a sensible frame to return
    // to.
    const WindowGeometry geometry = adaptive_window_geometry(screen->availableGeometry());
    resize(geometry.frame.size());
    move(geometry.frame.topLeft());
    if (geometry.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Both sound switches end here, whichever was clicked. Unticking the one in the header, for
// example, turns the audio off, finds that box already unticked, and unticks the one in the search
// tab.
void MainWindow::set_global_sound(bool enabled)
{
    try {
        m_audio->set_enabled(enabled);
    } catch (...) {
        // A failing sound switch must not stop the toggle.
    }
    for (QCheckBox *box : {m_search_tab->sound_switch(), m_global_sound}) {
        if (box->isChecked() != enabled) {
            // Without the block, setChecked() would emit the change and call this method again
            // from the other switch. The earlier blocking state is put back rather than forced to
            // false, in case a caller had blocked the box itself.
            const bool was_blocked = box->blockSignals(true);
            box->setChecked(enabled);
            box->blockSignals(was_blocked);
        }
    }
}

// An address that is empty or only spaces switches the dating off by storing null. The holder's
// content is replaced, not the holder: the tracking tab and the evidence recheck were given
// m_context.timestamps() when they were made and would not notice another one.
void MainWindow::set_timestamp_service(const QString &url, std::shared_ptr<HttpClient> http)
{
    m_context.timestamps()->set(url.trimmed().isEmpty() ? nullptr
                                                        : std::make_shared<const TimestampService>(
                                                            url.trimmed(), http ? http : m_http));
}

// The tracking tab asks the context for the date at each refresh, so the new clock shows only once
// it is refreshed, after the change.
void MainWindow::set_today_for_tests(std::function<QDate()> today)
{
    m_context.set_today(std::move(today));
    m_tracking->refresh();
}

void MainWindow::open_identity_dialog()
{
    // Made at the first opening and reused. The connection belongs inside this branch: made at
    // every opening, it would show the confirmation once more each time.
    if (!m_identity_dialog) {
        m_identity_dialog = new IdentityDialog(m_context.identity(), this);
        m_identity_dialog->setObjectName(QStringLiteral("identity_dialog"));
        connect(m_identity_dialog, &IdentityDialog::saved, this,
                [this] { m_context.show_message(QStringLiteral("✅ Identité enregistrée.")); });
    }
    // Loaded at every opening, so that edits abandoned last time do not reappear. open() returns
    // at once, and the result comes through the signals.
    m_identity_dialog->load();
    m_identity_dialog->open();
}

void MainWindow::open_sources_dialog()
{
    // As with the identity dialog, made once with its connections. `finished` is emitted whether
    // the dialog is accepted or rejected, so the choices are read back from the context after
    // either.
    if (!m_sources_dialog) {
        m_sources_dialog
            = new SourcesDialog(m_context,
                                SourceProbe::Transport {m_http, m_contact_finder->headers(),
                                                        m_contact_finder->timeout()},
                                this);
        m_sources_dialog->setObjectName(QStringLiteral("sources_dialog"));
        // The timestamping service chosen there dates the records archived from now on.
        // and the engines' readings every later scan.
        connect(m_sources_dialog, &QDialog::finished, this, [this] {
            set_timestamp_service(m_context.timestamp_service());
            apply_engine_readings();
        });
        connect(m_sources_dialog, &SourcesDialog::browser_cookies_clear_requested, this,
                &MainWindow::clear_browser_cookies);
    }
    m_sources_dialog->load();
    m_sources_dialog->open();
}

// Runs `write` at once when a first name is saved. Otherwise it asks: "Non" runs it, while "Oui"
// only opens the identity dialog and drops it, so the person has to ask for the letter again after
// filling in the name.
void MainWindow::check_identity_before(std::function<void()> write)
{
    // A letter is signed with the stand-in only where no first name was saved.
    if (!m_context.identity().saved_identity().first_name.trimmed().isEmpty()) {
        write();
        return;
    }
    // The question quotes identity(), which supplies the name the letter would carry, whereas the
    // test above reads saved_identity(), which can be blank.
    widgets::ask(
        this, QStringLiteral("👤 Mon identité"),
        QStringLiteral("Votre identité n'est pas renseignée : la lettre sera signée « %1 ». "
                       "Renseigner « 👤 Mon identité » maintenant ?")
            .arg(m_context.identity().identity().first_name),
        [this] { open_identity_dialog(); }, std::move(write));
}

void MainWindow::prepare_request(const EvidenceRow &row)
{
    // The form is filled before its tab is shown: if reading the addresses or preparing the
    // request throws, the person stays on the evidence tab.
    m_context.guarded(QStringLiteral("Demande non préparée"), [&] {
        const QString recipient
            = best_recipient(m_context.db().collected_emails_of_domain(row.domain));
        m_rgpd_tab->prepare(row.url, recipient, EvidenceTexts::request_data(row));
        show_tab(m_rgpd_tab);
    });
}

// One PageRecheck serves the evidence tab for the life of the window, so is_checking() knows about
// every page asked from there. The tracking tab is given its own transport and reports back
// through evidence_changed.
void MainWindow::connect_evidence_recheck()
{
    auto *recheck = new PageRecheck(
        PageRecheck::Transport {m_http, m_contact_finder->headers(), m_contact_finder->timeout(),
                                m_context.archive(), m_context.timestamps()},
        this);
    m_evidence_tab->set_verify_hook([this, recheck](const QStringList &urls) {
        m_context.guarded(QStringLiteral("Vérification non lancée"), [&] {
            EvidenceStore store(m_context.db());
            QList<PageRecheck::Page> pages;
            for (const QString &url : urls) {
                // A page whose check is still running is passed over, so clicking twice does not
                // read it twice. Of three pages with one under way, two are handed on.
                if (!recheck->is_checking(url)) {
                    PageRecheck::Page page = PageRecheck::Page::of(
                        url, store.of_url(url), m_context.identity().saved_identity());
                    // Has this reading archived as well, which is why the transport above carries
                    // the archive and the timestamps.
                    page.archive = true;
                    pages.append(page);
                }
            }
            recheck->check(pages, m_context.today());
        });
    });
    connect_archive_outcomes(recheck, m_context.db(),
                             [this](const QString &message) { m_context.show_status(message); });
    // Runs once for each page verified. The reading goes to the tracker before the status is
    // shown, so a failed recording does not announce a result that was not kept.
    connect(recheck, &PageRecheck::verified, this, [this](const RemovalVerification &verification) {
        m_context.guarded(QStringLiteral("Vérification non enregistrée"), [&] {
            m_context.tracker().record_reread(verification);
            m_context.show_status(verification.status_text());
        });
        // Kept out of the block above because it has a guard and an error title of its own.
        refresh_evidence_views();
    });
    connect(m_tracking, &TrackingTab::evidence_changed, this, &MainWindow::refresh_evidence_views);
}

// The evidence tab comes first; if its refresh throws, the dashboard's line is not updated either,
// and both keep their earlier content.
void MainWindow::refresh_evidence_views()
{
    m_context.guarded(QStringLiteral("Preuves non affichées"), [this] {
        m_evidence_tab->refresh();
        m_dashboard_tab->show_evidence();
    });
}

// The refresh has to come first, since late_count() is read from the tracking tab. With nothing
// late the status bar is left alone.
void MainWindow::remind_late_requests()
{
    m_tracking->refresh();
    const int late = m_tracking->late_count();
    if (late == 0)
        return;
    m_context.guarded(QStringLiteral("Rappel des demandes en retard"), [this, late] {
        const RemovalTracker &tracker = m_context.tracker();
        // Both counts use the context's date, the same clock the tracking tab was given, so they
        // are reckoned for the same day as `late`.
        const int still_shown = tracker.late_still_shown(m_context.today());
        m_context.show_status(TrackingSummary::late_reminder(
            late, still_shown, tracker.late_unverifiable(m_context.today())));
    });
}
