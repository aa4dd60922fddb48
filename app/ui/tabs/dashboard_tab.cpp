/*
 * Fills the page that sums up a finished scan. refresh() drives it: it updates the two status
 * lines, takes one ranked list of at most 50 pages from FoundSites, reckons the exposure from that
 * same list, fills the table and then posts a snapshot to the context's writer. Because of that
 * snapshot refresh() is no mere repaint; show_evidence() touches its own label and nothing else,
 * so it can be called alone. What is shown comes from the WindowContext, which must outlive the
 * tab.
 */
#include "ui/tabs/dashboard_tab.h"

#include "exposure/evidence_store.h"
#include "exposure/evidence_texts.h"
#include "intelligence/found_page_ranking.h"
#include "scan/found_sites.h"
#include "theme/theme_manager.h"
#include "ui/widgets/foreground_delegate.h"
#include "ui/widgets/widget_factory.h"
#include "ui/window/window_context.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

DashboardTab::DashboardTab(WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    auto *layout = new QVBoxLayout(this);
    m_summary = widgets::report_view(220);
    m_summary->setObjectName(QStringLiteral("dashboard_summary"));
    m_summary->setPlaceholderText(
        QStringLiteral("Lancez une recherche : l'indice d'exposition, les contacts trouvés et les "
                       "résultats classés par importance apparaîtront ici à la fin du scan."));
    // The five columns are addressed by index in refresh(), so a change of order here must be made
    // there too.
    m_ranked = new QTableWidget(0, 5);
    m_ranked->setObjectName(QStringLiteral("dashboard_ranked"));
    m_ranked->setHorizontalHeaderLabels({QStringLiteral("Priorité"), QStringLiteral("Score"),
                                         QStringLiteral("Domaine"), QStringLiteral("Raison"),
                                         QStringLiteral("URL")});
    QHeaderView *header = m_ranked->horizontalHeader();
    // At most 50 rows: the stars, the score and the domain are shown whole.
    for (int column : {0, 1, 2})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    header->setSectionResizeMode(4, QHeaderView::Stretch);
    m_ranked->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // setItemDelegate() takes no ownership; the table is given as parent so that the delegate is
    // freed with it.
    m_ranked->setItemDelegate(new ForegroundDelegate(m_ranked));

    // The labels are created without a parent and adopted when they join the layout. Plain text
    // format stops Qt from reading markup into what they are given.
    m_reading = new QLabel;
    m_reading->setObjectName(QStringLiteral("dashboard_reading"));
    m_reading->setTextFormat(Qt::PlainText);
    m_reading->setWordWrap(true);
    m_reading->hide();
    layout->addWidget(widgets::section_title(QStringLiteral("Tableau de bord Ombrelis")));
    m_evidence = new QLabel;
    m_evidence->setObjectName(QStringLiteral("dashboard_evidence"));
    m_evidence->setTextFormat(Qt::PlainText);
    m_evidence->setWordWrap(true);
    m_evidence->hide();
    layout->addWidget(m_reading);
    layout->addWidget(m_evidence);
    layout->addWidget(m_summary);
    layout->addWidget(new QLabel(QStringLiteral("Résultats classés par importance :")));
    m_nothing_ranked = new QLabel(FoundPageRanking::NOTHING_READ);
    m_nothing_ranked->setObjectName(QStringLiteral("dashboard_nothing_ranked"));
    m_nothing_ranked->setTextFormat(Qt::PlainText);
    m_nothing_ranked->hide();
    layout->addWidget(m_nothing_ranked);
    // The stretch factor of 1 hands the spare height to the table.
    layout->addWidget(m_ranked, 1);
}

// Picks one of three states: no tally hides the line, zero pages read gives the warning, and
// anything else gives the counts. With 12 pages read of 40 and 3 contacts the line reads "Pages
// lues : 12 sur 40 — contacts trouvés : 3."
void DashboardTab::show_scan_reading()
{
    const std::optional<SearchState::ScanTally> &tally = m_context.search().scan_tally;
    // Returning here also skips the note on a stopped scan, which needs a sentence to be added to.
    if (!tally) {
        m_reading->hide();
        return;
    }
    if (tally->pages_read == 0) {
        m_reading->setText(QStringLiteral(
            "⚠ Aucune page n'a pu être lue : l'indice ci-dessous ne compte rien tant qu'aucune "
            "page n'est lue."));
        m_reading->setStyleSheet(
            QStringLiteral("color:%1; font-weight:bold;").arg(ThemeManager::WARNING_COLOR));
    } else {
        m_reading->setText(QStringLiteral("Pages lues : %1 sur %2 — contacts trouvés : %3.")
                               .arg(tally->pages_read)
                               .arg(tally->pages_requested)
                               .arg(tally->contacts_found));
        // The label is reused from scan to scan, so the warning's bold colour has to be cleared or
        // it would stay on an ordinary count.
        m_reading->setStyleSheet(QString());
    }
    // A stopped scan keeps the sentence chosen above and gains a note. After 5 of 8 sources, "…
    // trouvés : 3." becomes "… trouvés : 3 (scan arrêté : 5/8 sources)." A text without a final
    // full stop would get the note at its end.
    const ScanOutcome &outcome = m_context.search().last_outcome;
    if (outcome.kind() == ScanOutcome::Kind::Stopped) {
        // Inside the sentence, before its full stop.
        QString text = m_reading->text();
        text.insert(text.endsWith(QLatin1Char('.')) ? text.size() - 1 : text.size(),
                    QStringLiteral(" (scan arrêté : %1/%2 sources)")
                        .arg(outcome.sources_done())
                        .arg(outcome.sources_total()));
        m_reading->setText(text);
    }
    m_reading->show();
}

void DashboardTab::show_evidence()
{
    const QString &query = m_context.search().last_query;
    // Without a term there is nothing to count, so the line disappears instead of showing zeros.
    if (query.isEmpty()) {
        m_evidence->hide();
        return;
    }
    m_evidence->setText(
        EvidenceTexts::dashboard_line(EvidenceStore(m_context.db()).present_counts(query)));
    m_evidence->show();
}

void DashboardTab::refresh()
{
    show_scan_reading();
    show_evidence();
    const SearchState &state = m_context.search();
    const FoundSites sites(m_context);
    // This one list feeds both the exposure summary and the table, which keeps the two in
    // agreement.
    const QList<RankedResult> ranked = sites.ranked(50);
    const CollectedContacts &lists = m_context.collected();
    const int email_count = static_cast<int>(lists.emails.size());
    const int phone_count = static_cast<int>(lists.phones.size());
    const int address_count = static_cast<int>(lists.addresses.size());
    // Counts the whole result list of the search, not the ranked pages, so it can be well above
    // 50.
    const int total_urls = static_cast<int>(state.current_results.size());

    const ExposureSummary exposure = sites.exposure(ranked);
    // Shown once a search has been made; the table stays empty with it.
    m_nothing_ranked->setVisible(!state.last_query.isEmpty() && !sites.any_page());
    QString summary = m_exposure_engine.format_summary(exposure);
    // Both values go through a single arg() call, which substitutes them in one pass. A term that
    // itself contains "%2" is therefore left as typed, where chained calls would replace it with
    // the URL count.
    summary += QStringLiteral("\nRecherche : %1\nURLs générées : %2\n\nConseil Ombrelis :\n"
                              "Traiter d'abord les domaines avec RGPD, Privacy, DPO, Contact ou "
                              "Mentions légales.\n")
                   .arg(state.last_query, QString::number(total_urls));
    m_summary->setPlainText(summary);

    // Dropping the rows also deletes their items, so a second refresh does not add to the first.
    m_ranked->setRowCount(0);
    for (const RankedResult &result : ranked) {
        // The row count before the insertion is the index of the new row: 0 for the first page, 1
        // for the next.
        const int row = m_ranked->rowCount();
        m_ranked->insertRow(row);
        m_ranked->setItem(row, 0, widgets::read_only_item(FoundPageRanking::priority_text(result)));
        m_ranked->setItem(row, 1, widgets::read_only_item(QString::number(result.score)));
        m_ranked->setItem(row, 2, widgets::read_only_item(result.domain));
        m_ranked->setItem(row, 3, widgets::read_only_item(result.reasons));
        QTableWidgetItem *url = widgets::read_only_item(result.url);
        url->setForeground(QColor(Qt::cyan));
        m_ranked->setItem(row, 4, url);
    }

    // Stored behind the GUI thread, as a scan's other writes.
    m_context.writer().post(
        QStringLiteral("Historique du scan non enregistré"),
        [memory = &m_context.memory(), query = state.last_query, total_urls, email_count,
         phone_count, address_count, exposed = exposure.high + exposure.important, summary] {
            // The term, the counts and the summary are captured by value, so a later search cannot
            // change what this scan stores. The memory is captured as a pointer and must still
            // exist when the job runs. Nothing here refers to the tab itself.
            try {
                memory->save_snapshot(query, total_urls, email_count, phone_count, address_count,
                                      exposed, summary);
            } catch (...) {
                // The history only misses this scan.
            }
        });
}
