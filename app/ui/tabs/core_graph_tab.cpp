/*
 * Presents the current search both as a text map and as a drawn propagation map, each built from
 * the context's collected contacts, search state and found sites. The text is built in one go,
 * while the drawing needs a MapInputJob to prepare its input first. draw_map() runs that job to
 * its end within the call; map_step() spreads the same job over scheduler turns. Failures are
 * reported separately for each map, so one can still appear without the other.
 */
#include "ui/tabs/core_graph_tab.h"

#include "scan/found_sites.h"
#include "scan/map_input_job.h"
#include "ui/charts/propagation_map_view.h"
#include "ui/widgets/widget_factory.h"
#include "ui/window/window_context.h"

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

CoreGraphTab::CoreGraphTab(WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    m_output = widgets::report_view(560);
    m_output->setObjectName(QStringLiteral("core_graph_output"));
    m_output->setPlaceholderText(QStringLiteral(
        "Lancez une recherche : la carte qui relie la recherche aux domaines et aux "
        "contacts trouvés apparaîtra ici à la fin du scan, ou avec « 🕸 Générer "
        "la carte »."));
    auto *layout = new QVBoxLayout(this);
    auto *button = new QPushButton(QStringLiteral("🕸 Générer la carte"));
    // The grey web is only readable on a light face.
    button->setProperty("dark_icon", true);
    button->setToolTip(QStringLiteral(
        "Dessine la carte qui relie la recherche aux domaines et aux contacts trouvés."));
    connect(button, &QPushButton::clicked, this, &CoreGraphTab::generate);
    layout->addWidget(widgets::section_title(QStringLiteral("CORE Graph — Carte de propagation")));
    layout->addWidget(button);
    layout->addWidget(m_output, 1);

    m_map = new PropagationMapView;
    m_map->setObjectName(QStringLiteral("core_graph_map"));
    m_map->setMinimumHeight(520);
    m_map->set_export_dir(m_context.exporter().export_dir());
    connect(m_map, &PropagationMapView::image_exported, this, [this](const QStringList &paths) {
        widgets::export_box(this, QStringLiteral("Export"), paths);
    });
    connect(m_map, &PropagationMapView::export_failed, this, &CoreGraphTab::report_export_failure);
    layout->addWidget(m_map);
}

void CoreGraphTab::refresh()
{
    refresh_text();
    draw_map();
}

bool CoreGraphTab::draw_map()
{
    return m_context.guarded(QStringLiteral("Carte de propagation indisponible"), [this] {
        // The job is local and finished here, so the caller waits for all of its work; map_step()
        // is the way to avoid that wait.
        const std::unique_ptr<MapInputJob> job = map_job();
        job->finish();
        m_map->show_map(job->input());
    });
}

void CoreGraphTab::generate()
{
    // Refreshed even if the drawing then fails; the scrolling and the ready message depend on the
    // map alone.
    refresh_text();
    if (!draw_map())
        return;
    widgets::bring_into_view(m_map);
    m_context.show_message(QStringLiteral("✅ Carte prête ci-dessous."));
}

void CoreGraphTab::refresh_text()
{
    try {
        const CollectedContacts &lists = m_context.collected();
        m_output->setPlainText(m_core_graph.build_graph_text(
            m_context.search().last_query, FoundSites(m_context).site_urls(), lists.emails,
            lists.phones, lists.addresses));
    } catch (const std::exception &error) {
        // The error replaces the text, so an older search's map does not stay on display as if it
        // were current.
        m_output->setPlainText(
            QStringLiteral("CORE Graph indisponible : %1").arg(QString::fromUtf8(error.what())));
    }
}

// Gathers the input as it stands at the time of the call and gives the caller ownership of a job
// that has not been run yet.
std::unique_ptr<MapInputJob> CoreGraphTab::map_job()
{
    const CollectedContacts &lists = m_context.collected();
    const SearchState &state = m_context.search();
    const FoundSites sites(m_context);
    QStringList evidence_domains;
    for (const EvidenceSite &site : sites.evidence_sites())
        evidence_domains.append(site.domain);
    return std::make_unique<MapInputJob>(m_context.db(),
                                         MapInputJob::Data {state.last_query, sites.site_urls(),
                                                            lists.emails, lists.phones,
                                                            lists.addresses, evidence_domains},
                                         state.last_scan_news);
}

// The returned function captures the tab, so it must not be run after the tab is gone.
std::function<SliceScheduler::Step()> CoreGraphTab::map_step()
{
    // The job is made in the step's first turn, once the scan's news are known.
    auto job = std::make_shared<std::unique_ptr<MapInputJob>>();
    // std::function needs a copyable callable, which a captured unique_ptr would prevent. The
    // shared holder also makes copies of the step work on the same job.
    return [this, job] {
        using Step = SliceScheduler::Step;
        // Done is the starting value so that a failure inside the guarded block ends the step
        // instead of repeating it.
        Step next = Step::Done;
        m_context.guarded(QStringLiteral("Carte de propagation indisponible"), [&] {
            if (!*job) {
                *job = map_job();
                // Making the job takes a turn of its own. If step() returns true on its third
                // call, the turns give Again, Again, Again and Done, with the map drawn in the
                // fourth.
                next = Step::Again;
            } else if (!(*job)->step()) {
                next = Step::Again;
            } else {
                m_map->show_map((*job)->input());
            }
        });
        return next;
    };
}

void CoreGraphTab::report_export_failure(const QString &message)
{
    m_context.show_status(QStringLiteral("⚠ Export de la carte impossible : %1").arg(message));
    widgets::message_box(this, QMessageBox::Warning, QStringLiteral("Export impossible"), message);
}
