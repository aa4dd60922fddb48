#include "ui/main_window.h"

#include "config.h"
#include "theme/theme_manager.h"
#include "ui/sorted_list_box.h"
#include "ui/window_geometry.h"
#include "ui/workers.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QVBoxLayout>

MainWindow::MainWindow(AudioManager *shared_audio, std::shared_ptr<HttpClient> http,
                       QWidget *parent)
    : QMainWindow(parent),
      own_audio(shared_audio ? nullptr : std::make_unique<AudioManager>()),
      audio(shared_audio ? shared_audio : own_audio.get()),
      db(DB_PATH),
      contact_finder(5, std::move(http)),
      memory(db),
      entity_memory(db),
      fraud_detector(db)
{
    setWindowTitle(QStringLiteral("%1 %2 — %3").arg(APP_NAME, VERSION, BRAND_NAME));
    build_ui();
    ThemeManager::apply(this);
    apply_adaptive_window_size();
}

MainWindow::~MainWindow()
{
    stop_scan_and_wait();
    // Contacts the worker reported before it stopped are still stored.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    while (!scan_backlog.isEmpty())
        scan_backlog.dequeue()();
}

void MainWindow::stop_scan_and_wait()
{
    if (!scan_thread)
        return;
    scan_worker->stop();
    scan_thread->quit();
    // A page being fetched ends at its time-out; past this bound the thread is left to the
    // process exit rather than destroyed while running.
    if (scan_thread->wait(QDeadlineTimer(15000))) {
        delete scan_thread.data();
    } else {
        (void)scan_worker.release();
    }
    scan_thread = nullptr;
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
    global_sound = new QCheckBox(QStringLiteral("Sound ON"));
    global_sound->setChecked(true);
    connect(global_sound, &QCheckBox::stateChanged, this,
            [this](int state) { set_global_sound(state != Qt::Unchecked); });
    right->addWidget(mark);
    right->addWidget(slogan);
    right->addWidget(global_sound, 0, Qt::AlignRight);

    header->addLayout(left, 1);
    header->addLayout(right, 0);

    tabs = new QTabWidget;
    tabs->setUsesScrollButtons(true);
    tabs->addTab(search_tab(), QStringLiteral("🔎 Recherche"));
    tabs->addTab(console_tab(), QStringLiteral("📟 Console scan"));
    tabs->addTab(collect_tab(), QStringLiteral("📨 Infos collectées"));
    tabs->addTab(dashboard_tab(), QStringLiteral("📊 Tableau de bord"));
    tabs->addTab(memory_tab(), QStringLiteral("🧠 Halcyr Core"));
    tabs->addTab(domain_cards_tab(), QStringLiteral("🏢 Fiches domaines"));
    tabs->addTab(action_tab(), QStringLiteral("🧭 Assistant action"));
    tabs->addTab(core_ai_tab(), QStringLiteral("🤖 CORE AI"));
    tabs->addTab(core_graph_tab(), QStringLiteral("🕸 CORE Graph"));
    tabs->addTab(core_memory2_tab(), QStringLiteral("🧬 Memory 2.0"));
    tabs->addTab(fraud_tab(), QStringLiteral("🛡 Fraude"));
    tabs->addTab(rgpd_tab(), QStringLiteral("🧹 Suppression RGPD"));
    tabs->addTab(bloctel_tab(), QStringLiteral("☎ Bloctel"));
    tabs->addTab(track_tab(), QStringLiteral("📋 Suivi"));

    layout->addLayout(header);
    layout->addWidget(tabs, 1);

    setStatusBar(new QStatusBar);
    statusBar()->showMessage(QStringLiteral("Prêt — Ombrelis Pro RC4 corrigé depuis installateur"));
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
        audio->set_enabled(enabled);
    } catch (...) {
        // A failing sound switch must not stop the toggle.
    }
    for (QCheckBox *box : {sound, global_sound}) {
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
    const QString message = QStringLiteral("⚠ %1 : %2").arg(what, error_text);
    log(message);
    statusBar()->showMessage(message);
    return false;
}
