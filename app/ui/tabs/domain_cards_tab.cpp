/*
 * Lists the remembered domains in a table and shows the card of the one clicked. refresh() reads
 * the profiles from the context's memory and rebuilds the rows; show_detail() starts from the
 * domain text in a row's first cell and reads that profile afresh, so no profile is kept in the
 * tab. Errors take two routes: refresh() lets them out to its caller, while show_detail() writes
 * them into the detail box.
 */
#include "ui/tabs/domain_cards_tab.h"

#include "database/json_string_list.h"
#include "intelligence/domain_card_text.h"
#include "text/shown_date.h"
#include "ui/widgets/widget_factory.h"
#include "ui/window/window_context.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTextEdit>

namespace {

// The contact lists are stored as text, so the text is parsed just to be counted: a list of three
// entries gives "3".
QString count_of(const QString &stored_list)
{
    return QString::number(parse_string_list(stored_list).size());
}

} // namespace

DomainCardsTab::DomainCardsTab(WindowContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    // The eight headings must stay in the order of the values that refresh() appends.
    m_table = widgets::memory_table(
        {QStringLiteral("Domaine"), QStringLiteral("Confiance"), QStringLiteral("Scans"),
         QStringLiteral("Emails"), QStringLiteral("Téléphones"), QStringLiteral("Adresses"),
         QStringLiteral("RGPD/DPO/Contact"), QStringLiteral("Dernière analyse")});
    m_table->setObjectName(QStringLiteral("domain_cards_table"));
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(6, QHeaderView::Stretch);
    // Fixed mode stops the user from dragging this column, but setColumnWidth() still applies.
    header->setSectionResizeMode(7, QHeaderView::Fixed);
    m_table->setColumnWidth(7, 185);
    // The clicked column is ignored, so a click on any cell opens the card of its row.
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) { show_detail(row); });
    m_detail = widgets::history_box(260);
    m_detail->setObjectName(QStringLiteral("domain_card_detail"));
    m_detail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    widgets::memory_page(
        this, QStringLiteral("Fiches domaines intelligentes"),
        QStringLiteral("🔄 Rafraîchir fiches domaines"),
        QStringLiteral("Relit les fiches des domaines connus ; cliquez une ligne pour son détail."),
        [this] {
            // refresh() catches nothing itself, so the button runs it through guarded() with a
            // title for the failure.
            m_context.guarded(QStringLiteral("Fiches domaines indisponibles"),
                              [this] { refresh(); });
        },
        m_table, QStringLiteral("Détail de la fiche domaine :"), m_detail);
}

void DomainCardsTab::refresh()
{
    // Read before the table is emptied: if this throws, the rows already shown stay in place.
    const QList<DomainProfile> profiles = m_context.memory().list_profiles();
    m_table->setRowCount(0);
    for (const DomainProfile &profile : profiles) {
        // Collects the labels in a fixed order. A profile with the first and third flags reads
        // "RGPD, Contact"; one with none reads "Non détecté".
        QStringList found;
        if (profile.rgpd_found)
            found << QStringLiteral("RGPD");
        if (profile.dpo_found)
            found << QStringLiteral("DPO");
        if (profile.contact_found)
            found << QStringLiteral("Contact");
        widgets::append_row(
            m_table,
            {profile.domain, QString::number(profile.confidence),
             QString::number(profile.scan_count), count_of(profile.emails),
             count_of(profile.phones), count_of(profile.addresses),
             found.isEmpty() ? QStringLiteral("Non détecté") : found.join(QStringLiteral(", ")),
             shown_timestamp(profile.last_seen)});
    }
}

// Runs straight from a click signal, and Qt does not support exceptions leaving a slot, hence the
// catch inside.
void DomainCardsTab::show_detail(int row)
{
    try {
        // The clicked row names its domain in its first cell.
        const QTableWidgetItem *item = m_table->item(row, 0);
        // A cell without an item gives an empty domain instead of a null dereference. The lookup
        // depends on the domain staying in column 0.
        const QString domain = item ? item->text() : QString();
        if (const std::optional<FullDomainProfile> profile = m_context.memory().get_profile(domain))
            m_detail->setPlainText(DomainCardText::text(*profile));
    } catch (const std::exception &error) {
        m_detail->setPlainText(
            QStringLiteral("Erreur fiche domaine : %1").arg(QString::fromUtf8(error.what())));
    }
}
