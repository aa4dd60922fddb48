/*
 * Shows what the scans have accumulated: a table of entities, a history of additions and the news
 * of the last scan. refresh() rebuilds the table and the history from the entity memory, while
 * show_scan_news() reads just the search state and fills its own box, so the two can be called
 * independently. Search engines are filtered out at display time, and the stored lists are left as
 * they are.
 */
#include "ui/tabs/entity_memory_tab.h"

#include "contacts/search_engines.h"
#include "database/json_string_list.h"
#include "intelligence/scan_delta_report.h"
#include "intelligence/scan_news_report.h"
#include "scan/found_sites.h"
#include "text/shown_date.h"
#include "text/url_head.h"
#include "ui/widgets/widget_factory.h"
#include "ui/window/window_context.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// What an older file credited to a search engine, a domain or a URL, is not shown.
QStringList without_engines(const QStringList &items)
{
    // Builds a new list in the original order, so a later cut keeps the first entries that pass.
    QStringList kept;
    for (const QString &item : items) {
        // The try sits inside the loop so that one entry that cannot be split as a URL does not
        // lose the others.
        try {
            if (!SearchEngines::is_search_engine_domain(item)
                && !SearchEngines::is_search_engine_url(item))
                kept.append(item);
        } catch (const UnsplittableUrlError &) {
            // An entry that cannot be parsed cannot be recognised as an engine either, so it is
            // shown rather than dropped.
            kept.append(item);
        }
    }
    return kept;
}

} // namespace

EntityMemoryTab::EntityMemoryTab(WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    m_table = widgets::memory_table({QStringLiteral("Type"), QStringLiteral("Valeur"),
                                     QStringLiteral("Première vue"), QStringLiteral("Dernière vue"),
                                     QStringLiteral("Occurrences"), QStringLiteral("Domaines"),
                                     QStringLiteral("URLs")});
    m_table->setObjectName(QStringLiteral("entity_memory_table"));
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(5, QHeaderView::Stretch);
    header->setSectionResizeMode(6, QHeaderView::Stretch);
    m_delta_box = widgets::history_box(170);
    m_delta_box->setObjectName(QStringLiteral("delta_box"));
    // memory_page() returns the layout it built, which lets the news box be added below the
    // history further down.
    QVBoxLayout *layout = widgets::memory_page(
        this, QStringLiteral("CORE Memory 2.0 — Entités découvertes"),
        QStringLiteral("🔄 Rafraîchir Memory 2.0"),
        QStringLiteral("Relit les e-mails, téléphones et adresses découverts au fil des scans."),
        [this] { refresh(); }, m_table, QStringLiteral("Historique des nouveautés détectées :"),
        m_delta_box);
    m_news_box = widgets::history_box(150);
    m_news_box->setObjectName(QStringLiteral("news_box"));
    m_news_box->setPlaceholderText(
        QStringLiteral("Les nouveautés apparaîtront ici à la fin du prochain scan."));
    layout->addWidget(m_news_box);
}

void EntityMemoryTab::refresh()
{
    // Errors are caught here and written into the history box, which is why the button can call
    // refresh() without guarded().
    try {
        // Fetched before the table is emptied, so a failure of this read leaves the earlier rows
        // visible under the error message.
        const QList<EntityRecord> entities = m_context.entity_memory().list_entities();
        m_table->setRowCount(0);
        for (const EntityRecord &entity : entities) {
            // Filtering comes before the cut. If 3 of a list's 10 domains are engines, the 7
            // others are shown; cutting to 8 first could spend places on engines and show fewer.
            // mid() returns the whole list when it is shorter than the limit.
            widgets::append_row(
                m_table,
                {entity.entity_type, entity.entity_value, shown_timestamp(entity.first_seen),
                 shown_timestamp(entity.last_seen), QString::number(entity.seen_count),
                 without_engines(parse_string_list(entity.domains))
                     .mid(0, 8)
                     .join(QStringLiteral(", ")),
                 without_engines(parse_string_list(entity.urls))
                     .mid(0, 5)
                     .join(QStringLiteral(", "))});
        }
        // Read after the rows are in, so a failure here replaces the history alone and the fresh
        // table stays.
        m_delta_box->setPlainText(
            ScanDeltaReport::history_text(m_context.entity_memory().list_deltas()));
    } catch (const std::exception &error) {
        m_delta_box->setPlainText(
            QStringLiteral("Memory 2.0 indisponible : %1").arg(QString::fromUtf8(error.what())));
    }
}

void EntityMemoryTab::show_scan_news()
{
    // Three outcomes: with no scan start recorded the box is left untouched; with a scan that was
    // not compared it is cleared, which brings its placeholder back; otherwise it gets the text of
    // the last scan's news.
    const SearchState &state = m_context.search();
    if (!state.scan_start)
        return;
    // The first scan of a term has nothing to compare with: all it saw is its own.
    if (!state.news_compared)
        m_news_box->clear();
    else
        m_news_box->setPlainText(ScanNewsReport::box_text(state.last_scan_news));
}
