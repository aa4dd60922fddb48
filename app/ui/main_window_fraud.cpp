#include "ui/main_window.h"

#include "config.h"
#include "database/json_string_list.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QTextEdit *output_box()
{
    auto *box = new QTextEdit;
    box->setMinimumHeight(300);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return box;
}

QString error_text(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

bool has_digit(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

} // namespace

QWidget *MainWindow::fraud_tab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *title = new QLabel(QStringLiteral("Détection fraude — numéros, emails, domaines signalés"));
    title->setObjectName(QStringLiteral("SectionTitle"));
    fraud_input = new QTextEdit;
    fraud_input->setPlaceholderText(QStringLiteral(
        "Colle ici un numéro, un email, un domaine ou une liste à signaler / analyser..."));
    fraud_input->setMinimumHeight(110);

    auto *buttons = new QHBoxLayout;
    auto *analyse = new QPushButton(QStringLiteral("🔎 Analyser les éléments collectés"));
    connect(analyse, &QPushButton::clicked, this, &MainWindow::refresh_fraud_analysis);
    auto *report = new QPushButton(QStringLiteral("🚩 Signaler la liste collée"));
    connect(report, &QPushButton::clicked, this, &MainWindow::add_fraud_reports_from_input);
    auto *import_button = new QPushButton(QStringLiteral("📥 Importer signalements"));
    connect(import_button, &QPushButton::clicked, this, &MainWindow::add_fraud_reports_from_input);
    buttons->addWidget(analyse);
    buttons->addWidget(report);
    buttons->addWidget(import_button);
    buttons->addStretch();

    fraud_table = new QTableWidget(0, 5);
    fraud_table->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Valeur"),
                                            QStringLiteral("Score"), QStringLiteral("Niveau"),
                                            QStringLiteral("Raisons")});
    fraud_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    fraud_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    fraud_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    fraud_reports_box = new QTextEdit;
    fraud_reports_box->setReadOnly(true);
    fraud_reports_box->setMinimumHeight(160);

    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral(
        "Analyse locale prudente : le logiciel signale un risque, il n'accuse pas juridiquement.")));
    layout->addWidget(fraud_input);
    layout->addLayout(buttons);
    layout->addWidget(new QLabel(QStringLiteral("Résultats analyse fraude :")));
    layout->addWidget(fraud_table, 1);
    layout->addWidget(new QLabel(QStringLiteral("Base locale des signalements :")));
    layout->addWidget(fraud_reports_box);
    return page;
}

QWidget *MainWindow::rgpd_tab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    rgpd_url = new QLineEdit;
    rgpd_name = new QLineEdit(DEFAULT_USER_FIRSTNAME);
    rgpd_data = new QTextEdit;
    rgpd_data->setMinimumHeight(120);
    auto *generate = new QPushButton(QStringLiteral("📝 Générer demande RGPD"));
    connect(generate, &QPushButton::clicked, this, &MainWindow::gen_rgpd);
    rgpd_out = output_box();

    layout->addWidget(new QLabel(QStringLiteral("URL concernée")));
    layout->addWidget(rgpd_url);
    layout->addWidget(new QLabel(QStringLiteral("Prénom")));
    layout->addWidget(rgpd_name);
    layout->addWidget(new QLabel(QStringLiteral("Données")));
    layout->addWidget(rgpd_data);
    layout->addWidget(generate);
    layout->addWidget(rgpd_out);
    return page;
}

QWidget *MainWindow::bloctel_tab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    b_phone = new QLineEdit;
    b_caller = new QLineEdit;
    b_company = new QLineEdit;
    b_date = new QLineEdit;
    b_notes = new QTextEdit;
    b_notes->setMinimumHeight(80);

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
    b_out = output_box();

    layout->addWidget(new QLabel(QStringLiteral("Numéro concerné")));
    layout->addWidget(b_phone);
    layout->addWidget(new QLabel(QStringLiteral("Numéro appelant")));
    layout->addWidget(b_caller);
    layout->addWidget(new QLabel(QStringLiteral("Société si connue")));
    layout->addWidget(b_company);
    layout->addWidget(new QLabel(QStringLiteral("Date/heure appel")));
    layout->addWidget(b_date);
    layout->addWidget(new QLabel(QStringLiteral("Notes")));
    layout->addWidget(b_notes);
    layout->addLayout(buttons);
    layout->addWidget(b_out);
    return page;
}

QWidget *MainWindow::track_tab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    track = new QTableWidget(0, 6);
    track->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("URL"),
                                      QStringLiteral("Email"), QStringLiteral("Données"),
                                      QStringLiteral("Statut"), QStringLiteral("Notes")});
    track->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    track->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    for (int column : {1, 3, 5})
        track->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    layout->addWidget(track);
    return page;
}

QStringList MainWindow::domains_from_current_results() const
{
    QSet<QString> domains;
    try {
        for (const SearchResult &result : current_results) {
            const QString domain = result.url.isEmpty() ? QString() : core_graph.domain_from_url(result.url);
            if (!domain.isEmpty())
                domains.insert(domain);
        }
    } catch (...) {
        // Keep the domains gathered so far.
    }
    QStringList list(domains.cbegin(), domains.cend());
    std::sort(list.begin(), list.end(), code_point_less);
    return list;
}

void MainWindow::refresh_fraud_analysis()
{
    try {
        QStringList mail_input = safe_emails();
        QStringList phone_input = all_phones();
        QStringList domain_input = domains_from_current_results();
        for (const QString &raw : fraud_input->toPlainText().split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            if (line.isEmpty())
                continue;
            if (line.contains(QLatin1Char('@'))) {
                mail_input.append(line);
            } else if (has_digit(line)) {
                phone_input.append(line);
            } else {
                QString host = line;
                host.remove(QStringLiteral("https://"));
                host.remove(QStringLiteral("http://"));
                domain_input.append(host.section(QLatin1Char('/'), 0, 0));
            }
        }

        const QList<FraudVerdict> verdicts =
            fraud_detector.analyze_all(mail_input, phone_input, domain_input);
        fraud_table->setRowCount(0);
        for (const FraudVerdict &verdict : verdicts) {
            const int row = fraud_table->rowCount();
            fraud_table->insertRow(row);
            const QString cells[] = {verdict.type, verdict.value, QString::number(verdict.score),
                                     verdict.level, verdict.reasons};
            for (int column = 0; column < 5; ++column) {
                auto *item = new QTableWidgetItem(cells[column]);
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                if (verdict.score >= 75)
                    item->setForeground(QColor(Qt::red));
                else if (verdict.score >= 45)
                    item->setForeground(QColor(Qt::yellow));
                fraud_table->setItem(row, column, item);
            }
        }
        refresh_fraud_reports();
    } catch (const std::exception &error) {
        QMessageBox::warning(this, QStringLiteral("Analyse fraude"), error_text(error));
    }
}

void MainWindow::add_fraud_reports_from_input()
{
    try {
        const QStringList lines = fraud_input->toPlainText().split(QLatin1Char('\n'));
        const int count = fraud_detector.import_lines(lines, QStringLiteral("auto"),
                                                      QStringLiteral("utilisateur"));
        audio->success();
        QMessageBox::information(
            this, QStringLiteral("Signalements ajoutés"),
            QStringLiteral("%1 signalement(s) ajouté(s) à la base locale.").arg(count));
        refresh_fraud_analysis();
        refresh_fraud_reports();
    } catch (const std::exception &error) {
        QMessageBox::warning(this, QStringLiteral("Import signalements"), error_text(error));
    }
}

void MainWindow::refresh_fraud_reports()
{
    QStringList lines;
    for (const FraudReport &report : fraud_detector.list_reports()) {
        lines << QStringLiteral("%1 — %2 — %3 — %4 — %5")
                     .arg(report.created_at, report.entity_type, report.entity_value,
                          report.risk_level, report.source);
        if (!report.notes.isEmpty())
            lines << QStringLiteral("  ") + report.notes;
    }
    fraud_reports_box->setPlainText(lines.isEmpty()
                                        ? QStringLiteral("Aucun signalement local pour l'instant.")
                                        : lines.join(QLatin1Char('\n')));
}

void MainWindow::gen_rgpd()
{
    const QString url = rgpd_url->text().isEmpty() ? QStringLiteral("[URL concernée]")
                                                   : rgpd_url->text();
    rgpd_out->setPlainText(
        req.build(url, QString(), rgpd_data->toPlainText(), rgpd_name->text(), last_query));
}

void MainWindow::gen_bloctel()
{
    const QString phone = b_phone->text().isEmpty() ? last_query : b_phone->text();
    b_out->setPlainText(bloctel.build(phone, url_text(), b_caller->text(), b_company->text(),
                                      b_date->text(), b_notes->toPlainText()));
}
