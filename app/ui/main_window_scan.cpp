#include "ui/main_window.h"

#include "ui/workers.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString state_style(const char *colour)
{
    return QStringLiteral("color:%1; font-weight:bold; font-size:15px; padding-left:12px;")
        .arg(QLatin1String(colour));
}

double now_seconds()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

} // namespace

QWidget *MainWindow::console_tab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Console de scan"));
    title->setObjectName(QStringLiteral("SectionTitle"));
    scan_state_label = new QLabel(QStringLiteral("En attente"));
    scan_state_label->setStyleSheet(state_style("#b9d7ff"));
    scan_eta_label = new QLabel;
    scan_eta_label->setStyleSheet(QStringLiteral(
        "color:#efe2aa; font-weight:bold; font-size:14px; padding-left:18px;"));
    scan_activity_label = new QLabel(QStringLiteral("Activité : en attente"));
    scan_activity_label->setStyleSheet(QStringLiteral(
        "color:#73c7ff; font-weight:bold; font-size:14px; padding-left:18px;"));
    header->addWidget(title);
    header->addWidget(scan_state_label);
    header->addWidget(scan_eta_label);
    header->addWidget(scan_activity_label);
    header->addStretch(1);

    scan_progress_bar = new QProgressBar;
    scan_progress_bar->setRange(0, 100);
    scan_progress_bar->setValue(0);
    scan_progress_bar->setTextVisible(true);

    console = new QTextEdit;
    console->setReadOnly(true);
    console->setMinimumHeight(420);
    console->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    console->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    console->setStyleSheet(QStringLiteral("font-family: Consolas, 'Courier New'; font-size: 13px;"));

    layout->addLayout(header);
    layout->addWidget(scan_progress_bar);
    layout->addWidget(console);

    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &MainWindow::flush);
    timer->start(70);
    blink_timer = new QTimer(this);
    connect(blink_timer, &QTimer::timeout, this, &MainWindow::blink_scan_status);
    blink_timer->start(450);
    heartbeat_timer = new QTimer(this);
    connect(heartbeat_timer, &QTimer::timeout, this, &MainWindow::scan_heartbeat);
    heartbeat_timer->start(5000);
    return page;
}

void MainWindow::log(const QString &message)
{
    pending.enqueue(message);
}

void MainWindow::flush()
{
    if (pending.isEmpty())
        return;
    console->append(QStringLiteral("▶ ") + pending.dequeue());
    audio->typing();
}

void MainWindow::scan_heartbeat()
{
    if (!scan_active)
        return;
    const qint64 elapsed = static_cast<qint64>(now_seconds() - scan_started_at);
    scan_heartbeat_step = (scan_heartbeat_step + 1) % 4;
    const QString dots(scan_heartbeat_step + 1, QLatin1Char('.'));
    const int pct = scan_percent_value;
    const QString message =
        QStringLiteral("Recherche active%1 %2% — analyse toujours en cours, merci de patienter")
            .arg(dots)
            .arg(pct);
    scan_activity_label->setText(
        QStringLiteral("Activité : %1s • %2% • travail en cours%3").arg(elapsed).arg(pct).arg(dots));
    statusBar()->showMessage(message);
    try {
        audio->scan();
    } catch (...) {
        // The heartbeat sound is decoration only.
    }
    pending.enqueue(QStringLiteral("⏱ ") + message);
}

void MainWindow::set_scan_ui(const QString &status, const QString &eta)
{
    scan_state_label->setText(status);
    const QString lowered = status.toLower();
    if (lowered.contains(QStringLiteral("cours"))) {
        scan_active = true;
        scan_state_label->setStyleSheet(state_style("#ff9f1c"));
    } else if (lowered.contains(QStringLiteral("termin"))) {
        scan_active = false;
        scan_state_label->setStyleSheet(state_style("#45e07f"));
    } else {
        scan_active = false;
        scan_state_label->setStyleSheet(state_style("#b9d7ff"));
    }
    scan_eta_label->setText(eta);
}

void MainWindow::update_scan_percent(int value)
{
    scan_percent_value = value;
    scan_progress_bar->setValue(value);
}

void MainWindow::blink_scan_status()
{
    if (!scan_active)
        return;
    scan_blink = !scan_blink;
    scan_state_label->setStyleSheet(state_style(scan_blink ? "#ff9f1c" : "#5a3710"));
}

void MainWindow::start_scan()
{
    if (scan_thread)
        return;
    auto *thread = new QThread;
    scan_thread = thread;
    scan_worker = std::make_unique<EmailScanWorker>(urls(), contact_finder, 80, 3);
    EmailScanWorker *worker = scan_worker.get();
    worker->moveToThread(thread);

    connect(thread, &QThread::started, worker, &EmailScanWorker::run);
    connect(worker, &EmailScanWorker::progress, this, &MainWindow::log, Qt::QueuedConnection);
    connect(
        worker, &EmailScanWorker::eta, this,
        [this](const QString &text) {
            const bool done = text.toLower().contains(QStringLiteral("terminée"));
            set_scan_ui(done ? QStringLiteral("Recherche terminée")
                             : QStringLiteral("Recherche en cours"),
                        text);
        },
        Qt::QueuedConnection);
    connect(worker, &EmailScanWorker::percent, this, &MainWindow::update_scan_percent,
            Qt::QueuedConnection);
    connect(worker, &EmailScanWorker::domain_summary, this, &MainWindow::on_domain_summary,
            Qt::QueuedConnection);
    connect(worker, &EmailScanWorker::email_found, this, &MainWindow::on_email,
            Qt::QueuedConnection);
    connect(worker, &EmailScanWorker::phone_found, this, &MainWindow::on_phone,
            Qt::QueuedConnection);
    connect(worker, &EmailScanWorker::address_found, this, &MainWindow::on_addr,
            Qt::QueuedConnection);
    connect(worker, &EmailScanWorker::finished, this, &MainWindow::scan_done,
            Qt::QueuedConnection);
    connect(worker, &EmailScanWorker::finished, thread, &QThread::quit, Qt::QueuedConnection);
    connect(thread, &QThread::finished, this, &MainWindow::scan_thread_finished,
            Qt::QueuedConnection);
    thread->start();
}

void MainWindow::scan_thread_finished()
{
    if (scan_thread) {
        scan_thread->wait();
        delete scan_thread.data();
    }
    scan_thread = nullptr;
    if (close_requested)
        close();
}

void MainWindow::on_domain_summary(const QString &domain, int pages, int emails_count,
                                   int phones_count, int addresses_count)
{
    if (domain.isEmpty())
        return;
    scan_stats[domain] = {pages, emails_count, phones_count, addresses_count};
}

void MainWindow::on_email(const QString &e_in, const QString &u, const QString &d)
{
    const QString e = e_in.toLower().trimmed();
    if (!hygiene.safe_for_group_send(e, QStringLiteral("found")))
        return;
    emails.insert(e);
    guarded(QStringLiteral("Email non enregistré (%1)").arg(e), [&] {
        db.add_collected_email(e, u, d);
        memory.upsert_domain(d, {u}, {e});
        entity_memory.remember(QStringLiteral("email"), e, u, d);
        refresh_collect();
        log(QStringLiteral("Email fiable : %1").arg(e));
    });
}

void MainWindow::on_phone(const QString &p, const QString &u, const QString &d)
{
    phones.insert(p);
    guarded(QStringLiteral("Téléphone non enregistré (%1)").arg(p), [&] {
        db.add_collected_phone(p, u, d);
        refresh_collect();
        log(QStringLiteral("Téléphone fiable collecté : %1").arg(p));
    });
}

void MainWindow::on_addr(const QString &a, const QString &u, const QString &d)
{
    addresses.insert(a);
    guarded(QStringLiteral("Adresse non enregistrée (%1)").arg(a), [&] {
        db.add_collected_address(a, u, d);
        memory.upsert_domain(d, {u}, {}, {}, {a});
        entity_memory.remember(QStringLiteral("address"), a, u, d);
        refresh_collect();
        log(QStringLiteral("Adresse : %1").arg(a));
    });
}

void MainWindow::scan_done(int)
{
    log(QStringLiteral("✅ Scan contacts terminé."));
    update_scan_percent(100);
    set_scan_ui(QStringLiteral("Recherche terminée"), QStringLiteral("Recherche terminée"));
    scan_activity_label->setText(QStringLiteral("Activité : scan terminé"));
    for (const SearchResult &result : std::as_const(current_results)) {
        try {
            const QString domain = result.url.isEmpty() ? QString() : memory.domain_from_url(result.url);
            memory.upsert_domain(domain, {result.url});
        } catch (...) {
            // One unrecorded result domain does not stop the end of the scan.
        }
    }
    const bool refreshed = guarded(QStringLiteral("Actualisation après le scan interrompue"), [&] {
        refresh_collect();
        refresh_dashboard();
        refresh_memory_tab();
        refresh_domain_cards();
        refresh_action_assistant();
        refresh_core_ai();
        refresh_core_graph();
        save_scan_delta_v35();
        refresh_entity_memory();
        refresh_fraud_analysis();
    });
    if (!refreshed)
        return;
    tabs->setCurrentIndex(3);
    audio->success();
    statusBar()->showMessage(QStringLiteral("Scan terminé — Analyse intelligente actualisée."));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!scan_thread) {
        event->accept();
        return;
    }
    // Let the running fetches end and their contacts arrive before closing: destroying a
    // running thread would abort the program and lose what is still queued.
    close_requested = true;
    scan_worker->stop();
    statusBar()->showMessage(
        QStringLiteral("Arrêt du scan en cours — fermeture dès la fin des analyses en cours..."));
    event->ignore();
}
