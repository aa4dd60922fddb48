#include "ui/main_window.h"

#include "database/json_string_list.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QTableWidgetItem *read_only_item(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

void append_row(QTableWidget *table, const QStringList &cells)
{
    const int row = table->rowCount();
    table->insertRow(row);
    for (int column = 0; column < cells.size(); ++column)
        table->setItem(row, column, read_only_item(cells.at(column)));
}

QTableWidget *memory_table_widget(const QStringList &headers)
{
    auto *table = new QTableWidget(0, static_cast<int>(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return table;
}

QWidget *memory_page(QObject *context, const QString &title, const QString &button_text,
                     const std::function<void()> &refresh, QTableWidget *table,
                     const QString &caption, QTextEdit *box)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *title_label = new QLabel(title);
    title_label->setObjectName(QStringLiteral("SectionTitle"));
    auto *button = new QPushButton(button_text);
    QObject::connect(button, &QPushButton::clicked, context, refresh);
    layout->addWidget(title_label);
    layout->addWidget(button);
    layout->addWidget(table, 1);
    layout->addWidget(new QLabel(caption));
    layout->addWidget(box);
    return page;
}

QTextEdit *history_box(int minimum_height)
{
    auto *box = new QTextEdit;
    box->setReadOnly(true);
    box->setMinimumHeight(minimum_height);
    return box;
}

QString yes_no(bool flag)
{
    return flag ? QStringLiteral("Oui") : QStringLiteral("Non");
}

QString count_of(const QString &stored_list)
{
    return QString::number(parse_string_list(stored_list).size());
}

QString lines_or_empty_text(const QStringList &lines, const QString &empty_text)
{
    const QString text = lines.join(QLatin1Char('\n')).trimmed();
    return text.isEmpty() ? empty_text : text;
}

} // namespace

QWidget *MainWindow::memory_tab()
{
    memory_table = memory_table_widget(
        {QStringLiteral("Domaine"), QStringLiteral("Confiance"), QStringLiteral("Scans"),
         QStringLiteral("Emails"), QStringLiteral("Téléphones"), QStringLiteral("Adresses"),
         QStringLiteral("RGPD"), QStringLiteral("DPO"), QStringLiteral("Contact"),
         QStringLiteral("Dernière analyse")});
    memory_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QHeaderView *header = memory_table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column <= 8; ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(9, QHeaderView::Fixed);
    memory_table->setColumnWidth(9, 185);
    snapshots_box = history_box(170);
    return memory_page(
        this, QStringLiteral("Halcyr Core Intelligence — mémoire locale"),
        QStringLiteral("🔄 Rafraîchir Halcyr Core"),
        [this] {
            guarded(QStringLiteral("Halcyr Core indisponible"), [this] { refresh_memory_tab(); });
        },
        memory_table, QStringLiteral("Historique intelligent des scans :"), snapshots_box);
}

QWidget *MainWindow::domain_cards_tab()
{
    domain_cards_table = memory_table_widget(
        {QStringLiteral("Domaine"), QStringLiteral("Confiance"), QStringLiteral("Scans"),
         QStringLiteral("Emails"), QStringLiteral("Téléphones"), QStringLiteral("Adresses"),
         QStringLiteral("RGPD/DPO/Contact"), QStringLiteral("Dernière analyse")});
    domain_cards_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QHeaderView *header = domain_cards_table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(6, QHeaderView::Stretch);
    header->setSectionResizeMode(7, QHeaderView::Fixed);
    domain_cards_table->setColumnWidth(7, 185);
    connect(domain_cards_table, &QTableWidget::cellClicked, this,
            &MainWindow::show_domain_card_detail);
    domain_card_detail = history_box(260);
    domain_card_detail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memory_page(
        this, QStringLiteral("Fiches domaines intelligentes"),
        QStringLiteral("🔄 Rafraîchir fiches domaines"),
        [this] {
            guarded(QStringLiteral("Fiches domaines indisponibles"),
                    [this] { refresh_domain_cards(); });
        },
        domain_cards_table, QStringLiteral("Détail de la fiche domaine :"), domain_card_detail);
}

QWidget *MainWindow::core_memory2_tab()
{
    entity_memory_table = memory_table_widget(
        {QStringLiteral("Type"), QStringLiteral("Valeur"), QStringLiteral("Première vue"),
         QStringLiteral("Dernière vue"), QStringLiteral("Occurrences"), QStringLiteral("Domaines"),
         QStringLiteral("URLs")});
    QHeaderView *header = entity_memory_table->horizontalHeader();
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(5, QHeaderView::Stretch);
    header->setSectionResizeMode(6, QHeaderView::Stretch);
    delta_box = history_box(170);
    return memory_page(
        this, QStringLiteral("CORE Memory 2.0 — Entités découvertes"),
        QStringLiteral("🔄 Rafraîchir Memory 2.0"), [this] { refresh_entity_memory(); },
        entity_memory_table, QStringLiteral("Historique des nouveautés détectées :"), delta_box);
}

void MainWindow::refresh_memory_tab()
{
    const QList<DomainProfile> profiles = memory.list_profiles();
    memory_table->setRowCount(0);
    for (const DomainProfile &profile : profiles) {
        QString last_seen = profile.last_seen;
        last_seen.replace(QLatin1Char('T'), QLatin1Char(' '));
        append_row(memory_table,
                   {profile.domain, QString::number(profile.confidence),
                    QString::number(profile.scan_count), count_of(profile.emails),
                    count_of(profile.phones), count_of(profile.addresses),
                    yes_no(profile.rgpd_found), yes_no(profile.dpo_found),
                    yes_no(profile.contact_found), last_seen.left(19)});
    }

    QStringList lines;
    for (const ScanSnapshot &snapshot : memory.list_snapshots()) {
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
    snapshots_box->setPlainText(
        lines_or_empty_text(lines, QStringLiteral("Aucun historique pour l'instant.")));
}

void MainWindow::refresh_domain_cards()
{
    const QList<DomainProfile> profiles = memory.list_profiles();
    domain_cards_table->setRowCount(0);
    for (const DomainProfile &profile : profiles) {
        QStringList found;
        if (profile.rgpd_found)
            found << QStringLiteral("RGPD");
        if (profile.dpo_found)
            found << QStringLiteral("DPO");
        if (profile.contact_found)
            found << QStringLiteral("Contact");
        append_row(
            domain_cards_table,
            {profile.domain, QString::number(profile.confidence),
             QString::number(profile.scan_count), count_of(profile.emails),
             count_of(profile.phones), count_of(profile.addresses),
             found.isEmpty() ? QStringLiteral("Non détecté") : found.join(QStringLiteral(", ")),
             profile.last_seen});
    }
}

void MainWindow::show_domain_card_detail(int row, int)
{
    try {
        const QTableWidgetItem *item = domain_cards_table->item(row, 0);
        const QString domain = item ? item->text() : QString();
        const std::optional<FullDomainProfile> profile = memory.get_profile(domain);
        if (!profile)
            return;
        auto items = [](const QString &stored, const QString &none, qsizetype limit = -1) {
            QStringList values = parse_string_list(stored);
            if (limit >= 0 && values.size() > limit)
                values.resize(limit);
            if (values.isEmpty())
                return QStringList {none};
            QStringList lines;
            for (const QString &value : values)
                lines << QStringLiteral("- ") + value;
            return lines;
        };
        QStringList lines = {
            QStringLiteral("FICHE DOMAINE — %1").arg(profile->domain),
            QString(),
            QStringLiteral("Indice de confiance : %1 %").arg(profile->confidence),
            QStringLiteral("Nombre de scans : %1").arg(profile->scan_count),
            QStringLiteral("Dernière analyse : %1").arg(profile->last_seen),
            QString(),
            QStringLiteral("RGPD détecté : %1").arg(yes_no(profile->rgpd_found)),
            QStringLiteral("DPO détecté : %1").arg(yes_no(profile->dpo_found)),
            QStringLiteral("Contact détecté : %1").arg(yes_no(profile->contact_found)),
            QString(),
            QStringLiteral("Emails :"),
        };
        lines << items(profile->emails, QStringLiteral("- Aucun")) << QString()
              << QStringLiteral("Téléphones :") << items(profile->phones, QStringLiteral("- Aucun"))
              << QString() << QStringLiteral("Adresses :")
              << items(profile->addresses, QStringLiteral("- Aucune")) << QString()
              << QStringLiteral("URLs connues :")
              << items(profile->urls, QStringLiteral("- Aucune"), 30) << QString()
              << QStringLiteral("Notes :")
              << (profile->notes.isEmpty() ? QStringLiteral("Aucune note.") : profile->notes);
        domain_card_detail->setPlainText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    } catch (const std::exception &error) {
        domain_card_detail->setPlainText(
            QStringLiteral("Erreur fiche domaine : %1").arg(QString::fromUtf8(error.what())));
    }
}

void MainWindow::refresh_entity_memory()
{
    try {
        const QList<EntityRecord> entities = entity_memory.list_entities();
        entity_memory_table->setRowCount(0);
        for (const EntityRecord &entity : entities) {
            append_row(entity_memory_table,
                       {entity.entity_type, entity.entity_value, entity.first_seen,
                        entity.last_seen, QString::number(entity.seen_count),
                        parse_string_list(entity.domains).mid(0, 8).join(QStringLiteral(", ")),
                        parse_string_list(entity.urls).mid(0, 5).join(QStringLiteral(", "))});
        }
        QStringList lines;
        for (const ScanDelta &delta : entity_memory.list_deltas()) {
            lines << QStringLiteral("%1 — %2").arg(delta.created_at, delta.query)
                  << QStringLiteral("Nouveaux emails: %1 | téléphones: %2 | adresses: %3 | "
                                    "domaines: %4")
                         .arg(delta.new_emails)
                         .arg(delta.new_phones)
                         .arg(delta.new_addresses)
                         .arg(delta.new_domains)
                  << delta.delta_report << QString();
        }
        delta_box->setPlainText(
            lines_or_empty_text(lines, QStringLiteral("Aucune nouveauté enregistrée.")));
    } catch (const std::exception &error) {
        delta_box->setPlainText(
            QStringLiteral("Memory 2.0 indisponible : %1").arg(QString::fromUtf8(error.what())));
    }
}

void MainWindow::save_scan_delta_v35()
{
    try {
        QStringList counts;
        for (const EntityTypeCount &count : entity_memory.snapshot_counts())
            counts
                << QStringLiteral("'%1': %2").arg(count.entity_type, QString::number(count.count));
        QSet<QString> domains;
        for (const QString &url : urls()) {
            const QString domain = core_graph.domain_from_url(url);
            if (!domain.isEmpty())
                domains.insert(domain);
        }
        const QString report
            = QStringLiteral("Snapshot Memory 2.0 : {%1}").arg(counts.join(QStringLiteral(", ")));
        entity_memory.save_delta(last_query, safe_emails().size(), all_phones().size(),
                                 all_addresses().size(), domains.size(), report);
    } catch (...) {
        // A scan without its delta row changes nothing else.
    }
}
