/*
 * Rates the collected e-mails, phones and domains together with the pasted lines, shows the
 * verdicts in a coloured table, and stores pasted lines as local reports. inputs() merges the
 * values, Analysis turns them into verdicts and then rows, and its last step reloads the report
 * box. refresh_analysis() runs those steps in one go, while analysis_step() hands them out one per
 * call. add_reports_from_input() imports a short list at once and leaves a long one to
 * SlicedFraudImport; both routes end in the same finish or fail callback, and finish runs the
 * analysis after the reports are stored.
 */
#include "ui/tabs/fraud_tab.h"

#include "contacts/search_engines.h"
#include "fraud/pasted_fraud_lines.h"
#include "text/code_point_order.h"
#include "text/shown_date.h"
#include "ui/widgets/foreground_delegate.h"
#include "ui/widgets/widget_factory.h"
#include "ui/window/window_context.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// Reads the bytes of what() as UTF-8, so accented French messages reach the message box intact.
QString error_text(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Pasted lists longer than this are imported one slice per event-loop turn.
constexpr qsizetype FRAUD_IMPORT_SLICE = 5'000;
const QString FRAUD_IMPORT_TYPE = QStringLiteral("auto");
const QString FRAUD_IMPORT_SOURCE = QStringLiteral("utilisateur");

// Imports a long pasted list one slice at a time from the event loop, so that the window
// keeps painting and answering; each slice is one import, so the reports of the slices
// already done stay stored when one fails, and the count is the sum of the slices' counts.
// While it runs, the pasted list and the fraud buttons are locked. Owned by the tab.
class SlicedFraudImport : public QObject
{
public:
    // Serves as object name and as lookup key: add_reports_from_input() searches the tab's direct
    // children for it to tell whether an import is still running.
    static inline const QString NAME = QStringLiteral("sliced_fraud_import");
    using Finish = std::function<void(int count)>;
    using Fail = std::function<void(const std::exception &error)>;

    // The tab becomes the QObject parent, so the caller keeps no pointer. Nothing is imported
    // here: the first slice waits until control is back in the event loop.
    SlicedFraudImport(QObject *owner, const WindowContext &context, FraudDetector &detector,
                      QTextEdit *input, QStringList lines, Finish finish, Fail fail)
        : QObject(owner),
          m_context(context),
          m_detector(detector),
          m_input(input),
          m_lines(std::move(lines)),
          m_finish(std::move(finish)),
          m_fail(std::move(fail))
    {
        setObjectName(NAME);
        set_locked(true);
        connect(&m_timer, &QTimer::timeout, this, &SlicedFraudImport::import_next_slice);
        // A zero interval fires once the pending events are handled, which lets painting and input
        // in between two slices.
        m_timer.start(0);
    }

private:
    void import_next_slice()
    {
        try {
            // mid() returns fewer lines at the end of the list: 12,000 lines give slices of 5,000,
            // 5,000 and 2,000. The progress message appears after the first two, and the third
            // falls through to end().
            const QStringList slice = m_lines.mid(m_next, FRAUD_IMPORT_SLICE);
            m_count += m_detector.import_lines(slice, FRAUD_IMPORT_TYPE, FRAUD_IMPORT_SOURCE);
            m_next += slice.size();
            if (m_next < m_lines.size()) {
                m_context.show_message(QStringLiteral("Import des signalements : %1 / %2 lignes…")
                                           .arg(m_next)
                                           .arg(m_lines.size()));
                return;
            }
            // Stops the timer and unlocks the tab before the callback runs, because finish opens a
            // message box and starts an analysis of its own.
            end();
            m_finish(m_count);
        } catch (const std::exception &error) {
            end();
            m_fail(error);
        }
        // Deferred because this runs inside the timeout signal of m_timer, a member; deleting the
        // object here would destroy the timer while it is still emitting.
        deleteLater();
    }

    // Can run twice without harm: if m_finish throws after the first call, the catch block calls
    // it again.
    void end()
    {
        m_timer.stop();
        set_locked(false);
        m_context.show_message(QString());
    }

    // Reaches the buttons through the parent of the text edit, which is the tab once its layout
    // has adopted the edit. The search is recursive, so a push button added anywhere in the tab is
    // locked and re-enabled too.
    void set_locked(bool locked)
    {
        m_input->setReadOnly(locked);
        for (QPushButton *button : m_input->parentWidget()->findChildren<QPushButton *>())
            button->setEnabled(!locked);
    }

    const WindowContext &m_context;
    // Belongs to the tab. Qt deletes child objects in the base class destructor, after the tab's
    // own members are gone, so a destructor added here must not use it.
    FraudDetector &m_detector;
    QTextEdit *m_input;
    QStringList m_lines;
    Finish m_finish;
    Fail m_fail;
    QTimer m_timer;
    // Index of the first line not yet imported; it advances after import_lines() has returned.
    qsizetype m_next = 0;
    int m_count = 0;
};

} // namespace

// Builds the widgets but loads nothing: the table and the report box stay empty until an analysis
// or refresh_reports() runs.
FraudTab::FraudTab(WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_detector(context.db())
{
    auto *layout = new QVBoxLayout(this);
    auto *title
        = new QLabel(QStringLiteral("Détection fraude — numéros, emails, domaines signalés"));
    title->setObjectName(QStringLiteral("SectionTitle"));
    m_input = new QTextEdit;
    m_input->setObjectName(QStringLiteral("fraud_input"));
    m_input->setPlaceholderText(QStringLiteral(
        "Colle ici un numéro, un email, un domaine ou une liste à signaler / analyser..."));
    m_input->setMinimumHeight(110);

    auto *buttons = new QHBoxLayout;
    auto *analyse = new QPushButton(QStringLiteral("🔎 Analyser les éléments collectés"));
    analyse->setToolTip(QStringLiteral("Évalue le risque de fraude des e-mails, numéros et "
                                       "domaines collectés et de la liste collée."));
    connect(analyse, &QPushButton::clicked, this, &FraudTab::refresh_analysis);
    auto *report = new QPushButton(QStringLiteral("🚩 Signaler la liste collée"));
    report->setToolTip(QStringLiteral(
        "Ajoute chaque ligne de la liste collée à la base locale des signalements."));
    connect(report, &QPushButton::clicked, this, &FraudTab::add_reports_from_input);
    auto *import_button = new QPushButton(QStringLiteral("📥 Importer signalements"));
    import_button->setToolTip(QStringLiteral(
        "Importe une liste de signalements collée dans la base locale, puis relance l'analyse."));
    // Same slot as the report button, so both buttons store the pasted lines and then run the
    // analysis.
    connect(import_button, &QPushButton::clicked, this, &FraudTab::add_reports_from_input);
    buttons->addWidget(analyse);
    buttons->addWidget(report);
    buttons->addWidget(import_button);
    buttons->addStretch();

    // The five columns follow the order of the cells array in Analysis::show_row(); change both
    // together.
    m_table = new QTableWidget(0, 5);
    m_table->setObjectName(QStringLiteral("fraud_table"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Valeur"),
                                        QStringLiteral("Score"), QStringLiteral("Niveau"),
                                        QStringLiteral("Raisons")});
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_table->setItemDelegate(new ForegroundDelegate(m_table));

    m_reports_box = new QTextEdit;
    m_reports_box->setObjectName(QStringLiteral("fraud_reports_box"));
    m_reports_box->setReadOnly(true);
    m_reports_box->setMinimumHeight(160);

    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Analyse locale prudente : le logiciel signale un "
                                                "risque, il n'accuse pas juridiquement.")));
    layout->addWidget(m_input);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("Résultats analyse fraude :")));
    // The stretch factor gives the table the spare height of the tab.
    layout->addWidget(m_table, 1);
    layout->addWidget(new QLabel(QStringLiteral("Base locale des signalements :")));
    layout->addWidget(m_reports_box);
}

QStringList FraudTab::domains_of_search() const
{
    // The sites the search's rows name and those its scan found; the engines it asked are
    // no items to rate.
    QSet<QString> domains;
    // An empty URL skips the parsing, and the set keeps one copy of a domain found on several
    // pages.
    const auto add = [&](const QString &url) {
        const QString domain = url.isEmpty() ? QString() : m_core_graph.domain_from_url(url);
        if (!domain.isEmpty() && !SearchEngines::is_search_engine_domain(domain))
            domains.insert(domain);
    };
    // One try covers both loops, so an exception among the results also skips the found pages.
    try {
        for (const SearchResult &result : m_context.search().current_results)
            add(result.url);
        for (const FoundPage &page : m_context.search().found_pages)
            add(page.url);
    } catch (...) {
        // Keep the domains gathered so far.
    }
    // QSet iterates in an unspecified order; sorting makes the list the same from one call to the
    // next.
    QStringList list(domains.cbegin(), domains.cend());
    std::sort(list.begin(), list.end(), code_point_less);
    return list;
}

QStringList FraudTab::pasted_lines() const
{
    // Counted on the document, before the text is copied out of it.
    PastedFraudLines::check_character_count(m_input->document()->characterCount() - 1);
    return PastedFraudLines::lines(m_input->toPlainText());
}

// Works on copies, so the collected lists stay unchanged. Throws when pasted_lines() refuses the
// size of the pasted list.
FraudTab::Inputs FraudTab::inputs() const
{
    const CollectedContacts &lists = m_context.collected();
    // The initialisers follow the member order of Inputs: e-mails, phones, domains.
    Inputs inputs {lists.emails, lists.phones, domains_of_search()};
    const PastedFraudLines::Routed pasted = PastedFraudLines::route(pasted_lines());
    inputs.emails += pasted.emails;
    inputs.phones += pasted.phones;
    inputs.domains += pasted.domains;
    // An address that was both collected and pasted is rated once. Pasted lines are appended after
    // the search-engine filter of domains_of_search(), which does not apply to them.
    for (QStringList *list : {&inputs.emails, &inputs.phones, &inputs.domains}) {
        list->removeDuplicates();
        std::sort(list->begin(), list->end(), code_point_less);
    }
    return inputs;
}

// The analysis in steps of a bounded size: the inputs, the verdicts a slice of values at a
// time, then the table a slice of rows at a time. Verdicts are rated in the analysis' own
// order (e-mails, phones, domains, each distinct in code-point order), then ordered by score
// with equal scores kept in that order, as one analysis of every value would give.
class FraudTab::Analysis
{
public:
    explicit Analysis(FraudTab &tab) : m_tab(tab) { }

    // True once the table and the report box show the whole analysis.
    bool step()
    {
        constexpr qsizetype VALUES_PER_STEP = 1500;
        constexpr int ROWS_PER_STEP = 1500;
        switch (m_phase) {
        // The inputs are read once, at the first step; later steps work on this copy, whatever
        // changes in the fields or the collected lists meanwhile.
        case Phase::Inputs:
            m_inputs = m_tab.inputs();
            m_phase = Phase::Rating;
            return false;
        // Each step takes values from one list. With 2,000 e-mails, no phones and 10 domains there
        // are four steps: 1,500 e-mails, 500 e-mails, an empty slice that moves past the phones,
        // then the 10 domains.
        case Phase::Rating: {
            const QStringList *lists[] = {&m_inputs.emails, &m_inputs.phones, &m_inputs.domains};
            const QStringList slice = lists[m_list]->mid(m_next, VALUES_PER_STEP);
            // Places the slice at the position of its own kind and leaves the other two lists
            // empty, so analyze_all() receives the values under the right type.
            QStringList parts[3];
            parts[m_list] = slice;
            m_verdicts.append(m_tab.m_detector.analyze_all(parts[0], parts[1], parts[2]));
            m_next += slice.size();
            if (m_next >= lists[m_list]->size()) {
                m_next = 0;
                ++m_list;
            }
            // All three lists are done. The sort happens in this same step, so m_list is never
            // used as an index at 3.
            if (m_list == 3) {
                std::stable_sort(
                    m_verdicts.begin(), m_verdicts.end(),
                    [](const FraudVerdict &a, const FraudVerdict &b) { return a.score > b.score; });
                QTableWidget *table = m_tab.m_table;
                // Painting stays off across the row steps, so a half-filled table is not drawn.
                // The last row step or abandon() must turn it on again.
                table->setUpdatesEnabled(false);
                // Dropping to zero rows first discards the items of the previous analysis.
                table->setRowCount(0);
                table->setRowCount(static_cast<int>(m_verdicts.size()));
                m_phase = Phase::Rows;
            }
            return false;
        }
        case Phase::Rows: {
            QTableWidget *table = m_tab.m_table;
            // With 3,200 verdicts the steps end at rows 1,500, 3,000 and 3,200. With none, the
            // loop is skipped and the analysis finishes in this step.
            const int end = std::min(m_row + ROWS_PER_STEP, static_cast<int>(m_verdicts.size()));
            for (; m_row < end; ++m_row)
                show_row(table, m_row, m_verdicts[m_row]);
            if (m_row < m_verdicts.size())
                return false;
            table->setUpdatesEnabled(true);
            m_tab.refresh_reports();
            return true;
        }
        }
        return true;
    }

    // After a failure: the table paints again, with what it holds.
    void abandon() { m_tab.m_table->setUpdatesEnabled(true); }

private:
    enum class Phase { Inputs, Rating, Rows };

    // Colours the whole row by score: 75 and above is red, 45 up to just under 75 is yellow, and
    // lower scores keep the default colour.
    static void show_row(QTableWidget *table, int row, const FraudVerdict &verdict)
    {
        const QString cells[] = {verdict.type, verdict.value, QString::number(verdict.score),
                                 verdict.level, verdict.reasons};
        for (int column = 0; column < 5; ++column) {
            QTableWidgetItem *item = widgets::read_only_item(cells[column]);
            if (verdict.score >= 75)
                item->setForeground(QColor(Qt::red));
            else if (verdict.score >= 45)
                item->setForeground(QColor(Qt::yellow));
            // The table takes ownership of the item.
            table->setItem(row, column, item);
        }
    }

    FraudTab &m_tab;
    Phase m_phase = Phase::Inputs;
    Inputs m_inputs;
    // Index of the list being rated: 0 for e-mails, 1 for phones, 2 for domains; 3 means that
    // rating is over.
    int m_list = 0;
    // Position inside the current list, reset to 0 when m_list advances.
    qsizetype m_next = 0;
    QList<FraudVerdict> m_verdicts;
    int m_row = 0;
};

// Does not return to the event loop between steps, so the window waits until the analysis is
// complete. A failure while gathering or rating leaves the previous rows in place, since the table
// is first touched after the last rating.
void FraudTab::refresh_analysis()
{
    Analysis analysis(*this);
    try {
        while (!analysis.step()) { }
    } catch (const std::exception &error) {
        analysis.abandon();
        widgets::message_box(this, QMessageBox::Warning, QStringLiteral("Analyse fraude"),
                             error_text(error));
    }
}

std::function<SliceScheduler::Step()> FraudTab::analysis_step()
{
    // Shared because std::function copies its callable: every copy must advance the same analysis.
    // The closure also holds this, so it must not be called after the tab is destroyed.
    auto analysis = std::make_shared<Analysis>(*this);
    return [this, analysis] {
        try {
            return analysis->step() ? SliceScheduler::Step::Done : SliceScheduler::Step::Again;
        } catch (const std::exception &error) {
            analysis->abandon();
            widgets::message_box(this, QMessageBox::Warning, QStringLiteral("Analyse fraude"),
                                 error_text(error));
            // A failure also ends the step; Again would resume an analysis that has been
            // abandoned.
            return SliceScheduler::Step::Done;
        }
    };
}

void FraudTab::add_reports_from_input()
{
    // The buttons are locked during a sliced import, but this method is public, so a direct call
    // has to be turned away as well.
    if (findChild<QObject *>(SlicedFraudImport::NAME, Qt::FindDirectChildrenOnly))
        return;
    // After the import: the sound, the count, then the analysis with the new reports.
    const auto finish = [this](int count) {
        m_context.audio().success();
        widgets::message_box(
            this, QMessageBox::Information, QStringLiteral("Signalements ajoutés"),
            QStringLiteral("%1 signalement(s) ajouté(s) à la base locale.").arg(count));
        refresh_analysis();
        // refresh_analysis() reaches the report box in its last step only; this call shows the new
        // reports even when the analysis failed.
        refresh_reports();
    };
    const auto fail = [this](const std::exception &error) {
        widgets::message_box(this, QMessageBox::Warning, QStringLiteral("Import signalements"),
                             error_text(error));
    };
    try {
        QStringList lines = pasted_lines();
        // Up to 5,000 lines, an empty list included, are imported within this call; 5,001 go to
        // the sliced import as 5,000 and 1.
        if (lines.size() <= FRAUD_IMPORT_SLICE) {
            finish(m_detector.import_lines(lines, FRAUD_IMPORT_TYPE, FRAUD_IMPORT_SOURCE));
            return;
        }
        // The callbacks are copied into the importer and outlive this call, which works because
        // they capture nothing but this.
        new SlicedFraudImport(this, m_context, m_detector, m_input, std::move(lines), finish, fail);
    } catch (const std::exception &error) {
        fail(error);
    }
}

void FraudTab::refresh_reports()
{
    QStringList lines;
    for (const FraudReport &report : m_detector.list_reports()) {
        // arg() with several strings fills the placeholders in one pass, so a "%1" inside a stored
        // value is shown as it is.
        lines << QStringLiteral("%1 — %2 — %3 — %4 — %5")
                     .arg(shown_timestamp(report.created_at), report.entity_type,
                          report.entity_value, report.risk_level, report.source);
        if (!report.notes.isEmpty())
            lines << QStringLiteral("  ") + report.notes;
    }
    // Set as plain text, so markup in a stored value or note is displayed and not interpreted.
    m_reports_box->setPlainText(lines.isEmpty()
                                    ? QStringLiteral("Aucun signalement local pour l'instant.")
                                    : lines.join(QLatin1Char('\n')));
}
