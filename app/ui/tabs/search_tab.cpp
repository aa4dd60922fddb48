/*
 * Runs a search of the field's text, lists its results in a table and signals when their scan can
 * start. run_search() lets one search in at a time and calls run_search_steps(), which fills the
 * table and gives the rows to the launch to store; the store's callback arrives in
 * search_stored(), which emits either results_ready() or search_not_stored(). The scan-running
 * flag goes up at the start and, once the search is stored, stays up until set_scan_running(false)
 * is called from outside. A double-click looks a result up by row index in the context's
 * current_results, so table and list must keep the same order.
 */
#include "ui/tabs/search_tab.h"

#include "config.h"
#include "ui/widgets/foreground_delegate.h"
#include "ui/widgets/line_edit_limit.h"
#include "ui/widgets/widget_factory.h"
#include "ui/window/window_context.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

SearchTab::SearchTab(WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context), m_launch(context)
{
    auto *layout = new QVBoxLayout(this);

    auto *row = new QHBoxLayout;
    m_query = new QLineEdit;
    m_query->setObjectName(QStringLiteral("query"));
    m_query->setPlaceholderText(QStringLiteral("Numéro, email, pseudo, nom, ancien site..."));
    connect(m_query, &QLineEdit::returnPressed, this, &SearchTab::run_search);
    new LineEditLimit(m_query, QUERY_MAX_LENGTH, [this] {
        m_context.show_message(
            QStringLiteral("⚠ Texte refusé : le champ de recherche accepte au plus %1 caractères.")
                .arg(QUERY_MAX_LENGTH));
    });
    m_search = new QPushButton(QStringLiteral("🔎 Rechercher"));
    m_search->setObjectName(QStringLiteral("search_button"));
    m_search->setToolTip(QStringLiteral("Cherche le terme sur les moteurs publics puis scanne les "
                                        "sites trouvés à la recherche de vos coordonnées."));
    connect(m_search, &QPushButton::clicked, this, &SearchTab::run_search);
    m_sound = new QCheckBox(QStringLiteral("Sound ON"));
    m_sound->setObjectName(QStringLiteral("sound"));
    // Checked before the signal is connected, so building the tab emits no sound_toggled().
    m_sound->setChecked(true);
    connect(m_sound, &QCheckBox::stateChanged, this,
            [this](int state) { Q_EMIT sound_toggled(state != Qt::Unchecked); });
    row->addWidget(m_query, 1);
    row->addWidget(m_search);
    row->addWidget(m_sound);

    // Until the first search: what to type, and where the letters' signature comes from.
    auto *first_steps = new QLabel(
        QStringLiteral("Saisissez votre numéro, votre e-mail, un pseudo ou votre nom, puis "
                       "« 🔎 Rechercher ». Renseignez « 👤 Mon identité » pour signer vos "
                       "courriers."));
    first_steps->setObjectName(QStringLiteral("first_steps"));
    first_steps->setTextFormat(Qt::PlainText);
    first_steps->setWordWrap(true);
    // search_started is emitted after the launch accepts the text, so a refused query leaves these
    // lines on screen. Nothing here shows them again.
    connect(this, &SearchTab::search_started, first_steps, &QWidget::hide);

    // The six columns are in the order of the values array in add_row(); a column added or moved
    // here must change there too.
    m_table = new QTableWidget(0, 6);
    m_table->setObjectName(QStringLiteral("table"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Score"), QStringLiteral("Type"),
                                        QStringLiteral("Titre"), QStringLiteral("URL cliquable"),
                                        QStringLiteral("Flags"), QStringLiteral("Extrait")});
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    header->setSectionResizeMode(4, QHeaderView::Stretch);
    m_table->setAlternatingRowColors(false);
    m_table->setWordWrap(true);
    m_table->verticalHeader()->setDefaultSectionSize(42);
    m_table->setItemDelegate(new ForegroundDelegate(m_table));
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row_index, int) {
        // The list is read at the time of the click, not when the rows were added. It may be
        // shorter than the table, hence the bounds test: such a row opens nothing.
        const QList<SearchResult> &results = m_context.search().current_results;
        if (row_index >= 0 && row_index < results.size())
            QDesktopServices::openUrl(QUrl(results.at(row_index).url));
    });

    layout->addLayout(row);
    layout->addWidget(first_steps);
    layout->addWidget(m_table);
}

// Appends at the end, so the row count before the insertion is the new row's index. Callers empty
// the table first to keep the indexes in step with the results.
void SearchTab::add_row(const SearchResult &result)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    const QString values[] = {QString::number(result.score),
                              result.source_type,
                              result.title,
                              result.url,
                              result.flags,
                              result.snippet};
    // The bound must equal both the length of values and the table's column count. Column 3 is the
    // URL, set apart in cyan because a double-click opens it.
    for (int column = 0; column < 6; ++column) {
        QTableWidgetItem *item = widgets::read_only_item(values[column]);
        item->setForeground(column == 3 ? QColor(Qt::cyan) : QColor(Qt::white));
        item->setBackground(QColor(Qt::darkBlue));
        m_table->setItem(row, column, item);
    }
}

void SearchTab::set_scan_running(bool running)
{
    // A repeated call must do nothing: a second true would save the "scan under way" tooltip as
    // the idle one, and the button would show it for good.
    if (running == m_scan_running)
        return;
    m_scan_running = running;
    if (running) {
        m_idle_tooltip = m_search->toolTip();
        m_search->setToolTip(
            QStringLiteral("Un scan est en cours : arrêtez-le avec « ⏹ Arrêter "
                           "le scan » ou attendez sa fin."));
    } else {
        m_search->setToolTip(m_idle_tooltip);
    }
    m_search->setEnabled(!running);
}

void SearchTab::run_search()
{
    // The search processes pending events so that the console paints; a press already
    // queued behind this one must not start a second search inside it. A search while a
    // scan runs would replace the results that scan's end reads.
    if (m_running || m_scan_running || m_context.scan_busy())
        return;
    m_running = true;
    // Lowers the flag on every way out, an exception included. The store may still be pending by
    // then; from there on m_scan_running keeps new searches out.
    const auto done = qScopeGuard([this] { m_running = false; });
    set_scan_running(true);
    // Stays false when the steps return false and also when an exception cuts them short, since
    // the assignment is then never reached. Either way the button is released below.
    bool handed_over = false;
    m_context.guarded(QStringLiteral("Recherche interrompue, enregistrement impossible"),
                      [&] { handed_over = run_search_steps(); });
    if (!handed_over)
        set_scan_running(false);
}

// Returns false only when the launch refuses the text, before anything on screen has changed.
// After that the order matters: listeners are told and painted, the rows are shown, and only then
// does the store begin.
bool SearchTab::run_search_steps()
{
    const QString q = m_query->text().trimmed();
    if (!m_launch.begin(q))
        return false;
    // Emitted ahead of processEvents() so that what the listeners show is painted before the rows
    // are fetched.
    Q_EMIT search_started(q);
    QCoreApplication::processEvents();
    m_context.audio().scan();

    Q_EMIT query_read(q, m_classifier.detect(q));

    const QList<SearchResult> results = m_launch.rows();
    m_table->setRowCount(0);
    int i = 0;
    for (const SearchResult &result : results) {
        add_row(result);
        // Lets the window repaint after rows 10, 20, 30 and so on: 25 results give two pauses. A
        // press delivered here finds m_running set and is dropped.
        if (++i % 10 == 0)
            QCoreApplication::processEvents();
    }
    m_context.show_message(QStringLiteral("Recherche générée, scan contacts en cours..."));
    // Raised before store() is called, so that a callback run from within the call would still
    // leave the flag down.
    m_storing = true;
    m_launch.store(this, [this](bool stored) { search_stored(stored); });
    return true;
}

void SearchTab::search_stored(bool stored)
{
    // Lowered for both outcomes. On success m_scan_running is left up on purpose, because the scan
    // that follows results_ready() still needs the results in place.
    m_storing = false;
    // Results and table are emptied together, so no row is left without its result, and the button
    // is usable again before the listeners hear of the failure.
    if (!stored) {
        // The writer reports why; a search that is not stored is not scanned.
        m_context.search().current_results.clear();
        m_table->setRowCount(0);
        set_scan_running(false);
        Q_EMIT search_not_stored();
        return;
    }
    m_context.log(QStringLiteral("Début du scan contacts approfondi — sources élargies, "
                                 "progression affichée toutes les 5 secondes maximum."));
    Q_EMIT results_ready();
}

// Replaces the whole search state, not just the rows: the pages found and the stored search's id
// belong to the former results and would be wrong for these. No signal is emitted and the button
// is left as it is, so no scan follows.
void SearchTab::show_results(const QString &term, const QList<SearchResult> &results)
{
    SearchState &state = m_context.search();
    state.last_query = term;
    state.current_results = results;
    state.found_pages.clear();
    state.search_id.reset();
    m_table->setRowCount(0);
    for (const SearchResult &result : results)
        add_row(result);
}
