#include "ui/main_window.h"

#include "config.h"
#include "ui/foreground_delegate.h"
#include "ui/line_edit_limit.h"
#include "ui/scan_session.h"
#include "ui/widget_factory.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

QWidget *MainWindow::search_tab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *row = new QHBoxLayout;
    m_query = new QLineEdit;
    m_query->setPlaceholderText(QStringLiteral("Numéro, email, pseudo, nom, ancien site..."));
    connect(m_query, &QLineEdit::returnPressed, this, &MainWindow::run_search);
    new LineEditLimit(m_query, QUERY_MAX_LENGTH, [this] {
        statusBar()->showMessage(
            QStringLiteral("⚠ Texte refusé : le champ de recherche accepte au plus %1 caractères.")
                .arg(QUERY_MAX_LENGTH));
    });
    auto *button = new QPushButton(QStringLiteral("🔎 Rechercher"));
    connect(button, &QPushButton::clicked, this, &MainWindow::run_search);
    m_sound = new QCheckBox(QStringLiteral("Sound ON"));
    m_sound->setChecked(true);
    connect(m_sound, &QCheckBox::stateChanged, this,
            [this](int state) { set_global_sound(state != Qt::Unchecked); });
    row->addWidget(m_query, 1);
    row->addWidget(button);
    row->addWidget(m_sound);

    m_table = new QTableWidget(0, 6);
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
        if (const QTableWidgetItem *item = m_table->item(row_index, 3))
            QDesktopServices::openUrl(QUrl(item->text()));
    });

    layout->addLayout(row);
    layout->addWidget(m_table);
    return page;
}

void MainWindow::add_row(const SearchResult &result)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    const QString values[] = {QString::number(result.score),
                              result.source_type,
                              result.title,
                              result.url,
                              result.flags,
                              result.snippet};
    for (int column = 0; column < 6; ++column) {
        QTableWidgetItem *item = widgets::read_only_item(values[column]);
        item->setForeground(column == 3 ? QColor(Qt::cyan) : QColor(Qt::white));
        item->setBackground(QColor(Qt::darkBlue));
        m_table->setItem(row, column, item);
    }
}

QStringList MainWindow::urls() const
{
    QStringList list;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        if (const QTableWidgetItem *item = m_table->item(row, 3))
            list.append(item->text());
    }
    return list;
}

void MainWindow::run_search()
{
    guarded(QStringLiteral("Recherche interrompue, enregistrement impossible"),
            [this] { run_search_steps(); });
}

void MainWindow::run_search_steps()
{
    const QString q = m_query->text().trimmed();
    if (m_session->busy() && !q.isEmpty()) {
        // The running scan keeps its own results and state.
        statusBar()->showMessage(
            QStringLiteral("⚠ Un scan se termine encore : relancez la recherche dans un instant."));
        return;
    }
    m_last_query = q;
    if (q.isEmpty())
        return;
    m_scan_start = m_scan_news.mark();

    m_tabs->setCurrentIndex(1);
    m_scan_started_at = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    m_scan_heartbeat_step = 0;
    set_scan_ui(ScanPhase::Running, QStringLiteral("Temps restant estimé : calcul..."));
    m_scan_activity_label->setText(QStringLiteral("Activité : démarrage du scan..."));
    m_scan_stats.clear();
    update_scan_percent(1);
    log(QStringLiteral("Recherche lancée : %1").arg(q));
    QCoreApplication::processEvents();
    m_audio->scan();

    m_rgpd_data->setPlainText(m_classifier.detect(q));
    m_data_box->setPlainText(m_classifier.detect(q));
    m_b_phone->setText(q);

    const qint64 search_id = m_db.create_search(q);
    const QList<SearchResult> results = m_core_search.prepare_results(m_engine.search(q));
    m_current_results = results;
    m_table->setRowCount(0);
    int i = 0;
    for (const SearchResult &result : results) {
        m_db.add_result(search_id, result.title, result.url, result.snippet, result.source_type,
                        result.score);
        add_row(result);
        log(QStringLiteral("%1 -> %2").arg(result.title, result.url));
        if (++i % 10 == 0)
            QCoreApplication::processEvents();
    }
    statusBar()->showMessage(QStringLiteral("Recherche générée, scan contacts en cours..."));
    log(QStringLiteral("Début du scan contacts approfondi — sources élargies, progression "
                       "affichée toutes les 5 secondes maximum."));
    start_scan();
}

void MainWindow::show_results(const QString &term, const QList<SearchResult> &results)
{
    m_last_query = term;
    m_current_results = results;
    m_table->setRowCount(0);
    for (const SearchResult &result : results)
        add_row(result);
}
