/*
 * Shows the stored pages for the current term and runs the actions on them: open, prepare a
 * request, verify, write a dossier, export an archive. refresh() fills m_rows and the table in the
 * same order, so a table row number is also an index into m_rows, and the selection methods rely
 * on it; sorting the table alone would break that. Opening and preparing work on one row through
 * current_row(), the others on chosen_urls(), which falls back to the full list. Both file exports
 * end in show_pieces(), which remembers their paths per term.
 */
#include "ui/tabs/evidence_tab.h"

#include "exposure/evidence_status.h"
#include "exposure/evidence_store.h"
#include "exposure/evidence_texts.h"
#include "reports/evidence_export.h"
#include "theme/theme_manager.h"
#include "ui/widgets/foreground_delegate.h"
#include "ui/widgets/widget_factory.h"
#include "ui/window/window_context.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The values are the table's column numbers, PAGE 0 to STATE 5, which makes COLUMN_COUNT 6. The
// headings in the constructor and the values appended in refresh() follow the same order, so a new
// column has to be added in all three places and in the table's own size.
enum Column { PAGE, SITE, FOUND, SNIPPET, SEEN, STATE, COLUMN_COUNT };

// The colour and the explanation of a page's state; a state without one is drawn as text.
struct StateLook
{
    QString colour;
    QString tooltip;
};

// Compares with the known states one by one. An unknown status gives an empty look, which
// refresh() takes as a sign to leave the cell's colour and tooltip alone.
StateLook look_of(const QString &status)
{
    if (status == EvidenceStatus::PRESENT)
        return {ThemeManager::WARNING_COLOR,
                QStringLiteral("La page montrait votre identifiant à sa dernière lecture.")};
    if (status == EvidenceStatus::REAPPEARED)
        return {QStringLiteral("#ff6b6b"),
                QStringLiteral("La page montre de nouveau votre identifiant, qu'elle ne montrait "
                               "plus à une lecture précédente.")};
    if (status == EvidenceStatus::ABSENT)
        return {QStringLiteral("#45e07f"),
                QStringLiteral("La page relue ne montre plus votre identifiant.")};
    if (status == EvidenceStatus::UNREACHABLE)
        return {QStringLiteral("#b9c3d6"),
                QStringLiteral("La page n'a pas pu être relue : elle peut encore montrer votre "
                               "identifiant.")};
    return {};
}

// The state, then the timestamp of the latest record, or why it has none.
QString state_text(const EvidenceRow &row)
{
    const ArchivedRecord &record = row.last_record;
    // A valid stamp wins over a refusal text. It is converted to UTC before formatting, since the
    // text says UTC: 14:05 at two hours ahead is shown as 12:05. The single quotes inside the
    // format mark literal text, so its letters are not read as date fields.
    if (record.stamp.isValid())
        return row.status
            + record.stamp.toUTC().toString(
                QStringLiteral("' — horodaté le 'dd/MM/yyyy' à 'HH:mm' UTC'"));
    if (!record.stamp_refusal.isEmpty())
        return row.status
            + QStringLiteral(" — ⚠ Horodatage refusé : %1.").arg(record.stamp_refusal);
    return row.status;
}

} // namespace

EvidenceTab::EvidenceTab(WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        widgets::section_title(QStringLiteral("Pages où votre identifiant apparaît")));

    m_table = new QTableWidget(0, 6);
    m_table->setObjectName(QStringLiteral("evidence_table"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Page"), QStringLiteral("Site"),
                                        QStringLiteral("Trouvé"), QStringLiteral("Extrait"),
                                        QStringLiteral("Vu le"), QStringLiteral("État")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    // Parented to the table because setItemDelegate() does not take ownership.
    auto *delegate = new ForegroundDelegate(m_table);
    delegate->elide_in_the_middle({PAGE});
    m_table->setItemDelegate(delegate);
    // Every column but the snippet is shown whole, the page up to a share of the table (then
    // elided in the middle); the snippet takes what is left, elided.
    for (int column = 0; column < COLUMN_COUNT; ++column)
        m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // Overrides the mode set in the loop: under ResizeToContents the header would size the column
    // itself and the width set by fit_page_column() would not hold.
    m_table->horizontalHeader()->setSectionResizeMode(PAGE, QHeaderView::Interactive);
    m_table->horizontalHeader()->setSectionResizeMode(SNIPPET, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);
    // The viewport is watched rather than the table because fit_page_column() measures the
    // viewport, whose width also changes when a scroll bar appears.
    m_table->viewport()->installEventFilter(this);

    m_open = new QPushButton(QStringLiteral("🌐 Ouvrir la page"));
    m_open->setObjectName(QStringLiteral("evidence_open"));
    m_open->setToolTip(QStringLiteral("Ouvre la page choisie dans votre navigateur."));
    m_prepare = new QPushButton(QStringLiteral("🧹 Préparer la demande RGPD"));
    m_prepare->setObjectName(QStringLiteral("evidence_prepare"));
    m_prepare->setToolTip(QStringLiteral(
        "Prépare la demande de suppression RGPD qui cite la page choisie et ce qu'elle montre."));
    m_verify_button = new QPushButton(QStringLiteral("🔁 Vérifier maintenant"));
    m_verify_button->setObjectName(QStringLiteral("evidence_verify"));
    m_verify_button->setToolTip(QStringLiteral("Relit la page choisie, ou toutes sans choix, pour "
                                               "voir si votre identifiant y est encore."));
    m_dossier = new QPushButton(QStringLiteral("📄 Dossier de preuves (PDF)"));
    m_dossier->setObjectName(QStringLiteral("evidence_dossier"));
    m_dossier->setToolTip(QStringLiteral(
        "Écrit le dossier à joindre à une plainte : les pages choisies, ou toutes sans choix, "
        "leurs pièces archivées et les demandes qui les visent."));
    m_export_archive = new QPushButton(QStringLiteral("📦 Exporter les pièces (WARC)"));
    m_export_archive->setObjectName(QStringLiteral("evidence_export_warc"));
    m_export_archive->setToolTip(
        QStringLiteral("Copie les pages archivées choisies, ou toutes sans choix, telles "
                       "qu'elles ont été reçues, dans un fichier d'archive web."));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_open);
    buttons->addWidget(m_prepare);
    buttons->addWidget(m_verify_button);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The pieces of a complaint on a row of their own, so that the tab fits a 1366-pixel
    // screen.
    auto *pieces = new QHBoxLayout;
    pieces->addWidget(m_dossier);
    pieces->addWidget(m_export_archive);
    pieces->addStretch(1);
    layout->addLayout(pieces);

    connect(m_open, &QPushButton::clicked, this, &EvidenceTab::open_page);
    // The signal carries a reference into m_rows. A receiver that causes this tab to refresh must
    // copy the row first, as refresh() replaces the list.
    connect(m_prepare, &QPushButton::clicked, this, [this] {
        if (const EvidenceRow *row = current_row())
            Q_EMIT request_asked(*row);
    });
    connect(m_verify_button, &QPushButton::clicked, this, &EvidenceTab::verify_now);
    connect(m_dossier, &QPushButton::clicked, this, &EvidenceTab::write_dossier);
    connect(m_export_archive, &QPushButton::clicked, this, &EvidenceTab::export_archive);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &EvidenceTab::update_buttons);
    // Sets the starting state: with no rows and no hook yet, all five buttons are disabled.
    update_buttons();
}

void EvidenceTab::refresh()
{
    const QString &query = m_context.search().last_query;
    // Without a term the list is emptied and the store is not asked. If the read throws, the
    // assignment does not happen, so m_rows and the table both keep their earlier, matching
    // content.
    m_rows = query.isEmpty() ? QList<EvidenceRow>() : EvidenceStore(m_context.db()).list(query);
    m_table->setRowCount(0);
    for (const EvidenceRow &row : std::as_const(m_rows)) {
        const QString snippet = EvidenceTexts::quoted_snippet(row.snippet);
        widgets::append_row(m_table,
                            {row.url, row.domain, EvidenceTexts::found_text(row), snippet,
                             EvidenceTexts::day(row.last_seen), state_text(row)});
        // The row just appended is the last one, so its index is the count less one.
        const int shown = m_table->rowCount() - 1;
        // The cells may be elided, so the tooltips carry the whole snippet and the whole URL.
        m_table->item(shown, SNIPPET)->setToolTip(widgets::plain_tooltip(snippet));
        m_table->item(shown, PAGE)->setToolTip(widgets::plain_tooltip(row.url));
        const StateLook look = look_of(row.status);
        if (!look.colour.isEmpty()) {
            m_table->item(shown, STATE)->setForeground(QColor(look.colour));
            m_table->item(shown, STATE)->setToolTip(look.tooltip);
        }
    }
    // Must come after the rows are loaded, as the width is measured from the URLs in m_rows.
    fit_page_column();
    update_buttons();
}

bool EvidenceTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fit_page_column();
    // Handing the event on lets the viewport process its own resize; returning true would swallow
    // it.
    return QWidget::eventFilter(watched, event);
}

void EvidenceTab::fit_page_column()
{
    // Past a third of the table, the snippet would be left no room.
    constexpr int PADDING = 24;
    // Starts from the heading's own width, so an empty table still shows the title, then grows to
    // the widest URL plus padding. In a 900-pixel viewport a URL of 200 pixels gives 224, if the
    // heading needs less, while one of 420 needs 444 and is held to 300.
    int needed = m_table->horizontalHeader()->sectionSizeHint(PAGE);
    // Just the first 300 characters are measured, which bounds the work on very long URLs.
    for (const EvidenceRow &row : std::as_const(m_rows))
        needed = std::max(needed,
                          m_table->fontMetrics().horizontalAdvance(row.url.left(300)) + PADDING);
    m_table->setColumnWidth(PAGE, std::min(needed, m_table->viewport()->width() / 3));
}

void EvidenceTab::set_verify_hook(VerifyHook hook)
{
    // The hook can arrive after the constructor, so the verify button is re-evaluated here. An
    // empty hook disables it again.
    m_verify = std::move(hook);
    update_buttons();
}

QStringList EvidenceTab::chosen_urls() const
{
    // Row numbers are gathered in a set, then m_rows is walked from the top, so the result follows
    // the table and not the order of clicking. With three rows, choosing the third and then the
    // first gives the first and third URLs; choosing none gives all three. No rows give an empty
    // list, which the callers treat as nothing to do.
    QSet<int> selected;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        selected.insert(index.row());
    QStringList urls;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (selected.isEmpty() || selected.contains(row))
            urls.append(m_rows[row].url);
    }
    return urls;
}

const EvidenceRow *EvidenceTab::current_row() const
{
    // A row selected without moving the current cell (the keyboard, a screen reader) counts
    // as chosen; among several, the current one if it is selected, else the first.
    const QModelIndexList selected = m_table->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return nullptr;
    // With no current cell this is -1, which is not a selected row, so the fallback below replaces
    // it. If row 4 is current but rows 3 and 1 are the selected ones, the result is row 1.
    int row = m_table->currentRow();
    if (!m_table->selectionModel()->isRowSelected(row)) {
        row = selected.first().row();
        for (const QModelIndex &index : selected)
            row = std::min(row, index.row());
    }
    // refresh() replaces m_rows before it clears the table, so a selection change signalled in
    // between can name a row past the end of the new list. The bound turns that into null. The
    // pointer returned is good until the next refresh().
    return row < m_rows.size() ? &m_rows[row] : nullptr;
}

void EvidenceTab::open_page()
{
    if (const EvidenceRow *row = current_row())
        QDesktopServices::openUrl(QUrl(row->url));
}

void EvidenceTab::verify_now()
{
    const QStringList urls = chosen_urls();
    // Calling an empty std::function throws, so the hook is tested here as well as in
    // update_buttons().
    if (m_verify && !urls.isEmpty())
        m_verify(urls);
}

void EvidenceTab::write_dossier()
{
    const QStringList urls = chosen_urls();
    if (urls.isEmpty())
        return;
    // The lambda captures by reference, so it relies on guarded() running it before this method
    // returns. If a step throws, those after it are skipped: no status, no export box and no
    // signal for a dossier that was not written.
    m_context.guarded(QStringLiteral("Dossier de preuves non écrit"), [&] {
        const EvidenceExport pieces(m_context.db(), m_context.exporter().export_dir());
        // The stand-ins shown until an identity is saved are nobody's.
        const IdentityStore &identity = m_context.identity();
        // The same input writes the file and supplies the requests of dossier_made, so the signal
        // names the requests that were given to the dossier.
        const EvidenceDossier::Input input = pieces.dossier_input(
            identity.is_saved() ? identity.identity() : UserIdentity(),
            m_context.search().last_query, urls, QDateTime::currentDateTime());
        const QString path = pieces.write_dossier(input);
        m_context.show_status(
            QStringLiteral("📄 Dossier de preuves écrit : %1")
                .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
        show_pieces(path, true);
        Q_EMIT dossier_made(input.requests, path);
    });
}

void EvidenceTab::export_archive()
{
    const QStringList urls = chosen_urls();
    if (urls.isEmpty())
        return;
    m_context.guarded(QStringLiteral("Pièces non exportées"), [&] {
        // Filled by write_archive() through the pointer, then shown in the status message.
        int records = 0;
        const QString path = EvidenceExport(m_context.db(), m_context.exporter().export_dir())
                                 .write_archive(urls, QDateTime::currentDateTime(), &records);
        m_context.show_status(
            QStringLiteral("📦 %1 pièce(s) exportée(s) : %2")
                .arg(records)
                .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
        show_pieces(path, false);
    });
}

void EvidenceTab::show_pieces(const QString &written, bool dossier)
{
    // The remembered paths belong to one term. When the term has changed both are forgotten, or
    // the dossier of the earlier term would be offered beside the archive of the new one.
    if (m_pieces_term != m_context.search().last_query) {
        m_pieces_term = m_context.search().last_query;
        m_dossier_path.clear();
        m_archive_path.clear();
    }
    (dossier ? m_dossier_path : m_archive_path) = written;
    // Bound after the new path is stored: for a dossier it is the archive, and the other way
    // round.
    const QString &other = dossier ? m_archive_path : m_dossier_path;
    QStringList paths {written};
    // The other file may have been moved or deleted since it was written, so it is listed only if
    // it is still on disk. The new file stays first.
    if (!other.isEmpty() && QFileInfo::exists(other))
        paths.append(other);
    widgets::export_box(
        this, dossier ? QStringLiteral("Dossier de preuves") : QStringLiteral("Pièces (WARC)"),
        paths);
}

void EvidenceTab::update_buttons()
{
    // Opening and preparing need one definite row. The other three act on the full list when
    // nothing is selected, so they ask just for a non-empty m_rows, and verifying also for a hook.
    // That is why refresh(), set_verify_hook() and each selection change end up here.
    const bool one = current_row() != nullptr;
    m_open->setEnabled(one);
    m_prepare->setEnabled(one);
    m_verify_button->setEnabled(m_verify && !m_rows.isEmpty());
    m_dossier->setEnabled(!m_rows.isEmpty());
    m_export_archive->setEnabled(!m_rows.isEmpty());
}
