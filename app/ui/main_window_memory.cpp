/*
 * Builds three tabs, each with a table, a refresh button and text boxes, and refills them from
 * what m_memory and m_entity_memory hold. The tab builders create the widgets that the refresh
 * methods write into, so a builder has to run before its refresh. Two methods serve the end of a
 * scan: one saves the scan's counts as a delta, the other works out its news into
 * m_last_scan_news, which the propagation map reads later.
 */
#include "ui/main_window.h"

#include "database/json_string_list.h"
#include "intelligence/domain_card_text.h"
#include "intelligence/scan_delta_report.h"
#include "intelligence/scan_news_report.h"
#include "intelligence/term_snapshots.h"
#include "ui/exposure_chart.h"
#include "ui/widget_factory.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The column count comes from the header list, but the callers set resize modes by fixed index, so
// headers and indexes must change together.
QTableWidget *memory_table_widget(const QStringList &headers)
{
    auto *m_table = new QTableWidget(0, static_cast<int>(headers.size()));
    m_table->setHorizontalHeaderLabels(headers);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return m_table;
}

// The caller keeps the table and box in members for its refresh; adding them to the layout makes
// the page their parent. Passing `context` to connect() drops the connection when that object is
// destroyed, so a click cannot run a refresh on a dead window. The caption must stay directly
// before the box, as memory_tab() relies on it.
QWidget *memory_page(QObject *context, const QString &title, const QString &button_text,
                     const std::function<void()> &refresh, QTableWidget *m_table,
                     const QString &caption, QTextEdit *box)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *title_label = widgets::section_title(title);
    auto *button = new QPushButton(button_text);
    QObject::connect(button, &QPushButton::clicked, context, refresh);
    layout->addWidget(title_label);
    layout->addWidget(button);
    layout->addWidget(m_table, 1);
    layout->addWidget(new QLabel(caption));
    layout->addWidget(box);
    return page;
}

QString yes_no(bool flag)
{
    return flag ? QStringLiteral("Oui") : QStringLiteral("Non");
}

QString count_of(const QString &stored_list)
{
    return QString::number(parse_string_list(stored_list).size());
}

// Trimming drops the empty line left after the last entry and turns a list of blank lines into the
// fallback text.
QString lines_or_empty_text(const QStringList &lines, const QString &empty_text)
{
    const QString text = lines.join(QLatin1Char('\n')).trimmed();
    return text.isEmpty() ? empty_text : text;
}

} // namespace

QWidget *MainWindow::memory_tab()
{
    m_memory_table = memory_table_widget(
        {QStringLiteral("Domaine"), QStringLiteral("Confiance"), QStringLiteral("Scans"),
         QStringLiteral("Emails"), QStringLiteral("Téléphones"), QStringLiteral("Adresses"),
         QStringLiteral("RGPD"), QStringLiteral("DPO"), QStringLiteral("Contact"),
         QStringLiteral("Dernière analyse")});
    m_memory_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QHeaderView *header = m_memory_table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column <= 8; ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(9, QHeaderView::Fixed);
    m_memory_table->setColumnWidth(9, 185);
    m_snapshots_box = widgets::history_box(170);
    QWidget *page = memory_page(
        this, QStringLiteral("Halcyr Core Intelligence — mémoire locale"),
        QStringLiteral("🔄 Rafraîchir Halcyr Core"),
        [this] {
            // refresh_memory_tab() catches nothing itself, so the button goes through guarded();
            // refresh_entity_memory() has its own try block and is connected without it.
            guarded(QStringLiteral("Halcyr Core indisponible"), [this] { refresh_memory_tab(); });
        },
        m_memory_table, QStringLiteral("Historique intelligent des scans :"), m_snapshots_box);
    // Above the history's caption.
    m_exposure_chart = new ExposureChart;
    m_exposure_chart->setMinimumHeight(240);
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    // memory_page() puts title, button, table, caption and box at 0 to 4. indexOf(box) - 1 is thus
    // 3, the caption's place, and inserting there pushes caption and box down together.
    layout->insertWidget(layout->indexOf(m_snapshots_box) - 1, m_exposure_chart);
    return page;
}

QWidget *MainWindow::domain_cards_tab()
{
    m_domain_cards_table = memory_table_widget(
        {QStringLiteral("Domaine"), QStringLiteral("Confiance"), QStringLiteral("Scans"),
         QStringLiteral("Emails"), QStringLiteral("Téléphones"), QStringLiteral("Adresses"),
         QStringLiteral("RGPD/DPO/Contact"), QStringLiteral("Dernière analyse")});
    m_domain_cards_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QHeaderView *header = m_domain_cards_table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(6, QHeaderView::Stretch);
    header->setSectionResizeMode(7, QHeaderView::Fixed);
    m_domain_cards_table->setColumnWidth(7, 185);
    connect(m_domain_cards_table, &QTableWidget::cellClicked, this,
            &MainWindow::show_domain_card_detail);
    m_domain_card_detail = widgets::history_box(260);
    m_domain_card_detail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memory_page(
        this, QStringLiteral("Fiches domaines intelligentes"),
        QStringLiteral("🔄 Rafraîchir fiches domaines"),
        [this] {
            guarded(QStringLiteral("Fiches domaines indisponibles"),
                    [this] { refresh_domain_cards(); });
        },
        m_domain_cards_table, QStringLiteral("Détail de la fiche domaine :"), m_domain_card_detail);
}

QWidget *MainWindow::core_memory2_tab()
{
    m_entity_memory_table = memory_table_widget(
        {QStringLiteral("Type"), QStringLiteral("Valeur"), QStringLiteral("Première vue"),
         QStringLiteral("Dernière vue"), QStringLiteral("Occurrences"), QStringLiteral("Domaines"),
         QStringLiteral("URLs")});
    QHeaderView *header = m_entity_memory_table->horizontalHeader();
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(5, QHeaderView::Stretch);
    header->setSectionResizeMode(6, QHeaderView::Stretch);
    m_delta_box = widgets::history_box(170);
    QWidget *page = memory_page(
        this, QStringLiteral("CORE Memory 2.0 — Entités découvertes"),
        QStringLiteral("🔄 Rafraîchir Memory 2.0"), [this] { refresh_entity_memory(); },
        m_entity_memory_table, QStringLiteral("Historique des nouveautés détectées :"),
        m_delta_box);
    m_news_box = widgets::history_box(150);
    m_news_box->setPlaceholderText(
        QStringLiteral("Les nouveautés apparaîtront ici à la fin du prochain scan."));
    page->layout()->addWidget(m_news_box);
    return page;
}

// The profiles are read before the table is emptied, so a failing read leaves the old rows in
// place. A later failure, in the snapshots or the chart, reaches the caller with the table already
// refilled.
void MainWindow::refresh_memory_tab()
{
    const QList<DomainProfile> profiles = m_memory.list_profiles();
    m_memory_table->setRowCount(0);
    for (const DomainProfile &profile : profiles) {
        // An ISO date-time has 10 characters of date, the T and 8 of time: once the T is a space,
        // left(19) keeps exactly these and cuts off fractions of a second or an offset.
        QString last_seen = profile.last_seen;
        last_seen.replace(QLatin1Char('T'), QLatin1Char(' '));
        widgets::append_row(m_memory_table,
                            {profile.domain, QString::number(profile.confidence),
                             QString::number(profile.scan_count), count_of(profile.emails),
                             count_of(profile.phones), count_of(profile.addresses),
                             yes_no(profile.rgpd_found), yes_no(profile.dpo_found),
                             yes_no(profile.contact_found), last_seen.left(19)});
    }

    QStringList lines;
    for (const ScanSnapshot &snapshot : m_memory.list_snapshots()) {
        // A snapshot adds three lines: heading, counts and an empty separator. The two-argument
        // arg() fills both places in one pass, so a query containing %2 is shown as typed.
        lines << QStringLiteral("%1 — %2").arg(snapshot.created_at, snapshot.query)
              << QStringLiteral("URLs: %1 | Importants: %2 | Emails: %3 | Téléphones: %4 | "
                                "Adresses: %5")
                     .arg(snapshot.total_urls)
                     .arg(snapshot.high_priority)
                     .arg(snapshot.total_emails)
                     .arg(snapshot.total_phones)
                     .arg(snapshot.total_addresses)
              << QString();
    }
    m_snapshots_box->setPlainText(
        lines_or_empty_text(lines, QStringLiteral("Aucun historique pour l'instant.")));
    m_exposure_chart->set_snapshots(TermSnapshots(m_db).of_query(m_last_query));
}

// Column 0 must hold the bare domain, because show_domain_card_detail() reads it back as the key.
// The detail box is not touched here and keeps the last card shown.
void MainWindow::refresh_domain_cards()
{
    const QList<DomainProfile> profiles = m_memory.list_profiles();
    m_domain_cards_table->setRowCount(0);
    for (const DomainProfile &profile : profiles) {
        QStringList found;
        if (profile.rgpd_found)
            found << QStringLiteral("RGPD");
        if (profile.dpo_found)
            found << QStringLiteral("DPO");
        if (profile.contact_found)
            found << QStringLiteral("Contact");
        widgets::append_row(
            m_domain_cards_table,
            {profile.domain, QString::number(profile.confidence),
             QString::number(profile.scan_count), count_of(profile.emails),
             count_of(profile.phones), count_of(profile.addresses),
             found.isEmpty() ? QStringLiteral("Non détecté") : found.join(QStringLiteral(", ")),
             profile.last_seen});
    }
}

// Called straight from a signal, so exceptions are caught here: Qt does not support letting them
// pass through its event loop. A missing item gives an empty domain, and when no profile is found
// the box keeps its previous text.
void MainWindow::show_domain_card_detail(int row, int)
{
    try {
        const QTableWidgetItem *item = m_domain_cards_table->item(row, 0);
        const QString domain = item ? item->text() : QString();
        if (const std::optional<FullDomainProfile> profile = m_memory.get_profile(domain))
            m_domain_card_detail->setPlainText(DomainCardText::text(*profile));
    } catch (const std::exception &error) {
        m_domain_card_detail->setPlainText(
            QStringLiteral("Erreur fiche domaine : %1").arg(QString::fromUtf8(error.what())));
    }
}

void MainWindow::refresh_entity_memory()
{
    try {
        // Read before the table is emptied: if this throws, the old rows stay and the error
        // replaces the history text. If list_deltas() throws instead, the new rows stay beside the
        // error.
        const QList<EntityRecord> entities = m_entity_memory.list_entities();
        m_entity_memory_table->setRowCount(0);
        for (const EntityRecord &entity : entities) {
            // Of 12 domains the first 8 appear, of 12 URLs the first 5; mid() returns shorter
            // lists whole.
            widgets::append_row(
                m_entity_memory_table,
                {entity.entity_type, entity.entity_value, entity.first_seen, entity.last_seen,
                 QString::number(entity.seen_count),
                 parse_string_list(entity.domains).mid(0, 8).join(QStringLiteral(", ")),
                 parse_string_list(entity.urls).mid(0, 5).join(QStringLiteral(", "))});
        }
        m_delta_box->setPlainText(ScanDeltaReport::history_text(m_entity_memory.list_deltas()));
    } catch (const std::exception &error) {
        m_delta_box->setPlainText(
            QStringLiteral("Memory 2.0 indisponible : %1").arg(QString::fromUtf8(error.what())));
    }
}

// Returns a step to be run later, not the result. The news are what lies between the mark in
// m_scan_start and one taken when the step runs, so whatever should count has to be stored by
// then. The step answers Done even after guarded() has caught a failure.
std::function<SliceScheduler::Step()> MainWindow::scan_news_step()
{
    return [this] {
        guarded(QStringLiteral("Nouveautés du scan indisponibles"), [this] {
            // Without them, the map marks nothing rather than an earlier scan's news.
            m_last_scan_news = {};
            // Without a start mark there is no range to compare: the news stay empty and the box
            // keeps its text.
            if (!m_scan_start)
                return;
            m_last_scan_news = m_scan_news.between(*m_scan_start, m_scan_news.mark());
            m_news_box->setPlainText(ScanNewsReport::box_text(m_last_scan_news));
            if (m_last_scan_news.total() > 0)
                log(ScanNewsReport::console_line(m_last_scan_news));
        });
        return SliceScheduler::Step::Done;
    };
}

// Has to run before refresh_entity_memory() for this scan to appear in the history box, since both
// go through m_entity_memory.
void MainWindow::save_scan_delta_v35()
{
    try {
        const CollectedContacts &lists = collected();
        ScanDeltaReport::save(m_entity_memory, m_last_query, lists.emails.size(),
                              lists.phones.size(), lists.addresses.size(), urls());
    } catch (...) {
        // A scan without its delta row changes nothing else.
    }
}
