#include "ui/main_window.h"

#include "ui/sorted_list_box.h"
#include "ui/workers.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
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
    scan_eta_label->setStyleSheet(
        QStringLiteral("color:#efe2aa; font-weight:bold; font-size:14px; padding-left:18px;"));
    scan_activity_label = new QLabel(QStringLiteral("Activité : en attente"));
    scan_activity_label->setStyleSheet(
        QStringLiteral("color:#73c7ff; font-weight:bold; font-size:14px; padding-left:18px;"));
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
    console->setStyleSheet(
        QStringLiteral("font-family: Consolas, 'Courier New'; font-size: 13px;"));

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
    const QString message
        = QStringLiteral("Recherche active%1 %2% — analyse toujours en cours, merci de patienter")
              .arg(dots)
              .arg(pct);
    scan_activity_label->setText(QStringLiteral("Activité : %1s • %2% • travail en cours%3")
                                     .arg(elapsed)
                                     .arg(pct)
                                     .arg(dots));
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
    connect(
        worker, &EmailScanWorker::email_found, this,
        [this](const QString &e, const QString &u, const QString &d) {
            queue_scan_event([=, this] { on_email(e, u, d); });
        },
        Qt::QueuedConnection);
    connect(
        worker, &EmailScanWorker::phone_found, this,
        [this](const QString &p, const QString &u, const QString &d) {
            queue_scan_event([=, this] { on_phone(p, u, d); });
        },
        Qt::QueuedConnection);
    connect(
        worker, &EmailScanWorker::address_found, this,
        [this](const QString &a, const QString &u, const QString &d) {
            queue_scan_event([=, this] { on_addr(a, u, d); });
        },
        Qt::QueuedConnection);
    connect(
        worker, &EmailScanWorker::finished, this,
        [this](int n) { queue_scan_event([=, this] { scan_done(n); }); }, Qt::QueuedConnection);
    connect(worker, &EmailScanWorker::finished, thread, &QThread::quit, Qt::QueuedConnection);
    connect(
        thread, &QThread::finished, this,
        [this] { queue_scan_event([this] { scan_thread_finished(); }); }, Qt::QueuedConnection);
    thread->start();
}

void MainWindow::queue_scan_event(std::function<void()> event)
{
    scan_backlog.enqueue(std::move(event));
    if (!backlog_scheduled) {
        backlog_scheduled = true;
        QMetaObject::invokeMethod(this, &MainWindow::handle_scan_backlog, Qt::QueuedConnection);
    }
}

void MainWindow::request_refresh_collect()
{
    collect_refresh_requested = true;
    if (!backlog_scheduled) {
        backlog_scheduled = true;
        QMetaObject::invokeMethod(this, &MainWindow::handle_scan_backlog, Qt::QueuedConnection);
    }
}

void MainWindow::handle_scan_backlog()
{
    constexpr qint64 SLICE_MS = 20;
    backlog_scheduled = false;
    QElapsedTimer slice;
    slice.start();
    while (!scan_backlog.isEmpty() && slice.elapsed() < SLICE_MS) {
        const std::function<void()> event = scan_backlog.dequeue();
        guarded(QStringLiteral("Résultat du scan non traité"), event);
    }
    if (collect_refresh_requested) {
        collect_refresh_requested = false;
        guarded(QStringLiteral("Contacts collectés non actualisés"), [this] { refresh_collect(); });
    }
    if (!scan_backlog.isEmpty() && !backlog_scheduled) {
        backlog_scheduled = true;
        QMetaObject::invokeMethod(this, &MainWindow::handle_scan_backlog, Qt::QueuedConnection);
    }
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
        request_refresh_collect();
        log(QStringLiteral("Email fiable : %1").arg(e));
    });
}

void MainWindow::on_phone(const QString &p, const QString &u, const QString &d)
{
    phones.insert(p);
    guarded(QStringLiteral("Téléphone non enregistré (%1)").arg(p), [&] {
        db.add_collected_phone(p, u, d);
        request_refresh_collect();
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
        request_refresh_collect();
        log(QStringLiteral("Adresse : %1").arg(a));
    });
}

void MainWindow::scan_done(int)
{
    log(QStringLiteral("✅ Scan contacts terminé."));
    update_scan_percent(100);
    set_scan_ui(QStringLiteral("Recherche terminée"), QStringLiteral("Recherche terminée"));
    scan_activity_label->setText(QStringLiteral("Activité : scan terminé"));

    // The rest runs in order through the backlog, ahead of anything queued behind this
    // scan, so that no single event-loop turn carries the whole end of the scan.
    QList<std::function<void()>> steps;
    steps.append([this, results = current_results] { remember_result_domains(results); });
    // A refresh that fails ends the chain: the views after it keep their earlier content.
    auto chain_intact = std::make_shared<bool>(true);
    auto refresh_step = [this, chain_intact](void (MainWindow::*refresh)()) {
        return [this, chain_intact, refresh] {
            if (*chain_intact)
                *chain_intact = guarded(QStringLiteral("Actualisation après le scan interrompue"),
                                        [this, refresh] { (this->*refresh)(); });
        };
    };
    for (auto refresh : {&MainWindow::refresh_collect, &MainWindow::refresh_dashboard,
                         &MainWindow::refresh_memory_tab, &MainWindow::refresh_domain_cards,
                         &MainWindow::refresh_action_assistant, &MainWindow::refresh_core_ai,
                         &MainWindow::refresh_core_graph, &MainWindow::save_scan_delta_v35,
                         &MainWindow::refresh_entity_memory, &MainWindow::refresh_fraud_analysis})
        steps.append(refresh_step(refresh));
    steps.append([this, chain_intact] {
        if (!*chain_intact)
            return;
        tabs->setCurrentIndex(3);
        audio->success();
        statusBar()->showMessage(QStringLiteral("Scan terminé — Analyse intelligente actualisée."));
    });
    for (qsizetype i = steps.size() - 1; i >= 0; --i)
        scan_backlog.prepend(std::move(steps[i]));
    if (!backlog_scheduled) {
        backlog_scheduled = true;
        QMetaObject::invokeMethod(this, &MainWindow::handle_scan_backlog, Qt::QueuedConnection);
    }
}

void MainWindow::remember_result_domains(const QList<SearchResult> &results)
{
    QList<DomainMemory::Upsert> batch;
    for (const SearchResult &result : results) {
        const QString domain
            = result.url.isEmpty() ? QString() : memory.domain_from_url(result.url);
        batch.append({domain, {result.url}, {}, {}, {}});
    }
    try {
        memory.upsert_domains(batch);
        return;
    } catch (...) {
        // One row that cannot be recorded must not cost the others: record them one by one.
    }
    for (const DomainMemory::Upsert &upsert : std::as_const(batch)) {
        try {
            memory.upsert_domain(upsert.domain, upsert.urls);
        } catch (...) {
            // One unrecorded result domain does not stop the end of the scan.
        }
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!scan_thread) {
        event->accept();
        return;
    }
    // Stop the scan and close once its thread has ended (the GETs in flight end at their
    // time-out): destroying a running thread would abort the program, and the contacts
    // already reported are still being stored through the backlog.
    close_requested = true;
    scan_worker->stop();
    statusBar()->showMessage(
        QStringLiteral("Arrêt du scan en cours — fermeture dès la fin des analyses en cours..."));
    event->ignore();
}
