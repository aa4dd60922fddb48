#include "ui/main_window.h"

#include "config.h"
#include "ui/line_edit_limit.h"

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
    query = new QLineEdit;
    query->setPlaceholderText(QStringLiteral("Numéro, email, pseudo, nom, ancien site..."));
    connect(query, &QLineEdit::returnPressed, this, &MainWindow::run_search);
    new LineEditLimit(query, QUERY_MAX_LENGTH, [this] {
        statusBar()->showMessage(
            QStringLiteral("⚠ Texte refusé : le champ de recherche accepte au plus %1 caractères.")
                .arg(QUERY_MAX_LENGTH));
    });
    auto *button = new QPushButton(QStringLiteral("🔎 Rechercher"));
    connect(button, &QPushButton::clicked, this, &MainWindow::run_search);
    sound = new QCheckBox(QStringLiteral("Sound ON"));
    sound->setChecked(true);
    connect(sound, &QCheckBox::stateChanged, this,
            [this](int state) { set_global_sound(state != Qt::Unchecked); });
    row->addWidget(query, 1);
    row->addWidget(button);
    row->addWidget(sound);

    table = new QTableWidget(0, 6);
    table->setHorizontalHeaderLabels({QStringLiteral("Score"), QStringLiteral("Type"),
                                      QStringLiteral("Titre"), QStringLiteral("URL cliquable"),
                                      QStringLiteral("Flags"), QStringLiteral("Extrait")});
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    header->setSectionResizeMode(3, QHeaderView::Stretch);
    header->setSectionResizeMode(4, QHeaderView::Stretch);
    table->setAlternatingRowColors(false);
    table->setWordWrap(true);
    table->verticalHeader()->setDefaultSectionSize(42);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(table, &QTableWidget::cellDoubleClicked, this, [this](int row_index, int) {
        if (const QTableWidgetItem *item = table->item(row_index, 3))
            QDesktopServices::openUrl(QUrl(item->text()));
    });

    layout->addLayout(row);
    layout->addWidget(table);
    return page;
}

void MainWindow::add_row(const SearchResult &result)
{
    const int row = table->rowCount();
    table->insertRow(row);
    const QString values[] = {QString::number(result.score),
                              result.source_type,
                              result.title,
                              result.url,
                              result.flags,
                              result.snippet};
    for (int column = 0; column < 6; ++column) {
        auto *item = new QTableWidgetItem(values[column]);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        item->setForeground(column == 3 ? QColor(Qt::cyan) : QColor(Qt::white));
        item->setBackground(QColor(Qt::darkBlue));
        table->setItem(row, column, item);
    }
}

QStringList MainWindow::urls() const
{
    QStringList list;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (const QTableWidgetItem *item = table->item(row, 3))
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
    const QString q = query->text().trimmed();
    last_query = q;
    if (q.isEmpty())
        return;

    tabs->setCurrentIndex(1);
    scan_started_at = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    scan_heartbeat_step = 0;
    set_scan_ui(QStringLiteral("Recherche en cours"),
                QStringLiteral("Temps restant estimé : calcul..."));
    scan_activity_label->setText(QStringLiteral("Activité : démarrage du scan..."));
    scan_stats.clear();
    update_scan_percent(1);
    log(QStringLiteral("Recherche lancée : %1").arg(q));
    QCoreApplication::processEvents();
    audio->scan();

    rgpd_data->setPlainText(classifier.detect(q));
    data_box->setPlainText(classifier.detect(q));
    b_phone->setText(q);

    const qint64 search_id = db.create_search(q);
    const QList<SearchResult> results = core_search.prepare_results(engine.search(q));
    current_results = results;
    table->setRowCount(0);
    int i = 0;
    for (const SearchResult &result : results) {
        db.add_result(search_id, result.title, result.url, result.snippet, result.source_type,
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
