/*
 * Shows what the local memory holds: a table of domain profiles, a text history of the scans and
 * an exposure chart for the last searched term. The constructor lays out the three views and wires
 * the refresh button, but reads no data. refresh() then reloads them in turn, table first, history
 * next, chart last, so an exception on the way leaves the later views as they were.
 */
#include "ui/tabs/memory_tab.h"

#include "database/json_string_list.h"
#include "intelligence/term_snapshots.h"
#include "text/shown_date.h"
#include "ui/charts/exposure_chart.h"
#include "ui/widgets/widget_factory.h"
#include "ui/window/window_context.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QString yes_no(bool flag)
{
    return flag ? QStringLiteral("Oui") : QStringLiteral("Non");
}

// Parses the stored list just to count its entries; the table shows the number, not the values.
QString count_of(const QString &stored_list)
{
    return QString::number(parse_string_list(stored_list).size());
}

} // namespace

MemoryTab::MemoryTab(WindowContext &context, QWidget *parent) : QWidget(parent), m_context(context)
{
    // The order of these ten headers must match the cells that refresh() appends, and the column
    // indexes used for the resize modes below.
    m_memory_table = widgets::memory_table(
        {QStringLiteral("Domaine"), QStringLiteral("Confiance"), QStringLiteral("Scans"),
         QStringLiteral("Emails"), QStringLiteral("Téléphones"), QStringLiteral("Adresses"),
         QStringLiteral("RGPD"), QStringLiteral("DPO"), QStringLiteral("Contact"),
         QStringLiteral("Dernière analyse")});
    m_memory_table->setObjectName(QStringLiteral("memory_table"));
    m_memory_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QHeaderView *header = m_memory_table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column <= 8; ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // The date column keeps a set width, while the domain column absorbs the remaining space.
    header->setSectionResizeMode(9, QHeaderView::Fixed);
    m_memory_table->setColumnWidth(9, 185);
    m_snapshots_box = widgets::history_box(170);
    m_snapshots_box->setObjectName(QStringLiteral("snapshots_box"));
    QVBoxLayout *layout = widgets::memory_page(
        this, QStringLiteral("Halcyr Core Intelligence — mémoire locale"),
        QStringLiteral("🔄 Rafraîchir Halcyr Core"),
        QStringLiteral("Relit la mémoire locale des domaines et l'historique de vos scans."),
        [this] {
            // refresh() catches nothing itself, so the button runs it through guarded(), with the
            // title to use on failure.
            m_context.guarded(QStringLiteral("Halcyr Core indisponible"), [this] { refresh(); });
        },
        m_memory_table, QStringLiteral("Historique intelligent des scans :"), m_snapshots_box);
    // Above the history's caption.
    m_exposure_chart = new ExposureChart;
    m_exposure_chart->setObjectName(QStringLiteral("exposure_chart"));
    m_exposure_chart->setMinimumHeight(240);
    // The caption sits just before the history box, and inserting at its index pushes both down.
    // With the caption at 3 and the box at 4, the chart takes 3, the caption 4 and the box 5.
    layout->insertWidget(layout->indexOf(m_snapshots_box) - 1, m_exposure_chart);
}

void MemoryTab::refresh()
{
    // Read before the table is emptied, so a failed read keeps the old rows on screen.
    const QList<DomainProfile> profiles = m_context.memory().list_profiles();
    m_memory_table->setRowCount(0);
    for (const DomainProfile &profile : profiles) {
        widgets::append_row(m_memory_table,
                            {profile.domain, QString::number(profile.confidence),
                             QString::number(profile.scan_count), count_of(profile.emails),
                             count_of(profile.phones), count_of(profile.addresses),
                             yes_no(profile.rgpd_found), yes_no(profile.dpo_found),
                             yes_no(profile.contact_found), shown_timestamp(profile.last_seen)});
    }

    QStringList lines;
    // Adds three entries per snapshot: date and query, the totals, and an empty string that
    // becomes the blank line between scans.
    for (const ScanSnapshot &snapshot : m_context.memory().list_snapshots()) {
        lines << QStringLiteral("%1 — %2").arg(shown_timestamp(snapshot.created_at), snapshot.query)
              << QStringLiteral("URLs: %1 | Importants: %2 | Emails: %3 | Téléphones: %4 | "
                                "Adresses: %5")
                     .arg(snapshot.total_urls)
                     .arg(snapshot.high_priority)
                     .arg(snapshot.total_emails)
                     .arg(snapshot.total_phones)
                     .arg(snapshot.total_addresses)
              << QString();
    }
    // Trimming removes the break left by the last empty entry. Without snapshots the text is empty
    // and the fallback sentence is shown.
    const QString text = lines.join(QLatin1Char('\n')).trimmed();
    m_snapshots_box->setPlainText(
        text.isEmpty() ? QStringLiteral("Aucun historique pour l'instant.") : text);
    // The table and the history are not tied to the current search, but the chart is: it gets the
    // snapshots of the last query.
    m_exposure_chart->set_snapshots(
        TermSnapshots(m_context.db()).of_query(m_context.search().last_query));
}
