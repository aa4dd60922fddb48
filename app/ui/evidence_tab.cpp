#include "ui/evidence_tab.h"

#include "exposure/evidence_store.h"
#include "exposure/evidence_texts.h"
#include "ui/widget_factory.h"
#include "ui/window_context.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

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
    m_table->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);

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
        m_table->item(m_table->rowCount() - 1, 3)->setToolTip(widgets::plain_tooltip(snippet));
    }
    update_buttons();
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
    const int row = m_table->currentRow();
    if (row < 0 || row >= m_rows.size() || !m_table->selectionModel()->isRowSelected(row))
        return nullptr;
    return &m_rows[row];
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
