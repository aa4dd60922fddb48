/*
 * Builds the fraud, removal letter, Bloctel and tracking pages and runs the work behind the first
 * three. Fraud analysis merges the collected contacts, the domains of the results and the pasted
 * lines, rates them and fills the table. It does so through one stepwise object, which a button
 * drives to its end in one call and the end of a scan drives one turn at a time. Pasted reports
 * are imported directly when few and in slices from the event loop when many, and both routes end
 * in the same finish or fail handler. The letters are rebuilt from the current fields at each
 * request.
 */
#include "ui/main_window.h"

#include "config.h"
#include "database/json_string_list.h"
#include "fraud/pasted_fraud_lines.h"
#include "text/code_point_order.h"
#include "ui/foreground_delegate.h"
#include "ui/identity_notice.h"
#include "ui/scan_session.h"
#include "ui/tracking_tab.h"
#include "ui/widget_factory.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

namespace {

QString error_text(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// Pasted lists longer than this are imported one slice per event-loop turn.
constexpr qsizetype FRAUD_IMPORT_SLICE = 5'000;
// Shared by the direct and the sliced import, so a report is stored alike whichever route its list
// takes.
const QString FRAUD_IMPORT_TYPE = QStringLiteral("auto");
const QString FRAUD_IMPORT_SOURCE = QStringLiteral("utilisateur");

// Imports a long pasted list one slice at a time from the event loop, so that the window
// keeps painting and answering; each slice is one import, so the reports of the slices
// already done stay stored when one fails, and the count is the sum of the slices' counts.
// While it runs, the pasted list and the fraud buttons are locked. Owned by the window.
class SlicedFraudImport : public QObject
{
public:
    // The name by which add_fraud_reports_from_input() finds a running import and declines to
    // start a second one.
    static inline const QString NAME = QStringLiteral("sliced_fraud_import");
    using Finish = std::function<void(int count)>;
    using Fail = std::function<void(const std::exception &error)>;

    // Starts by itself and needs no further call. `detector` and `input` are not owned and must
    // outlive the import; the window, as parent, deletes it if it is still running at the end.
    SlicedFraudImport(QMainWindow *window, FraudDetector &detector, QTextEdit *input,
                      QStringList lines, Finish finish, Fail fail)
        : QObject(window),
          m_window(window),
          m_detector(detector),
          m_input(input),
          m_lines(std::move(lines)),
          m_finish(std::move(finish)),
          m_fail(std::move(fail))
    {
        setObjectName(NAME);
        set_locked(true);
        connect(&m_timer, &QTimer::timeout, this, &SlicedFraudImport::import_next_slice);
        // A zero interval fires once per pass of the event loop, which leaves room for painting
        // and input between slices.
        m_timer.start(0);
    }

private:
    // A list of 12,000 lines takes three turns: m_next goes to 5,000, then 10,000, then 12,000,
    // and the third turn falls through to the finish.
    void import_next_slice()
    {
        try {
            // mid() stops at the end of the list, so the last slice may be shorter. m_next
            // advances by the lines actually taken, and only after their import succeeded.
            const QStringList slice = m_lines.mid(m_next, FRAUD_IMPORT_SLICE);
            m_count += m_detector.import_lines(slice, FRAUD_IMPORT_TYPE, FRAUD_IMPORT_SOURCE);
            m_next += slice.size();
            if (m_next < m_lines.size()) {
                m_window->statusBar()->showMessage(
                    QStringLiteral("Import des signalements : %1 / %2 lignes…")
                        .arg(m_next)
                        .arg(m_lines.size()));
                // The timer repeats, so returning is enough to get the next slice.
                return;
            }
            // Must come before the callback: `finish` opens a modal dialog, whose own event loop
            // would otherwise let the timer fire again and restart the import. If the callback
            // throws, the handler below reports that too.
            end();
            m_finish(m_count);
        } catch (const std::exception &error) {
            end();
            m_fail(error);
        }
        // Deferred because the object is still inside a slot called by its own timer. Until it is
        // deleted it can be found by name, so a new import is still declined while the closing
        // dialog is open.
        deleteLater();
    }

    void end()
    {
        m_timer.stop();
        set_locked(false);
        m_window->statusBar()->clearMessage();
    }

    void set_locked(bool locked)
    {
        // Read-only rather than disabled, so the text can still be scrolled and selected. The
        // buttons are found through the parent of the input, which therefore has to be laid out on
        // the page before an import starts; the analysis button is locked with the others.
        m_input->setReadOnly(locked);
        for (QPushButton *button : m_input->parentWidget()->findChildren<QPushButton *>())
            button->setEnabled(!locked);
    }

    QMainWindow *m_window;
    FraudDetector &m_detector;
    QTextEdit *m_input;
    QStringList m_lines;
    Finish m_finish;
    Fail m_fail;
    QTimer m_timer;
    // Lines imported so far, which is also the index where the next slice begins.
    qsizetype m_next = 0;
    int m_count = 0;
};

} // namespace

QWidget *MainWindow::fraud_tab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *title
        = new QLabel(QStringLiteral("Détection fraude — numéros, emails, domaines signalés"));
    title->setObjectName(QStringLiteral("SectionTitle"));
    m_fraud_input = new QTextEdit;
    m_fraud_input->setPlaceholderText(QStringLiteral(
        "Colle ici un numéro, un email, un domaine ou une liste à signaler / analyser..."));
    m_fraud_input->setMinimumHeight(110);

    auto *buttons = new QHBoxLayout;
    auto *analyse = new QPushButton(QStringLiteral("🔎 Analyser les éléments collectés"));
    connect(analyse, &QPushButton::clicked, this, &MainWindow::refresh_fraud_analysis);
    auto *report = new QPushButton(QStringLiteral("🚩 Signaler la liste collée"));
    connect(report, &QPushButton::clicked, this, &MainWindow::add_fraud_reports_from_input);
    auto *import_button = new QPushButton(QStringLiteral("📥 Importer signalements"));
    // Both buttons run the same slot: reporting and importing are one operation on the pasted
    // text.
    connect(import_button, &QPushButton::clicked, this, &MainWindow::add_fraud_reports_from_input);
    buttons->addWidget(analyse);
    buttons->addWidget(report);
    buttons->addWidget(import_button);
    buttons->addStretch();

    // The number and order of the columns must match the cells that FraudAnalysis::show_row()
    // writes.
    m_fraud_table = new QTableWidget(0, 5);
    m_fraud_table->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Valeur"),
                                              QStringLiteral("Score"), QStringLiteral("Niveau"),
                                              QStringLiteral("Raisons")});
    m_fraud_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_fraud_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    m_fraud_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_fraud_table->setItemDelegate(new ForegroundDelegate(m_fraud_table));

    m_fraud_reports_box = new QTextEdit;
    m_fraud_reports_box->setReadOnly(true);
    m_fraud_reports_box->setMinimumHeight(160);

    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Analyse locale prudente : le logiciel signale un "
                                                "risque, il n'accuse pas juridiquement.")));
    layout->addWidget(m_fraud_input);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("Résultats analyse fraude :")));
    layout->addWidget(m_fraud_table, 1);
    layout->addWidget(new QLabel(QStringLiteral("Base locale des signalements :")));
    layout->addWidget(m_fraud_reports_box);
    return page;
}

QWidget *MainWindow::rgpd_tab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_rgpd_url = widgets::long_line_edit();
    m_rgpd_email = widgets::long_line_edit();
    // Filled from the identity when the page is built. The letter then reads this field, so a name
    // typed here is the one used.
    m_rgpd_name = widgets::long_line_edit(m_identity.identity().first_name);
    m_rgpd_data = new QTextEdit;
    m_rgpd_data->setMinimumHeight(120);
    auto *generate = new QPushButton(QStringLiteral("📝 Générer demande RGPD"));
    connect(generate, &QPushButton::clicked, this, &MainWindow::gen_rgpd);
    auto *save = new QPushButton(QStringLiteral("💾 Enregistrer dans le suivi"));
    connect(save, &QPushButton::clicked, this, &MainWindow::save_rgpd_request);
    m_rgpd_out = widgets::output_box();

    layout->addWidget(identity_notice());
    layout->addWidget(new QLabel(QStringLiteral("URL concernée")));
    layout->addWidget(m_rgpd_url);
    layout->addWidget(new QLabel(QStringLiteral("Email du destinataire")));
    layout->addWidget(m_rgpd_email);
    layout->addWidget(new QLabel(QStringLiteral("Prénom")));
    layout->addWidget(m_rgpd_name);
    layout->addWidget(new QLabel(QStringLiteral("Données")));
    layout->addWidget(m_rgpd_data);
    layout->addWidget(generate);
    layout->addWidget(save);
    layout->addWidget(m_rgpd_out);
    return page;
}

QWidget *MainWindow::bloctel_tab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_b_phone = new QLineEdit;
    m_b_caller = new QLineEdit;
    m_b_company = new QLineEdit;
    // Free text: the date goes into the report as typed, without parsing.
    m_b_date = new QLineEdit;
    m_b_notes = new QTextEdit;
    m_b_notes->setMinimumHeight(80);

    auto *buttons = new QHBoxLayout;
    auto *generate = new QPushButton(QStringLiteral("📝 Générer rapport Bloctel"));
    connect(generate, &QPushButton::clicked, this, &MainWindow::gen_bloctel);
    auto *home = new QPushButton(QStringLiteral("🌐 Ouvrir Bloctel"));
    connect(home, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(BLOCTEL_HOME_URL)); });
    auto *signal = new QPushButton(QStringLiteral("🚨 Signalement"));
    connect(signal, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(BLOCTEL_SIGNAL_URL)); });
    buttons->addWidget(generate);
    buttons->addWidget(home);
    buttons->addWidget(signal);
    buttons->addStretch();
    m_b_out = widgets::output_box();

    layout->addWidget(identity_notice());
    layout->addWidget(new QLabel(QStringLiteral("Numéro concerné")));
    layout->addWidget(m_b_phone);
    layout->addWidget(new QLabel(QStringLiteral("Numéro appelant")));
    layout->addWidget(m_b_caller);
    layout->addWidget(new QLabel(QStringLiteral("Société si connue")));
    layout->addWidget(m_b_company);
    layout->addWidget(new QLabel(QStringLiteral("Date/heure appel")));
    layout->addWidget(m_b_date);
    layout->addWidget(new QLabel(QStringLiteral("Notes")));
    layout->addWidget(m_b_notes);
    layout->addLayout(buttons);
    layout->addWidget(m_b_out);
    return page;
}

QWidget *MainWindow::track_tab()
{
    // The clock is wrapped in a lambda that reads m_today at each call, so a clock replaced later
    // is used without rebuilding the tab.
    m_tracking = new TrackingTab(
        m_db, m_identity, m_exporter, [this] { return m_today(); },
        [this](const QString &message) { show_status(message); });
    return m_tracking;
}

QStringList MainWindow::domains_from_current_results() const
{
    QSet<QString> domains;
    try {
        for (const SearchResult &result : m_current_results) {
            // A result without a URL contributes nothing, and neither does one whose URL yields no
            // domain.
            const QString domain
                = result.url.isEmpty() ? QString() : m_core_graph.domain_from_url(result.url);
            if (!domain.isEmpty())
                domains.insert(domain);
        }
    } catch (...) {
        // Keep the domains gathered so far.
    }
    // The set removes duplicates but has no dependable order; sorting makes the list the same from
    // one call to the next.
    QStringList list(domains.cbegin(), domains.cend());
    std::sort(list.begin(), list.end(), code_point_less);
    return list;
}

QStringList MainWindow::pasted_fraud_lines() const
{
    // Counted on the document, before the text is copied out of it.
    PastedFraudLines::check_character_count(m_fraud_input->document()->characterCount() - 1);
    return PastedFraudLines::lines(m_fraud_input->toPlainText());
}

// Pasted values take part in the analysis even when they were never reported.
MainWindow::FraudInputs MainWindow::fraud_inputs() const
{
    const CollectedContacts &lists = collected();
    FraudInputs inputs {lists.emails, lists.phones, domains_from_current_results()};
    const PastedFraudLines::Routed pasted = PastedFraudLines::route(pasted_fraud_lines());
    inputs.emails += pasted.emails;
    inputs.phones += pasted.phones;
    inputs.domains += pasted.domains;
    for (QStringList *list : {&inputs.emails, &inputs.phones, &inputs.domains}) {
        // A value both collected and pasted is rated once. Sorting has to follow the appends,
        // since the pasted values were added after lists that had their own order.
        list->removeDuplicates();
        std::sort(list->begin(), list->end(), code_point_less);
    }
    return inputs;
}

// The fraud analysis in steps of a bounded size: the inputs, the verdicts a slice of values
// at a time, then the table a slice of rows at a time. Verdicts are rated in the analysis'
// own order (e-mails, phones, domains, each distinct in code-point order), then ordered by
// score with equal scores kept in that order, as one analysis of every value would give.
class MainWindow::FraudAnalysis
{
public:
    // Holds the window by reference, so the window must outlive the analysis. One object serves
    // one analysis; a fresh run needs a new object.
    explicit FraudAnalysis(MainWindow &window) : m_window(window) { }

    // True once the table and the report box show the whole analysis.
    bool step()
    {
        constexpr qsizetype VALUES_PER_STEP = 1500;
        constexpr int ROWS_PER_STEP = 1500;
        // With 2,000 e-mails, 100 phones and no domain, the analysis takes seven calls: one for
        // the inputs, four for the ratings (1,500, 500, 100 and 0 values) and two for the rows
        // (1,500 and 600).
        switch (m_phase) {
        case Phase::Inputs:
            m_inputs = m_window.fraud_inputs();
            m_phase = Phase::Rating;
            return false;
        case Phase::Rating: {
            const QStringList *lists[] = {&m_inputs.emails, &m_inputs.phones, &m_inputs.domains};
            const QStringList slice = lists[m_list]->mid(m_next, VALUES_PER_STEP);
            QStringList parts[3];
            // Only the list being rated is passed with values; the other two stay empty, so
            // verdicts are appended in list order.
            parts[m_list] = slice;
            m_verdicts.append(m_window.m_fraud_detector.analyze_all(parts[0], parts[1], parts[2]));
            m_next += slice.size();
            // An empty list satisfies this at once, so it costs one step and cannot stall the
            // phase.
            if (m_next >= lists[m_list]->size()) {
                m_next = 0;
                ++m_list;
            }
            if (m_list == 3) {
                // Waits until every list is rated, because a later slice may hold a higher score.
                // Scores 20, 80, 80 become 80, 80, 20, with the two equal ones in their rating
                // order.
                std::stable_sort(
                    m_verdicts.begin(), m_verdicts.end(),
                    [](const FraudVerdict &a, const FraudVerdict &b) { return a.score > b.score; });
                QTableWidget *table = m_window.m_fraud_table;
                // Painting stays off across the turns until the last row is set, so a half-filled
                // table is not shown. Each way out must turn it on again: the end of the Rows
                // phase or abandon().
                table->setUpdatesEnabled(false);
                // Going through zero rows removes the items of the previous analysis before the
                // new rows are made.
                table->setRowCount(0);
                table->setRowCount(static_cast<int>(m_verdicts.size()));
                m_phase = Phase::Rows;
            }
            return false;
        }
        case Phase::Rows: {
            QTableWidget *table = m_window.m_fraud_table;
            // Without verdicts the end is 0, the loop does nothing and the phase completes in its
            // first turn.
            const int end = std::min(m_row + ROWS_PER_STEP, static_cast<int>(m_verdicts.size()));
            for (; m_row < end; ++m_row)
                show_row(table, m_row, m_verdicts[m_row]);
            if (m_row < m_verdicts.size())
                return false;
            table->setUpdatesEnabled(true);
            // The report box is refreshed last, so a failure while listing the reports leaves the
            // table already complete.
            m_window.refresh_fraud_reports();
            return true;
        }
        }
        return true;
    }

    // After a failure: the table paints again, with what it holds.
    void abandon() { m_window.m_fraud_table->setUpdatesEnabled(true); }

private:
    enum class Phase { Inputs, Rating, Rows };

    static void show_row(QTableWidget *table, int row, const FraudVerdict &verdict)
    {
        const QString cells[] = {verdict.type, verdict.value, QString::number(verdict.score),
                                 verdict.level, verdict.reasons};
        for (int column = 0; column < 5; ++column) {
            QTableWidgetItem *item = widgets::read_only_item(cells[column]);
            // Both bounds are inclusive: 75 is red, 74 and 45 are yellow, and 44 keeps the default
            // colour.
            if (verdict.score >= 75)
                item->setForeground(QColor(Qt::red));
            else if (verdict.score >= 45)
                item->setForeground(QColor(Qt::yellow));
            table->setItem(row, column, item);
        }
    }

    MainWindow &m_window;
    Phase m_phase = Phase::Inputs;
    FraudInputs m_inputs;
    // The list being rated: 0 for e-mails, 1 for phones, 2 for domains; 3 ends the rating.
    int m_list = 0;
    // Offset of the next slice within the current list, back to 0 whenever the list changes.
    qsizetype m_next = 0;
    // In rating order until the last list is done, then sorted once; its indexes are the table's
    // rows from then on.
    QList<FraudVerdict> m_verdicts;
    int m_row = 0;
};

// Runs all the steps in one call, so the GUI thread is held until the table is full.
void MainWindow::refresh_fraud_analysis()
{
    FraudAnalysis analysis(*this);
    try {
        while (!analysis.step()) { }
    } catch (const std::exception &error) {
        analysis.abandon();
        QMessageBox::warning(this, QStringLiteral("Analyse fraude"), error_text(error));
    }
}

std::function<SliceScheduler::Step()> MainWindow::fraud_analysis_step()
{
    // Shared so that the progress survives between turns and copies of the returned function
    // advance the same analysis.
    auto analysis = std::make_shared<FraudAnalysis>(*this);
    return [this, analysis] {
        try {
            return analysis->step() ? SliceScheduler::Step::Done : SliceScheduler::Step::Again;
        } catch (const std::exception &error) {
            analysis->abandon();
            QMessageBox::warning(this, QStringLiteral("Analyse fraude"), error_text(error));
            // A failure is reported and answered with Done, so the broken analysis is not resumed
            // on another turn.
            return SliceScheduler::Step::Done;
        }
    };
}

void MainWindow::add_fraud_reports_from_input()
{
    // The running import is a direct child of the window, so the search need not descend into the
    // pages.
    if (findChild<QObject *>(SlicedFraudImport::NAME, Qt::FindDirectChildrenOnly))
        return;
    // After the import: the sound, the count, then the analysis with the new reports.
    const auto finish = [this](int count) {
        m_audio->success();
        QMessageBox::information(
            this, QStringLiteral("Signalements ajoutés"),
            QStringLiteral("%1 signalement(s) ajouté(s) à la base locale.").arg(count));
        refresh_fraud_analysis();
        // The analysis refreshes the reports only when it completes; this call shows the new ones
        // even after it failed.
        refresh_fraud_reports();
    };
    const auto fail = [this](const std::exception &error) {
        QMessageBox::warning(this, QStringLiteral("Import signalements"), error_text(error));
    };
    try {
        QStringList lines = pasted_fraud_lines();
        // A list of 5,000 lines is imported at once, while one of 5,001 is sliced and takes two
        // turns.
        if (lines.size() <= FRAUD_IMPORT_SLICE) {
            finish(m_fraud_detector.import_lines(lines, FRAUD_IMPORT_TYPE, FRAUD_IMPORT_SOURCE));
            return;
        }
        // No pointer is kept: the import belongs to the window and deletes itself when done. The
        // handlers are copied into it because they run after this method has returned.
        new SlicedFraudImport(this, m_fraud_detector, m_fraud_input, std::move(lines), finish,
                              fail);
    } catch (const std::exception &error) {
        fail(error);
    }
}

void MainWindow::refresh_fraud_reports()
{
    QStringList lines;
    for (const FraudReport &report : m_fraud_detector.list_reports()) {
        // The five values are substituted in a single pass, so a stored value that contains "%1"
        // is shown as it is.
        lines << QStringLiteral("%1 — %2 — %3 — %4 — %5")
                     .arg(report.created_at, report.entity_type, report.entity_value,
                          report.risk_level, report.source);
        // Notes go on an indented line of their own under the report, and empty notes add no line.
        if (!report.notes.isEmpty())
            lines << QStringLiteral("  ") + report.notes;
    }
    m_fraud_reports_box->setPlainText(
        lines.isEmpty() ? QStringLiteral("Aucun signalement local pour l'instant.")
                        : lines.join(QLatin1Char('\n')));
}

QString MainWindow::rgpd_letter() const
{
    // An empty field leaves a visible placeholder in the letter, for the user to replace.
    const QString url
        = m_rgpd_url->text().isEmpty() ? QStringLiteral("[URL concernée]") : m_rgpd_url->text();
    return m_req.build(url, QString(), m_rgpd_data->toPlainText(), m_rgpd_name->text(),
                       m_last_query, m_today());
}

void MainWindow::gen_rgpd()
{
    m_rgpd_out->setPlainText(rgpd_letter());
}

void MainWindow::gen_bloctel()
{
    // Without a number in the field, the report falls back on the last search term.
    const QString phone = m_b_phone->text().isEmpty() ? m_last_query : m_b_phone->text();
    m_b_out->setPlainText(m_bloctel.build(
        phone, url_text(), m_b_caller->text(), m_b_company->text(), m_b_date->text(),
        m_b_notes->toPlainText(), m_today(), m_identity.identity()));
}
