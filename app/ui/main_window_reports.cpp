#include "ui/main_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QLabel *section_title(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("SectionTitle"));
    return label;
}

QTextEdit *report_view(int minimum_height)
{
    auto *view = new QTextEdit;
    view->setReadOnly(true);
    view->setMinimumHeight(minimum_height);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return view;
}

QTableWidgetItem *read_only_item(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// Runs a report builder; a failure is shown in the view itself.
void fill_report(QTextEdit *view, const QString &view_name, const std::function<QString()> &build)
{
    try {
        view->setPlainText(build());
    } catch (const std::exception &error) {
        view->setPlainText(
            QStringLiteral("%1 indisponible : %2").arg(view_name, QString::fromUtf8(error.what())));
    }
}

} // namespace

QWidget *MainWindow::dashboard_tab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    dashboard_summary = report_view(220);
    dashboard_ranked = new QTableWidget(0, 5);
    dashboard_ranked->setHorizontalHeaderLabels({QStringLiteral("Priorité"),
                                                 QStringLiteral("Score"), QStringLiteral("Domaine"),
                                                 QStringLiteral("Raison"), QStringLiteral("URL")});
    QHeaderView *header = dashboard_ranked->horizontalHeader();
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    header->setSectionResizeMode(4, QHeaderView::Stretch);
    dashboard_ranked->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    layout->addWidget(section_title(QStringLiteral("Tableau de bord Ombrelis")));
    layout->addWidget(dashboard_summary);
    layout->addWidget(new QLabel(QStringLiteral("Résultats classés par importance :")));
    layout->addWidget(dashboard_ranked, 1);
    return page;
}

namespace {

QWidget *report_page(QObject *context, const QString &title, const QString &button_text,
                     QTextEdit *view, const std::function<void()> &refresh)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *button = new QPushButton(button_text);
    QObject::connect(button, &QPushButton::clicked, context, refresh);
    layout->addWidget(section_title(title));
    layout->addWidget(button);
    layout->addWidget(view, 1);
    return page;
}

} // namespace

QWidget *MainWindow::action_tab()
{
    action_output = report_view(520);
    return report_page(this, QStringLiteral("Assistant d'analyse et plan d'action"),
                       QStringLiteral("🧭 Générer le plan d'action"), action_output,
                       [this] { refresh_action_assistant(); });
}

QWidget *MainWindow::core_ai_tab()
{
    core_ai_output = report_view(560);
    return report_page(this, QStringLiteral("CORE AI — Synthèse intelligente"),
                       QStringLiteral("🤖 Générer l'analyse CORE AI"), core_ai_output,
                       [this] { refresh_core_ai(); });
}

QWidget *MainWindow::core_graph_tab()
{
    core_graph_output = report_view(560);
    return report_page(this, QStringLiteral("CORE Graph — Carte de propagation"),
                       QStringLiteral("🕸 Générer la carte"), core_graph_output,
                       [this] { refresh_core_graph(); });
}

void MainWindow::refresh_dashboard()
{
    const QList<RankedResult> ranked = scoring.rank_results(last_query, current_results, 50);
    const int email_count = static_cast<int>(safe_emails().size());
    const int phone_count = static_cast<int>(all_phones().size());
    const int address_count = static_cast<int>(all_addresses().size());
    const int total_urls = static_cast<int>(current_results.size());
    const int domain_count = static_cast<int>(scan_stats.size());

    const ExposureSummary exposure
        = exposure_engine.compute(ranked, email_count, phone_count, address_count, domain_count);
    QString summary = exposure_engine.format_summary(exposure);
    summary += QStringLiteral("\nRecherche : %1\nURLs générées : %2\n\nConseil Ombrelis :\n"
                              "Traiter d'abord les domaines avec RGPD, Privacy, DPO, Contact ou "
                              "Mentions légales.\n")
                   .arg(last_query, QString::number(total_urls));
    dashboard_summary->setPlainText(summary);

    dashboard_ranked->setRowCount(0);
    for (const RankedResult &result : ranked) {
        const int row = dashboard_ranked->rowCount();
        dashboard_ranked->insertRow(row);
        dashboard_ranked->setItem(row, 0,
                                  read_only_item(result.stars + QLatin1Char(' ') + result.level));
        dashboard_ranked->setItem(row, 1, read_only_item(QString::number(result.score)));
        dashboard_ranked->setItem(row, 2, read_only_item(result.domain));
        dashboard_ranked->setItem(row, 3, read_only_item(result.reasons));
        QTableWidgetItem *url = read_only_item(result.url);
        url->setForeground(QColor(Qt::cyan));
        dashboard_ranked->setItem(row, 4, url);
    }

    try {
        memory.save_snapshot(last_query, total_urls, email_count, phone_count, address_count,
                             exposure.high + exposure.important, summary);
    } catch (...) {
        // The history only misses this scan; the dashboard stays filled.
    }
}

void MainWindow::refresh_action_assistant()
{
    fill_report(action_output, QStringLiteral("Assistant"), [this] {
        const QList<RankedResult> ranked = scoring.rank_results(last_query, current_results, 50);
        return action_assistant.build_recommendations(
            last_query, ranked, static_cast<int>(safe_emails().size()),
            static_cast<int>(all_phones().size()), static_cast<int>(all_addresses().size()));
    });
}

void MainWindow::refresh_core_ai()
{
    fill_report(core_ai_output, QStringLiteral("CORE AI"), [this] {
        const QList<RankedResult> ranked = scoring.rank_results(last_query, current_results, 50);
        const int email_count = static_cast<int>(safe_emails().size());
        const int phone_count = static_cast<int>(all_phones().size());
        const int address_count = static_cast<int>(all_addresses().size());
        const ExposureSummary exposure = exposure_engine.compute(
            ranked, email_count, phone_count, address_count, static_cast<int>(scan_stats.size()));
        return core_ai.build_scan_brief(last_query, exposure, ranked, email_count, phone_count,
                                        address_count);
    });
}

void MainWindow::refresh_core_graph()
{
    fill_report(core_graph_output, QStringLiteral("CORE Graph"), [this] {
        return core_graph.build_graph_text(last_query, urls(), safe_emails(), all_phones(),
                                           all_addresses());
    });
}
