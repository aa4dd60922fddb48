#include "ui/main_window.h"

#include "config.h"
#include "theme/theme_manager.h"
#include "ui/exposure_chart.h"
#include "ui/propagation_map_view.h"
#include "ui/scan_console.h"
#include "ui/scan_session.h"
#include "ui/sorted_list_box.h"
#include "ui/widget_factory.h"
#include "ui/window_geometry.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

MainWindow::MainWindow(AudioManager *shared_audio, std::shared_ptr<HttpClient> http,
                       QWidget *parent)
    : QMainWindow(parent),
      m_own_audio(shared_audio ? nullptr : std::make_unique<AudioManager>()),
      m_audio(shared_audio ? shared_audio : m_own_audio.get()),
      m_db(DB_PATH),
      m_contact_finder(std::make_shared<const ContactFinder>(5, std::move(http))),
      m_memory(m_db),
      m_entity_memory(m_db),
      m_fraud_detector(m_db),
      m_tracker(m_db),
      m_scan_news(m_db)
{
    setWindowTitle(QStringLiteral("%1 %2 — %3").arg(APP_NAME, VERSION, BRAND_NAME));
    m_session = new ScanSession(this);
    m_session->setObjectName(QStringLiteral("scan_session"));
    build_ui();
    connect_session();
    ThemeManager::apply(this);
    apply_adaptive_window_size();
    remind_late_requests();
}

MainWindow::~MainWindow()
{
    // The contacts the worker reported before it stopped are still stored; nothing may
    // close the window again meanwhile.
    m_close_requested = false;
    m_session->stop_and_wait(QDeadlineTimer(ScanSession::CLOSE_WAIT_MS));
    delete m_session;
}

bool MainWindow::scan_busy() const
{
    return m_session->busy();
}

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
    m_global_sound->setChecked(true);
    connect(m_global_sound, &QCheckBox::stateChanged, this,
            [this](int state) { set_global_sound(state != Qt::Unchecked); });
    right->addWidget(mark);
    right->addWidget(slogan);
    auto *identity = new QPushButton(QStringLiteral("👤 Mon identité"));
    identity->setObjectName(QStringLiteral("identity_button"));
    connect(identity, &QPushButton::clicked, this, &MainWindow::open_identity_dialog);
    auto *switches = new QHBoxLayout;
    switches->addStretch(1);
    switches->addWidget(identity);
    switches->addWidget(m_global_sound);
    right->addLayout(switches);

    header->addLayout(left, 1);
    header->addLayout(right, 0);

    m_tabs = new QTabWidget;
    m_tabs->setUsesScrollButtons(true);
    const std::pair<QWidget *, QString> pages[] = {
        {search_tab(), QStringLiteral("🔎 Recherche")},
        {console_tab(), QStringLiteral("📟 Console scan")},
        {collect_tab(), QStringLiteral("📨 Infos collectées")},
        {dashboard_tab(), QStringLiteral("📊 Tableau de bord")},
        {memory_tab(), QStringLiteral("🧠 Halcyr Core")},
        {domain_cards_tab(), QStringLiteral("🏢 Fiches domaines")},
        {action_tab(), QStringLiteral("🧭 Assistant action")},
        {core_ai_tab(), QStringLiteral("🤖 CORE AI")},
        {core_graph_tab(), QStringLiteral("🕸 CORE Graph")},
        {core_memory2_tab(), QStringLiteral("🧬 Memory 2.0")},
        {fraud_tab(), QStringLiteral("🛡 Fraude")},
        {rgpd_tab(), QStringLiteral("🧹 Suppression RGPD")},
        {bloctel_tab(), QStringLiteral("☎ Bloctel")},
        {track_tab(), QStringLiteral("📋 Suivi")},
    };
    for (const auto &[page, title] : pages)
        m_tabs->addTab(widgets::scrollable(page), title);
    name_widgets();

    layout->addLayout(header);
    layout->addWidget(m_tabs, 1);

    setStatusBar(new QStatusBar);
    statusBar()->showMessage(QStringLiteral("Prêt — Ombrelis Pro RC4 corrigé depuis installateur"));
}

void MainWindow::name_widgets()
{
    const std::pair<QObject *, const char *> names[] = {
        {m_global_sound, "global_sound"},
        {m_tabs, "tabs"},
        {m_query, "query"},
        {m_sound, "sound"},
        {m_table, "table"},
        {m_scan_state_label, "scan_state_label"},
        {m_scan_eta_label, "scan_eta_label"},
        {m_scan_activity_label, "scan_activity_label"},
        {m_scan_progress_bar, "scan_progress_bar"},
        {m_email_label, "email_label"},
        {m_email_box, "email_box"},
        {m_phone_label, "phone_label"},
        {m_phone_box, "phone_box"},
        {m_addr_label, "addr_label"},
        {m_addr_box, "addr_box"},
        {m_analysis_label, "analysis_label"},
        {m_analysis_box, "analysis_box"},
        {m_subject, "subject"},
        {m_data_box, "data_box"},
        {m_body, "body"},
        {m_dashboard_summary, "dashboard_summary"},
        {m_dashboard_ranked, "dashboard_ranked"},
        {m_action_output, "action_output"},
        {m_core_ai_output, "core_ai_output"},
        {m_core_graph_output, "core_graph_output"},
        {m_core_graph_map, "core_graph_map"},
        {m_memory_table, "memory_table"},
        {m_exposure_chart, "exposure_chart"},
        {m_snapshots_box, "snapshots_box"},
        {m_domain_cards_table, "domain_cards_table"},
        {m_domain_card_detail, "domain_card_detail"},
        {m_entity_memory_table, "entity_memory_table"},
        {m_delta_box, "delta_box"},
        {m_news_box, "news_box"},
        {m_fraud_input, "fraud_input"},
        {m_fraud_table, "fraud_table"},
        {m_fraud_reports_box, "fraud_reports_box"},
        {m_rgpd_url, "rgpd_url"},
        {m_rgpd_email, "rgpd_email"},
        {m_rgpd_name, "rgpd_name"},
        {m_rgpd_data, "rgpd_data"},
        {m_rgpd_out, "rgpd_out"},
        {m_b_phone, "b_phone"},
        {m_b_caller, "b_caller"},
        {m_b_company, "b_company"},
        {m_b_date, "b_date"},
        {m_b_notes, "b_notes"},
        {m_b_out, "b_out"},
    };
    for (const auto &[object, name] : names)
        object->setObjectName(QLatin1String(name));
}

void MainWindow::apply_adaptive_window_size()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(1280, 820);
        return;
    }
    const WindowGeometry geometry = adaptive_window_geometry(screen->availableGeometry());
    resize(geometry.frame.size());
    move(geometry.frame.topLeft());
    if (geometry.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::set_global_sound(bool value)
{
    const bool enabled = value;
    try {
        m_audio->set_enabled(enabled);
    } catch (...) {
        // A failing sound switch must not stop the toggle.
    }
    for (QCheckBox *box : {m_sound, m_global_sound}) {
        if (box && box->isChecked() != enabled) {
            const bool was_blocked = box->blockSignals(true);
            box->setChecked(enabled);
            box->blockSignals(was_blocked);
        }
    }
}

bool MainWindow::guarded(const QString &what, const std::function<void()> &step)
{
    QString error_text;
    try {
        step();
        return true;
    } catch (const std::exception &error) {
        error_text = QString::fromUtf8(error.what());
    } catch (...) {
        error_text = QStringLiteral("erreur inconnue");
    }
    show_status(QStringLiteral("⚠ %1 : %2").arg(what, error_text));
    return false;
}

void MainWindow::show_status(const QString &message)
{
    log(message);
    statusBar()->showMessage(message);
}
