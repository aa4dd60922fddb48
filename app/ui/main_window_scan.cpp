#include "ui/main_window.h"

#include "ui/scan_console.h"
#include "ui/scan_session.h"
#include "ui/widget_factory.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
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
    auto *title = widgets::section_title(QStringLiteral("Console de scan"));
    m_scan_state_label = new QLabel(QStringLiteral("En attente"));
    m_scan_state_label->setStyleSheet(state_style("#b9d7ff"));
    m_scan_eta_label = new QLabel;
    m_scan_eta_label->setStyleSheet(
        QStringLiteral("color:#efe2aa; font-weight:bold; font-size:14px; padding-left:18px;"));
    m_scan_activity_label = new QLabel(QStringLiteral("Activité : en attente"));
    m_scan_activity_label->setStyleSheet(
        QStringLiteral("color:#73c7ff; font-weight:bold; font-size:14px; padding-left:18px;"));
    header->addWidget(title);
    header->addWidget(m_scan_state_label);
    header->addWidget(m_scan_eta_label);
    header->addWidget(m_scan_activity_label);
    header->addStretch(1);

    m_scan_progress_bar = new QProgressBar;
    m_scan_progress_bar->setRange(0, 100);
    m_scan_progress_bar->setValue(0);
    m_scan_progress_bar->setTextVisible(true);

    m_console = new ScanConsole;
    m_console->setMinimumHeight(420);
    m_console->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_console->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_console->setStyleSheet(
        QStringLiteral("font-family: Consolas, 'Courier New'; font-size: 13px;"));

    layout->addLayout(header);
    layout->addWidget(m_scan_progress_bar);
    layout->addWidget(m_console);

    m_engine_table = new QTableWidget(0, 5);
    m_engine_table->setObjectName(QStringLiteral("engine_table"));
    m_engine_table->setHorizontalHeaderLabels({QStringLiteral("Moteur"), QStringLiteral("Requêtes"),
                                               QStringLiteral("Lues"), QStringLiteral("Liens"),
                                               QStringLiteral("État")});
    m_engine_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    m_engine_table->verticalHeader()->setVisible(false);
    m_engine_table->setMinimumHeight(150);
    m_stop_button = new QPushButton(QStringLiteral("⏹ Arrêter le scan"));
    m_stop_button->setObjectName(QStringLiteral("stop_scan"));
    m_stop_button->setEnabled(false);
    connect(m_stop_button, &QPushButton::clicked, this, [this] {
        m_stop_button->setEnabled(false);
        m_session->stop();
    });
    auto *engines = new QHBoxLayout;
    engines->addWidget(m_engine_table, 1);
    engines->addWidget(m_stop_button, 0, Qt::AlignTop);
    layout->addLayout(engines);

    auto *flush_timer = new QTimer(this);
    connect(flush_timer, &QTimer::timeout, this, &MainWindow::flush);
    flush_timer->start(70);
    m_blink_timer = new QTimer(this);
    connect(m_blink_timer, &QTimer::timeout, this, &MainWindow::blink_scan_status);
    m_blink_timer->start(450);
    m_heartbeat_timer = new QTimer(this);
    connect(m_heartbeat_timer, &QTimer::timeout, this, &MainWindow::scan_heartbeat);
    m_heartbeat_timer->start(5000);
    return page;
}

void MainWindow::log(const QString &message)
{
    m_console->log(message);
}

void MainWindow::flush()
{
    if (m_console->flush())
        m_audio->typing();
}

void MainWindow::scan_heartbeat()
{
    if (!m_scan_active)
        return;
    const qint64 elapsed = static_cast<qint64>(now_seconds() - m_scan_started_at);
    m_scan_heartbeat_step = (m_scan_heartbeat_step + 1) % 4;
    const QString dots(m_scan_heartbeat_step + 1, QLatin1Char('.'));
    const int pct = m_scan_percent_value;
    const QString message
        = QStringLiteral("Recherche active%1 %2% — analyse toujours en cours, merci de patienter")
              .arg(dots)
              .arg(pct);
    m_scan_activity_label->setText(QStringLiteral("Activité : %1s • %2% • travail en cours%3")
                                       .arg(elapsed)
                                       .arg(pct)
                                       .arg(dots));
    statusBar()->showMessage(message);
    try {
        m_audio->scan();
    } catch (...) {
        // The heartbeat sound is decoration only.
    }
    log(QStringLiteral("⏱ ") + message);
}

void MainWindow::set_scan_ui(ScanPhase phase, const QString &eta)
{
    m_scan_active = phase == ScanPhase::Running;
    switch (phase) {
    case ScanPhase::Running:
        m_scan_state_label->setText(QStringLiteral("Recherche en cours"));
        m_scan_state_label->setStyleSheet(state_style("#ff9f1c"));
        break;
    case ScanPhase::Completed:
        m_scan_state_label->setText(QStringLiteral("Recherche terminée"));
        m_scan_state_label->setStyleSheet(state_style("#45e07f"));
        break;
    case ScanPhase::Failed:
        m_scan_state_label->setText(QStringLiteral("Recherche interrompue"));
        m_scan_state_label->setStyleSheet(state_style("#ff6b6b"));
        break;
    }
    m_scan_eta_label->setText(eta);
}

void MainWindow::update_scan_percent(int value)
{
    m_scan_percent_value = value;
    m_scan_progress_bar->setValue(value);
}

void MainWindow::blink_scan_status()
{
    if (!m_scan_active)
        return;
    m_scan_blink = !m_scan_blink;
    m_scan_state_label->setStyleSheet(state_style(m_scan_blink ? "#ff9f1c" : "#5a3710"));
}

void MainWindow::start_scan()
{
    if (m_session->busy())
        return;
    m_collected.reset();
    collected();
    m_engine_table->setRowCount(0);
    m_scan_tally.reset();
    if (m_session->start(urls(), m_contact_finder))
        m_stop_button->setEnabled(true);
}

void MainWindow::show_engine_row(int index, const QString &engine, int requests, int pages_read,
                                 int links_followed, const QString &state)
{
    // One row per engine, in engine order: the rows are kept sorted by `index`.
    int row = 0;
    while (row < m_engine_table->rowCount()
           && m_engine_table->item(row, 0)->data(Qt::UserRole).toInt() < index)
        ++row;
    if (row == m_engine_table->rowCount()
        || m_engine_table->item(row, 0)->data(Qt::UserRole).toInt() != index)
        m_engine_table->insertRow(row);
    const QString cells[] = {engine, QString::number(requests), QString::number(pages_read),
                             QString::number(links_followed), state};
    for (int column = 0; column < 5; ++column)
        m_engine_table->setItem(row, column, widgets::read_only_item(cells[column]));
    m_engine_table->item(row, 0)->setData(Qt::UserRole, index);
}

void MainWindow::connect_session()
{
    const ScanEvents *events = &m_session->events();
    connect(events, &ScanEvents::progress, this, &MainWindow::log);
    connect(events, &ScanEvents::eta, m_scan_eta_label, &QLabel::setText);
    connect(events, &ScanEvents::percent, this, &MainWindow::update_scan_percent);
    connect(events, &ScanEvents::domain_summary, this, &MainWindow::on_domain_summary);
    connect(events, &ScanEvents::email_found, this, &MainWindow::on_email);
    connect(events, &ScanEvents::phone_found, this, &MainWindow::on_phone);
    connect(events, &ScanEvents::address_found, this, &MainWindow::on_addr);
    connect(events, &ScanEvents::engine_updated, this, &MainWindow::show_engine_row);
    connect(events, &ScanEvents::scan_tally, this, [this](int read, int requested, int found) {
        m_scan_tally = ScanTally {read, requested, found};
    });
    connect(events, &ScanEvents::finished, this, &MainWindow::scan_done);
    connect(&m_session->scheduler(), &SliceScheduler::task_failed, this,
            [this](const QString &error) {
                show_status(QStringLiteral("⚠ Résultat du scan non traité : %1").arg(error));
            });
    connect(m_session, &ScanSession::thread_ended, this, &MainWindow::scan_thread_ended);
}

void MainWindow::scan_thread_ended()
{
    if (m_close_requested)
        close();
}

void MainWindow::on_domain_summary(const QString &domain, int pages, int emails_count,
                                   int phones_count, int addresses_count)
{
    if (domain.isEmpty())
        return;
    m_scan_stats[domain] = {pages, emails_count, phones_count, addresses_count};
}

void MainWindow::on_email(const QString &e_in, const QString &u, const QString &d)
{
    const QString e = e_in.toLower().trimmed();
    if (!m_hygiene.safe_for_group_send(e, QStringLiteral("found")))
        return;
    m_found.emails.insert(e);
    remember_email_source(e, u, d);
    remember_collected(&CollectedContacts::emails, e);
    guarded(QStringLiteral("Email non enregistré (%1)").arg(e), [&] {
        m_db.add_collected_email(e, u, d);
        m_memory.upsert_domain(d, {u}, {e});
        m_entity_memory.remember(QStringLiteral("email"), e, u, d);
        m_session->scheduler().request_refresh(this, [this] { refresh_collect(); });
        log(QStringLiteral("Email fiable : %1").arg(e));
    });
}

void MainWindow::on_phone(const QString &p, const QString &u, const QString &d)
{
    m_found.phones.insert(p);
    remember_collected(&CollectedContacts::phones, p);
    guarded(QStringLiteral("Téléphone non enregistré (%1)").arg(p), [&] {
        m_db.add_collected_phone(p, u, d);
        m_session->scheduler().request_refresh(this, [this] { refresh_collect(); });
        log(QStringLiteral("Téléphone fiable collecté : %1").arg(p));
    });
}

void MainWindow::on_addr(const QString &a, const QString &u, const QString &d)
{
    m_found.addresses.insert(a);
    remember_collected(&CollectedContacts::addresses, a);
    guarded(QStringLiteral("Adresse non enregistrée (%1)").arg(a), [&] {
        m_db.add_collected_address(a, u, d);
        m_memory.upsert_domain(d, {u}, {}, {}, {a});
        m_entity_memory.remember(QStringLiteral("address"), a, u, d);
        m_session->scheduler().request_refresh(this, [this] { refresh_collect(); });
        log(QStringLiteral("Adresse : %1").arg(a));
    });
}

void MainWindow::scan_done(const ScanOutcome &outcome)
{
    m_stop_button->setEnabled(false);
    const bool failed = outcome.kind() == ScanOutcome::Kind::Failed;
    if (failed) {
        log(QStringLiteral("⚠ Scan interrompu : %1").arg(outcome.message()));
        set_scan_ui(ScanPhase::Failed, QStringLiteral("Erreur scan"));
        m_scan_activity_label->setText(QStringLiteral("Activité : scan interrompu"));
    } else {
        log(QStringLiteral("✅ Scan contacts terminé."));
        update_scan_percent(100);
        set_scan_ui(ScanPhase::Completed, QStringLiteral("Recherche terminée"));
        m_scan_activity_label->setText(QStringLiteral("Activité : scan terminé"));
    }

    // The rest runs one step per event-loop turn, ahead of anything queued behind this
    // scan. A refresh that fails ends the chain: the views after it keep their content.
    using Step = SliceScheduler::Step;
    QList<std::function<Step()>> steps;
    steps.append([this, results = m_current_results] {
        remember_result_domains(results);
        return Step::Done;
    });
    const auto refresh_step = [this](const std::function<void()> &refresh) {
        return [this, refresh] {
            return guarded(QStringLiteral("Actualisation après le scan interrompue"), refresh)
                ? Step::Done
                : Step::Failed;
        };
    };
    for (auto refresh : {&MainWindow::refresh_collect, &MainWindow::refresh_dashboard,
                         &MainWindow::refresh_memory_tab, &MainWindow::refresh_domain_cards,
                         &MainWindow::refresh_action_assistant, &MainWindow::refresh_core_ai,
                         &MainWindow::refresh_core_graph_text, &MainWindow::save_scan_delta_v35,
                         &MainWindow::refresh_entity_memory})
        steps.append(refresh_step([this, refresh] { (this->*refresh)(); }));
    steps.append(fraud_analysis_step());
    steps.append(scan_news_step());
    steps.append(core_graph_map_step());
    steps.append([this, failed, message = outcome.message()] {
        m_tabs->setCurrentIndex(3);
        m_audio->success();
        statusBar()->showMessage(
            failed ? QStringLiteral("⚠ Scan interrompu (%1) — Analyse intelligente actualisée sur "
                                    "ce qui a été trouvé.")
                         .arg(message)
                   : QStringLiteral("Scan terminé — Analyse intelligente actualisée."));
        return Step::Done;
    });
    steps.append([this] {
        remind_late_requests();
        return Step::Done;
    });
    m_session->scheduler().run_chain(std::move(steps));
}

void MainWindow::remember_result_domains(const QList<SearchResult> &results)
{
    QList<DomainMemory::Upsert> batch;
    for (const SearchResult &result : results) {
        const QString domain
            = result.url.isEmpty() ? QString() : m_memory.domain_from_url(result.url);
        batch.append({domain, {result.url}, {}, {}, {}});
    }
    try {
        m_memory.upsert_domains(batch);
        return;
    } catch (...) {
        // One row that cannot be recorded must not cost the others: record them one by one.
    }
    for (const DomainMemory::Upsert &upsert : std::as_const(batch)) {
        try {
            m_memory.upsert_domain(upsert.domain, upsert.urls);
        } catch (...) {
            // One unrecorded result domain does not stop the end of the scan.
        }
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_session->scanning()) {
        event->accept();
        return;
    }
    // Stop the scan and close once its thread has ended (the GETs in flight end at their
    // time-out): destroying a running thread would abort the program, and the contacts
    // already reported are still being stored through the scan session.
    m_close_requested = true;
    m_session->stop();
    statusBar()->showMessage(
        QStringLiteral("Arrêt du scan en cours — fermeture dès la fin des analyses en cours..."));
    event->ignore();
}
