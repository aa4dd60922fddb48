/*
 * Builds the dashboard and three report tabs and fills them from the window's current state: the
 * last query, its results, the collected contacts and the URLs. The views that need a ranking work
 * it out anew on each refresh. refresh_dashboard() also saves a snapshot for the memory tab's
 * history. The propagation map is drawn from a MapInputJob, either in one go on a button click or
 * in slices through a scheduler step.
 */
#include "ui/main_window.h"

#include "scan/map_input_job.h"
#include "theme/theme_manager.h"
#include "ui/foreground_delegate.h"
#include "ui/propagation_map_view.h"
#include "ui/widget_factory.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Runs a report builder; a failure is shown in the view itself.
void fill_report(QTextEdit *view, const QString &view_name, const std::function<QString()> &build)
{
    // build() has finished before the view is touched, so the view shows a whole report or the
    // error, never a mix.
    try {
        view->setPlainText(build());
    } catch (const std::exception &error) {
        view->setPlainText(
            QStringLiteral("%1 indisponible : %2").arg(view_name, QString::fromUtf8(error.what())));
    }
}

} // namespace

QWidget *MainWindow::dashboard_tab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_dashboard_summary = widgets::report_view(220);
    m_dashboard_ranked = new QTableWidget(0, 5);
    m_dashboard_ranked->setHorizontalHeaderLabels(
        {QStringLiteral("Priorité"), QStringLiteral("Score"), QStringLiteral("Domaine"),
         QStringLiteral("Raison"), QStringLiteral("URL")});
    QHeaderView *header = m_dashboard_ranked->horizontalHeader();
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    header->setSectionResizeMode(4, QHeaderView::Stretch);
    m_dashboard_ranked->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // setItemDelegate() does not take ownership; having the table as parent is what gets the
    // delegate deleted.
    m_dashboard_ranked->setItemDelegate(new ForegroundDelegate(m_dashboard_ranked));

    m_dashboard_reading = new QLabel;
    m_dashboard_reading->setObjectName(QStringLiteral("dashboard_reading"));
    m_dashboard_reading->setWordWrap(true);
    m_dashboard_reading->hide();
    layout->addWidget(widgets::section_title(QStringLiteral("Tableau de bord Ombrelis")));
    layout->addWidget(m_dashboard_reading);
    layout->addWidget(m_dashboard_summary);
    layout->addWidget(new QLabel(QStringLiteral("Résultats classés par importance :")));
    layout->addWidget(m_dashboard_ranked, 1);
    return page;
}

namespace {

// The caller keeps the view in a member for its refresh to write to. The refreshes passed here
// handle failures through fill_report() or guarded(), so the click needs no wrapper.
QWidget *report_page(QObject *context, const QString &title, const QString &button_text,
                     QTextEdit *view, const std::function<void()> &refresh)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *button = new QPushButton(button_text);
    QObject::connect(button, &QPushButton::clicked, context, refresh);
    layout->addWidget(widgets::section_title(title));
    layout->addWidget(button);
    layout->addWidget(view, 1);
    return page;
}

} // namespace

QWidget *MainWindow::action_tab()
{
    m_action_output = widgets::report_view(520);
    return report_page(this, QStringLiteral("Assistant d'analyse et plan d'action"),
                       QStringLiteral("🧭 Générer le plan d'action"), m_action_output,
                       [this] { refresh_action_assistant(); });
}

QWidget *MainWindow::core_ai_tab()
{
    m_core_ai_output = widgets::report_view(560);
    return report_page(this, QStringLiteral("CORE AI — Synthèse intelligente"),
                       QStringLiteral("🤖 Générer l'analyse CORE AI"), m_core_ai_output,
                       [this] { refresh_core_ai(); });
}

QWidget *MainWindow::core_graph_tab()
{
    m_core_graph_output = widgets::report_view(560);
    QWidget *page = report_page(this, QStringLiteral("CORE Graph — Carte de propagation"),
                                QStringLiteral("🕸 Générer la carte"), m_core_graph_output,
                                [this] { refresh_core_graph(); });
    m_core_graph_map = new PropagationMapView;
    m_core_graph_map->setMinimumHeight(520);
    m_core_graph_map->set_export_dir(m_exporter.export_dir());
    connect(m_core_graph_map, &PropagationMapView::image_exported, this,
            [this](const QStringList &paths) {
                QStringList shown;
                for (const QString &path : paths)
                    shown.append(QDir::toNativeSeparators(path));
                QMessageBox::information(this, QStringLiteral("Export"),
                                         shown.join(QLatin1Char('\n')));
            });
    connect(m_core_graph_map, &PropagationMapView::export_failed, this,
            &MainWindow::report_map_export_failure);
    page->layout()->addWidget(m_core_graph_map);
    return page;
}

// Without a tally the label is hidden, a scan that read no page gets a warning, and any other gets
// its counts, such as 12 pages read of 40. The test is on pages read, so a scan that requested
// none is warned about too.
void MainWindow::show_scan_reading()
{
    if (!m_scan_tally) {
        m_dashboard_reading->hide();
        return;
    }
    const ScanTally &tally = *m_scan_tally;
    if (tally.pages_read == 0) {
        m_dashboard_reading->setText(QStringLiteral(
            "⚠ Aucune page n'a pu être lue : l'indice ci-dessous ne mesure que les requêtes "
            "préparées, pas une exposition constatée."));
        m_dashboard_reading->setStyleSheet(
            QStringLiteral("color:%1; font-weight:bold;").arg(ThemeManager::WARNING_COLOR));
    } else {
        m_dashboard_reading->setText(
            QStringLiteral("Pages lues : %1 sur %2 — contacts trouvés : %3.")
                .arg(tally.pages_read)
                .arg(tally.pages_requested)
                .arg(tally.contacts_found));
        // An empty style sheet removes the bold warning colour an earlier scan may have left on
        // the same label.
        m_dashboard_reading->setStyleSheet(QString());
    }
    m_dashboard_reading->show();
}

// The snapshot comes last because it needs both the exposure and the summary text. Ranking and
// exposure are not guarded here, so their exceptions reach the caller before the summary or the
// table has changed.
void MainWindow::refresh_dashboard()
{
    show_scan_reading();
    const QList<RankedResult> ranked = m_scoring.rank_results(m_last_query, m_current_results, 50);
    const CollectedContacts &lists = collected();
    const int email_count = static_cast<int>(lists.emails.size());
    const int phone_count = static_cast<int>(lists.phones.size());
    const int address_count = static_cast<int>(lists.addresses.size());
    // The URL count covers all current results, not just the ranked ones. The domain count is the
    // number of entries in m_scan_stats, so it follows the scan and not the results.
    const int total_urls = static_cast<int>(m_current_results.size());
    const int domain_count = static_cast<int>(m_scan_stats.size());

    const ExposureSummary exposure
        = m_exposure_engine.compute(ranked, email_count, phone_count, address_count, domain_count);
    QString summary = m_exposure_engine.format_summary(exposure);
    // arg() applies to this literal alone, before the append, so a percent sign in the engine's
    // text is left as it is. Filling both places in one call also keeps a query holding %2 intact.
    summary += QStringLiteral("\nRecherche : %1\nURLs générées : %2\n\nConseil Ombrelis :\n"
                              "Traiter d'abord les domaines avec RGPD, Privacy, DPO, Contact ou "
                              "Mentions légales.\n")
                   .arg(m_last_query, QString::number(total_urls));
    m_dashboard_summary->setPlainText(summary);

    m_dashboard_ranked->setRowCount(0);
    for (const RankedResult &result : ranked) {
        const int row = m_dashboard_ranked->rowCount();
        m_dashboard_ranked->insertRow(row);
        m_dashboard_ranked->setItem(
            row, 0, widgets::read_only_item(result.stars + QLatin1Char(' ') + result.level));
        m_dashboard_ranked->setItem(row, 1, widgets::read_only_item(QString::number(result.score)));
        m_dashboard_ranked->setItem(row, 2, widgets::read_only_item(result.domain));
        m_dashboard_ranked->setItem(row, 3, widgets::read_only_item(result.reasons));
        QTableWidgetItem *url = widgets::read_only_item(result.url);
        url->setForeground(QColor(Qt::cyan));
        m_dashboard_ranked->setItem(row, 4, url);
    }

    try {
        // Runs on each refresh, with or without a new scan behind it. The high and important
        // figures are passed as one sum: 7 and 5 give 12. refresh_memory_tab() has to come later
        // to list this snapshot.
        m_memory.save_snapshot(m_last_query, total_urls, email_count, phone_count, address_count,
                               exposure.high + exposure.important, summary);
    } catch (...) {
        // The history only misses this scan; the dashboard stays filled.
    }
}

void MainWindow::refresh_action_assistant()
{
    fill_report(m_action_output, QStringLiteral("Assistant"), [this] {
        // Ranking inside the builder means that its failure, too, ends up in the view instead of
        // reaching the caller.
        const QList<RankedResult> ranked
            = m_scoring.rank_results(m_last_query, m_current_results, 50);
        const CollectedContacts &lists = collected();
        return m_action_assistant.build_recommendations(
            m_last_query, ranked, static_cast<int>(lists.emails.size()),
            static_cast<int>(lists.phones.size()), static_cast<int>(lists.addresses.size()));
    });
}

void MainWindow::refresh_core_ai()
{
    fill_report(m_core_ai_output, QStringLiteral("CORE AI"), [this] {
        const QList<RankedResult> ranked
            = m_scoring.rank_results(m_last_query, m_current_results, 50);
        const CollectedContacts &lists = collected();
        const int email_count = static_cast<int>(lists.emails.size());
        const int phone_count = static_cast<int>(lists.phones.size());
        const int address_count = static_cast<int>(lists.addresses.size());
        // Same inputs as in refresh_dashboard(), so both rest on the same exposure as long as the
        // state has not changed in between.
        const ExposureSummary exposure = m_exposure_engine.compute(
            ranked, email_count, phone_count, address_count, static_cast<int>(m_scan_stats.size()));
        return m_core_ai.build_scan_brief(m_last_query, exposure, ranked, email_count, phone_count,
                                          address_count);
    });
}

// A failed text report stays in its own view, so the map is still attempted. The job has to be
// finished before input() is read.
void MainWindow::refresh_core_graph()
{
    refresh_core_graph_text();
    guarded(QStringLiteral("Carte de propagation indisponible"), [this] {
        const std::unique_ptr<MapInputJob> job = core_graph_map_job();
        job->finish();
        m_core_graph_map->show_map(job->input());
    });
}

// Takes the state as it is at the call. m_last_scan_news comes from the latest scan_news_step(),
// so a map redrawn from the button still gets that scan's news.
std::unique_ptr<MapInputJob> MainWindow::core_graph_map_job()
{
    const CollectedContacts &lists = collected();
    return std::make_unique<MapInputJob>(
        m_db, MapInputJob::Data {m_last_query, urls(), lists.emails, lists.phones, lists.addresses},
        m_last_scan_news);
}

// The first turn makes the job, later turns advance it, and the one where step() returns true
// draws the map. If step() returns false twice and then true, the turns answer Again, Again,
// Again, Done.
std::function<SliceScheduler::Step()> MainWindow::core_graph_map_step()
{
    // The job is made in the step's first turn, once the scan's news are known.
    auto job = std::make_shared<std::unique_ptr<MapInputJob>>();
    // std::function needs a copyable callable, which a captured unique_ptr would prevent; the
    // shared_ptr around it also lets copies of the step advance the same job.
    return [this, job] {
        using Step = SliceScheduler::Step;
        // Starts as Done and becomes Again just after a call has succeeded, so an exception caught
        // by guarded() ends the step instead of retrying a failing job for ever.
        Step next = Step::Done;
        guarded(QStringLiteral("Carte de propagation indisponible"), [&] {
            if (!*job) {
                *job = core_graph_map_job();
                next = Step::Again;
            } else if (!(*job)->step()) {
                next = Step::Again;
            } else {
                m_core_graph_map->show_map((*job)->input());
            }
        });
        return next;
    };
}

void MainWindow::report_map_export_failure(const QString &message)
{
    // The status text is set first because the message box blocks until it is closed.
    show_status(QStringLiteral("⚠ Export de la carte impossible : %1").arg(message));
    QMessageBox::warning(this, QStringLiteral("Export impossible"), message);
}

// Kept apart from the map so that the text can be refreshed without building a MapInputJob.
void MainWindow::refresh_core_graph_text()
{
    fill_report(m_core_graph_output, QStringLiteral("CORE Graph"), [this] {
        const CollectedContacts &lists = collected();
        return m_core_graph.build_graph_text(m_last_query, urls(), lists.emails, lists.phones,
                                             lists.addresses);
    });
}
