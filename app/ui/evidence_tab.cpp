#include "ui/evidence_tab.h"

#include "exposure/evidence_status.h"
#include "exposure/evidence_store.h"
#include "exposure/evidence_texts.h"
#include "theme/theme_manager.h"
#include "ui/foreground_delegate.h"
#include "ui/widget_factory.h"
#include "ui/window_context.h"

#include <QDesktopServices>
#include <QEvent>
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

enum Column { PAGE, SITE, FOUND, SNIPPET, SEEN, STATE, COLUMN_COUNT };

// The colour and the explanation of a page's state; a state without one is drawn as text.
struct StateLook
{
    QString colour;
    QString tooltip;
};

StateLook look_of(const QString &status)
{
    if (status == EvidenceStatus::PRESENT)
        return {ThemeManager::WARNING_COLOR,
                QStringLiteral("La page montrait votre identifiant à sa dernière lecture.")};
    if (status == EvidenceStatus::ABSENT)
        return {QStringLiteral("#45e07f"),
                QStringLiteral("La page relue ne montre plus votre identifiant.")};
    if (status == EvidenceStatus::UNREACHABLE)
        return {QStringLiteral("#b9c3d6"),
                QStringLiteral("La page n'a pas pu être relue : elle peut encore montrer votre "
                               "identifiant.")};
    return {};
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
    auto *delegate = new ForegroundDelegate(m_table);
    delegate->elide_in_the_middle({PAGE});
    m_table->setItemDelegate(delegate);
    // Every column but the snippet is shown whole, the page up to a share of the table (then
    // elided in the middle); the snippet takes what is left, elided.
    for (int column = 0; column < COLUMN_COUNT; ++column)
        m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(PAGE, QHeaderView::Interactive);
    m_table->horizontalHeader()->setSectionResizeMode(SNIPPET, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);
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
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_open);
    buttons->addWidget(m_prepare);
    buttons->addWidget(m_verify_button);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(m_open, &QPushButton::clicked, this, &EvidenceTab::open_page);
    connect(m_prepare, &QPushButton::clicked, this, [this] {
        if (const EvidenceRow *row = current_row())
            Q_EMIT request_asked(*row);
    });
    connect(m_verify_button, &QPushButton::clicked, this, &EvidenceTab::verify_now);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &EvidenceTab::update_buttons);
    update_buttons();
}

void EvidenceTab::refresh()
{
    const QString &query = m_context.search().last_query;
    m_rows = query.isEmpty() ? QList<EvidenceRow>() : EvidenceStore(m_context.db()).list(query);
    m_table->setRowCount(0);
    for (const EvidenceRow &row : std::as_const(m_rows)) {
        const QString snippet = EvidenceTexts::quoted_snippet(row.snippet);
        widgets::append_row(m_table,
                            {row.url, row.domain, EvidenceTexts::found_text(row), snippet,
                             EvidenceTexts::day(row.last_seen), row.status});
        const int shown = m_table->rowCount() - 1;
        m_table->item(shown, SNIPPET)->setToolTip(widgets::plain_tooltip(snippet));
        m_table->item(shown, PAGE)->setToolTip(widgets::plain_tooltip(row.url));
        const StateLook look = look_of(row.status);
        if (!look.colour.isEmpty()) {
            m_table->item(shown, STATE)->setForeground(QColor(look.colour));
            m_table->item(shown, STATE)->setToolTip(look.tooltip);
        }
    }
    fit_page_column();
    update_buttons();
}

bool EvidenceTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fit_page_column();
    return QWidget::eventFilter(watched, event);
}

void EvidenceTab::fit_page_column()
{
    // Past a third of the table, the snippet would be left no room.
    constexpr int PADDING = 24;
    int needed = m_table->horizontalHeader()->sectionSizeHint(PAGE);
    for (const EvidenceRow &row : std::as_const(m_rows))
        needed = std::max(needed,
                          m_table->fontMetrics().horizontalAdvance(row.url.left(300)) + PADDING);
    m_table->setColumnWidth(PAGE, std::min(needed, m_table->viewport()->width() / 3));
}

void EvidenceTab::set_verify_hook(VerifyHook hook)
{
    m_verify = std::move(hook);
    update_buttons();
}

QStringList EvidenceTab::chosen_urls() const
{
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
    int row = m_table->currentRow();
    if (!m_table->selectionModel()->isRowSelected(row)) {
        row = selected.first().row();
        for (const QModelIndex &index : selected)
            row = std::min(row, index.row());
    }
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
    if (m_verify && !urls.isEmpty())
        m_verify(urls);
}

void EvidenceTab::update_buttons()
{
    const bool one = current_row() != nullptr;
    m_open->setEnabled(one);
    m_prepare->setEnabled(one);
    m_verify_button->setEnabled(m_verify && !m_rows.isEmpty());
}
