/*
 * Shows a scan's progress and keeps its announced end in step with a console that prints queued
 * lines gradually. Logged lines wait in the console until a 70 ms timer shows them, while two
 * slower timers drive the blinking state and the heartbeat, both held back by m_scan_active. A
 * search goes through begin_search, begin_scan and end_scan; the last stores the outcome in
 * m_ending, and on_caught_up turns it into the final labels and scan_end_reached. The engines'
 * table is also read back as data: unread_engines and show_browser_read take their figures from
 * its cells.
 */
#include "ui/tabs/console_tab.h"

#include "scan/scan_run.h"

#include "ui/widgets/scan_console.h"
#include "ui/widgets/widget_factory.h"
#include "ui/window/window_context.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

QString state_style(const char *colour)
{
    return QStringLiteral("color:%1; font-weight:bold; font-size:15px; padding-left:12px;")
        .arg(QLatin1String(colour));
}

// Serves both as the label's text and as the value show_eta() compares with, so the worker's final
// estimate must match it exactly to be held back.
const QString FINISHED = QStringLiteral("Recherche terminée");

// Turns of the console's timer in which the lines queued at the end of a scan are shown.
constexpr int CATCH_UP_FLUSHES = 14;

// Wall-clock seconds with the milliseconds kept as a fraction: 1500 ms gives 1.5. Dividing by
// 1000.0 rather than 1000 avoids an integer division.
double now_seconds()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

} // namespace

ConsoleTab::ConsoleTab(WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    auto *layout = new QVBoxLayout(this);

    auto *header = new QHBoxLayout;
    auto *title = widgets::section_title(QStringLiteral("Console de scan"));
    m_scan_state_label = new QLabel(QStringLiteral("En attente"));
    m_scan_state_label->setObjectName(QStringLiteral("scan_state_label"));
    m_scan_state_label->setStyleSheet(state_style("#b9d7ff"));
    m_scan_eta_label = new QLabel;
    m_scan_eta_label->setObjectName(QStringLiteral("scan_eta_label"));
    m_scan_eta_label->setStyleSheet(
        QStringLiteral("color:#efe2aa; font-weight:bold; font-size:14px; padding-left:18px;"));
    m_scan_activity_label = new QLabel(QStringLiteral("Activité : en attente"));
    m_scan_activity_label->setObjectName(QStringLiteral("scan_activity_label"));
    m_scan_activity_label->setStyleSheet(
        QStringLiteral("color:#73c7ff; font-weight:bold; font-size:14px; padding-left:18px;"));
    header->addWidget(title);
    header->addWidget(m_scan_state_label);
    header->addWidget(m_scan_eta_label);
    header->addWidget(m_scan_activity_label);
    header->addStretch(1);

    m_scan_progress_bar = new QProgressBar;
    m_scan_progress_bar->setObjectName(QStringLiteral("scan_progress_bar"));
    m_scan_progress_bar->setRange(0, 100);
    m_scan_progress_bar->setValue(0);
    m_scan_progress_bar->setTextVisible(true);

    m_console = new ScanConsole;
    connect(m_console, &ScanConsole::caught_up, this, &ConsoleTab::on_caught_up);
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
    // One row per engine: the engines' names and the counts are shown whole.
    for (int column = 0; column < 4; ++column)
        m_engine_table->horizontalHeader()->setSectionResizeMode(column,
                                                                 QHeaderView::ResizeToContents);
    m_engine_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    m_engine_table->verticalHeader()->setVisible(false);
    m_engine_table->setMinimumHeight(150);
    m_stop_button = new QPushButton(QStringLiteral("⏹ Arrêter le scan"));
    m_stop_button->setObjectName(QStringLiteral("stop_scan"));
    // Stays off until set_stop_enabled(true); end_scan() and end_unstored_search() switch it off
    // again.
    m_stop_button->setEnabled(false);
    m_stop_button->setToolTip(
        QStringLiteral("Arrête le scan en cours et garde les contacts déjà trouvés."));
    connect(m_stop_button, &QPushButton::clicked, this, [this] {
        // Disabled before the signal goes out, so a second click cannot ask for the same stop
        // twice.
        m_stop_button->setEnabled(false);
        Q_EMIT stop_requested();
    });
    auto *engines = new QHBoxLayout;
    engines->addWidget(m_engine_table, 1);
    engines->addWidget(m_stop_button, 0, Qt::AlignTop);
    layout->addLayout(engines);
    m_browser_offers = new QGridLayout;
    layout->addLayout(m_browser_offers);

    auto *flush_timer = new QTimer(this);
    connect(flush_timer, &QTimer::timeout, this, &ConsoleTab::flush);
    // The three timers run for the tab's whole life. The blink and heartbeat slots return at once
    // when no scan is active, so nothing has to start or stop them. Changing 70 also changes how
    // long the catch-up after a scan takes: 14 turns of 70 ms make 980 ms.
    flush_timer->start(70);
    auto *blink_timer = new QTimer(this);
    connect(blink_timer, &QTimer::timeout, this, &ConsoleTab::blink_scan_status);
    blink_timer->start(450);
    auto *heartbeat_timer = new QTimer(this);
    connect(heartbeat_timer, &QTimer::timeout, this, &ConsoleTab::scan_heartbeat);
    heartbeat_timer->start(5000);
}

// Lines normally wait for the flush timer; after show_lines_at_once() the queue is emptied on each
// call instead.
void ConsoleTab::log(const QString &message)
{
    m_console->log(message);
    if (m_at_once)
        m_console->flush_all();
}

void ConsoleTab::show_lines_at_once()
{
    // Set before the queue is emptied, so a line logged during that flush is shown at once too.
    m_at_once = true;
    m_console->flush_all();
}

void ConsoleTab::flush()
{
    bool shown = false;
    // Stops at the turn's limit or as soon as the console has nothing left to show. The limit is
    // read again on each round, so a reset by on_caught_up() during the loop counts immediately.
    for (int line = 0; line < m_lines_per_flush && m_console->flush(); ++line)
        shown = true;
    // One typing sound per turn, however many lines it showed, and none for an idle turn.
    if (shown)
        m_context.audio().typing();
}

void ConsoleTab::begin_search()
{
    // The start time and the step come first because update_scan_percent() below already uses both
    // through show_running_percent().
    m_scan_started_at = now_seconds();
    m_scan_heartbeat_step = 0;
    set_scan_ui(ScanPhase::Running, QStringLiteral("Temps restant estimé : calcul..."));
    update_scan_percent(1);
    // Must follow update_scan_percent(), which has just written the running text into this label;
    // the status bar keeps that running message.
    m_scan_activity_label->setText(QStringLiteral("Activité : démarrage du scan..."));
}

void ConsoleTab::begin_scan()
{
    m_engine_table->setRowCount(0);
    // An empty list adds no button and just removes the offers left from the scan before.
    offer_browser_reads({});
}

void ConsoleTab::set_stop_enabled(bool enabled)
{
    m_stop_button->setEnabled(enabled);
}

void ConsoleTab::scan_heartbeat()
{
    if (!m_scan_active)
        return;
    // Cycles through 0 to 3, which show_running_percent() shows as one to four dots. A percentage
    // update between two beats leaves the number of dots alone.
    m_scan_heartbeat_step = (m_scan_heartbeat_step + 1) % 4;
    const QString message = show_running_percent();
    try {
        m_context.audio().scan();
    } catch (...) {
        // The heartbeat sound is decoration only.
    }
    log(QStringLiteral("⏱ ") + message);
}

QString ConsoleTab::show_running_percent()
{
    const qint64 elapsed = static_cast<qint64>(now_seconds() - m_scan_started_at);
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
    m_context.show_message(message);
    return message;
}

void ConsoleTab::set_scan_ui(ScanPhase phase, const QString &eta)
{
    // This flag gates the blinking, the heartbeat and the running texts, so choosing Completed or
    // Failed stops all three. The blink slot then leaves the colour set below untouched.
    m_scan_active = phase == ScanPhase::Running;
    switch (phase) {
    case ScanPhase::Running:
        m_scan_state_label->setText(QStringLiteral("Recherche en cours"));
        m_scan_state_label->setStyleSheet(state_style("#ff9f1c"));
        break;
    case ScanPhase::Completed:
        m_scan_state_label->setText(FINISHED);
        m_scan_state_label->setStyleSheet(state_style("#45e07f"));
        break;
    case ScanPhase::Failed:
        m_scan_state_label->setText(QStringLiteral("Recherche interrompue"));
        m_scan_state_label->setStyleSheet(state_style("#ff6b6b"));
        break;
    }
    m_scan_eta_label->setText(eta);
}

void ConsoleTab::show_eta(const QString &text)
{
    // The worker's last estimate says the search is over: the tab says so itself once the
    // console has shown the scan's last line.
    if (m_scan_active && text == FINISHED)
        return;
    m_scan_eta_label->setText(text);
}

// Expects a value from 0 to 100: QProgressBar ignores one outside its range, whereas the stored
// value goes to the labels as it is.
void ConsoleTab::update_scan_percent(int value)
{
    m_scan_percent_value = value;
    m_scan_progress_bar->setValue(value);
    // The activity and the status bar never show another figure than the bar.
    if (m_scan_active)
        show_running_percent();
}

void ConsoleTab::blink_scan_status()
{
    if (!m_scan_active)
        return;
    m_scan_blink = !m_scan_blink;
    // The dim phase stays readable on the dark window (5.6:1).
    m_scan_state_label->setStyleSheet(state_style(m_scan_blink ? "#ff9f1c" : "#c77a12"));
}

void ConsoleTab::show_engine_row(int index, const QString &engine, int requests, int pages_read,
                                 int links_followed, const QString &state)
{
    // The rows are kept sorted by `index`.
    int row = 0;
    // Finds the first row whose engine index is not below the new one. The index lives in the
    // UserRole data of column 0, so each row needs its item there before the next call.
    while (row < m_engine_table->rowCount()
           && m_engine_table->item(row, 0)->data(Qt::UserRole).toInt() < index)
        ++row;
    // Inserts unless the row found already belongs to this engine. With rows for engines 0 and 2,
    // index 1 stops at row 1, finds 2 there and inserts before it; index 2 stops at the same row
    // and overwrites it.
    if (row == m_engine_table->rowCount()
        || m_engine_table->item(row, 0)->data(Qt::UserRole).toInt() != index)
        m_engine_table->insertRow(row);
    const QString cells[] = {engine, QString::number(requests), QString::number(pages_read),
                             QString::number(links_followed), state};
    for (int column = 0; column < 5; ++column)
        m_engine_table->setItem(row, column, widgets::read_only_item(cells[column]));
    // setItem() has just replaced the item that carried the index, so it is stored again on
    // updates as well as on new rows.
    m_engine_table->item(row, 0)->setData(Qt::UserRole, index);
}

void ConsoleTab::end_unstored_search()
{
    m_stop_button->setEnabled(false);
    // The Failed phase ends the blinking and the heartbeat. No outcome goes into m_ending, so this
    // path does not lead to scan_end_reached.
    set_scan_ui(ScanPhase::Failed, QStringLiteral("Recherche non enregistrée"));
    m_scan_activity_label->setText(QStringLiteral("Activité : recherche non enregistrée"));
}

void ConsoleTab::end_scan(const ScanOutcome &outcome)
{
    m_stop_button->setEnabled(false);
    // No more heartbeat: the scan no longer runs, whatever the console still shows.
    m_scan_active = false;
    // Whoever comes back to the console after the scan finds its end.
    m_console->follow_end();
    // Stored before the end line is logged: if that line is flushed at once and the console
    // reports it has caught up, on_caught_up() already finds the outcome.
    m_ending = outcome;
    log(ScanRun::end_line(outcome));
    const auto queued = static_cast<int>(m_console->pending().size());
    // Rounds up so the backlog fits in 14 turns. With 30 lines queued, (30 + 13) / 14 gives 3
    // lines a turn and 10 turns; an empty queue gives 0, raised to 1 so that later lines still get
    // shown.
    m_lines_per_flush = std::max(1, (queued + CATCH_UP_FLUSHES - 1) / CATCH_UP_FLUSHES);
}

void ConsoleTab::on_caught_up()
{
    // Back to the normal pace, also when the console catches up in the middle of a scan; in that
    // case there is no ending to announce.
    m_lines_per_flush = 1;
    if (!m_ending)
        return;
    // Emptied before anything is announced, so scan_end_shown() is already true for the receivers
    // of scan_end_reached and a later catch-up does not announce the same end again.
    const ScanOutcome outcome = *std::exchange(m_ending, std::nullopt);
    show_scan_end(outcome);
    Q_EMIT scan_end_reached();
}

void ConsoleTab::show_scan_end(const ScanOutcome &outcome)
{
    if (outcome.kind() == ScanOutcome::Kind::Failed) {
        set_scan_ui(ScanPhase::Failed, QStringLiteral("Erreur scan"));
        m_scan_activity_label->setText(QStringLiteral("Activité : scan interrompu"));
        return;
    }
    set_scan_ui(ScanPhase::Completed, FINISHED);
    // An outcome that is neither Failed nor Completed leaves the bar at the last percentage
    // reached. The phase is set first, so this call moves the bar without writing the running
    // texts again.
    if (outcome.kind() == ScanOutcome::Kind::Completed)
        update_scan_percent(100);
    m_scan_activity_label->setText(QStringLiteral("Activité : scan terminé"));
}

// Compares the texts show_engine_row() wrote, so changing the format of the pages or state cell
// changes the result here. An engine the browser read without getting a page is still listed,
// since its state carries the "(navigateur)" suffix.
QList<QPair<int, QString>> ConsoleTab::unread_engines() const
{
    QList<QPair<int, QString>> unread;
    for (int row = 0; row < m_engine_table->rowCount(); ++row) {
        // An engine the scan could not reach at all (no network, a dead host) is no blocked
        // engine: a browser would not reach it either.
        if (m_engine_table->item(row, 2)->text() == QLatin1String("0")
            && m_engine_table->item(row, 4)->text() != QLatin1String("injoignable"))
            unread.append({m_engine_table->item(row, 0)->data(Qt::UserRole).toInt(),
                           m_engine_table->item(row, 0)->text()});
    }
    return unread;
}

void ConsoleTab::offer_browser_reads(const QList<QPair<int, QString>> &engines)
{
    // takeAt() hands over the layout item but not its widget, so both are deleted here; otherwise
    // the old buttons would remain on the tab.
    while (QLayoutItem *item = m_browser_offers->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Two buttons a row: ten engines' offers stay within the narrowest window.
    constexpr int PER_ROW = 2;
    int placed = 0;
    for (const auto &[index, engine] : engines) {
        log(QStringLiteral("🧩 %1 : aucune page de résultats lue — lecture possible dans le "
                           "navigateur intégré.")
                .arg(engine));
        auto *offer = new QPushButton(
            QStringLiteral("🧩 Lire %1 dans le navigateur intégré").arg(engine));
        offer->setObjectName(QStringLiteral("browser_read_%1").arg(index));
        offer->setToolTip(QStringLiteral("Ouvre les requêtes de %1 dans un navigateur intégré "
                                         "confiné : vous passez la vérification une fois, le "
                                         "programme lit ensuite les pages de résultats.")
                              .arg(engine));
        // The lambda keeps its own copy of the index, because the click comes long after the
        // loop's binding is gone. The button is disabled first, so one offer asks for one reading.
        connect(offer, &QPushButton::clicked, this, [this, index = index, offer] {
            offer->setEnabled(false);
            Q_EMIT browser_read_requested(index);
        });
        // Fills the grid row by row: the fourth offer has placed = 3 and goes to row 1, column 1.
        m_browser_offers->addWidget(offer, placed / PER_ROW, placed % PER_ROW);
        ++placed;
    }
}

void ConsoleTab::show_browser_read(int index, const QString &engine, int pages_read, int links,
                                   bool completed)
{
    // The scan's request count is kept if the engine has a row; without one, the pages read stand
    // in for it. A row with 6 requests and 0 pages, then read for 4 pages and 12 links, becomes 6,
    // 4, 12 and "OK (navigateur)".
    int requests = pages_read;
    for (int row = 0; row < m_engine_table->rowCount(); ++row) {
        if (m_engine_table->item(row, 0)->data(Qt::UserRole).toInt() == index)
            requests = m_engine_table->item(row, 1)->text().toInt();
    }
    // One page read is enough for "OK", even if the reading was cut short; `completed` matters
    // only when no page was read.
    const QString outcome = pages_read > 0
        ? QStringLiteral("OK")
        : (completed ? QStringLiteral("aucun résultat") : QStringLiteral("arrêté"));
    show_engine_row(index, engine, requests, pages_read, links,
                    outcome + QStringLiteral(" (navigateur)"));
    if (pages_read > 0)
        log(QStringLiteral("   Moteur %1 : %2 lien(s) exploitable(s) (navigateur).")
                .arg(engine)
                .arg(links));
    else
        log(QStringLiteral("   ⚠ Moteur %1 : %2 (navigateur).").arg(engine, outcome));
}
