#include "ui/main_window.h"

#include "config.h"
#include "database/json_string_list.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <utility>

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

// What a pasted list may hold: enough for long lists and long lines, and bounded so that
// the analysis and its table stay within a few seconds and some tens of megabytes.
constexpr int FRAUD_INPUT_MAX_CHARACTERS = 5'000'000;
constexpr int FRAUD_INPUT_MAX_LINES = 100'000;

// Any Unicode decimal digit, including those outside the Basic Multilingual Plane.
bool has_digit(const QString &text)
{
    const QList<uint> points = text.toUcs4();
    return std::any_of(points.cbegin(), points.cend(),
                       [](uint c) { return QChar::isDigit(char32_t(c)); });
}

// Pasted lists longer than this are imported one slice per event-loop turn.
constexpr qsizetype FRAUD_IMPORT_SLICE = 5'000;
const QString FRAUD_IMPORT_TYPE = QStringLiteral("auto");
const QString FRAUD_IMPORT_SOURCE = QStringLiteral("utilisateur");

// Imports a long pasted list one slice at a time from the event loop, so that the window
// keeps painting and answering; each slice is one import, so the reports of the slices
// already done stay stored when one fails, and the count is the sum of the slices' counts.
// While it runs, the pasted list and the fraud buttons are locked. Owned by the window.
class SlicedFraudImport : public QObject
{
public:
    static inline const QString NAME = QStringLiteral("sliced_fraud_import");
    using Finish = std::function<void(int count)>;
    using Fail = std::function<void(const std::exception &error)>;

    SlicedFraudImport(MainWindow *window, QStringList lines, Finish finish, Fail fail)
        : QObject(window),
          window_(window),
          lines_(std::move(lines)),
          finish_(std::move(finish)),
          fail_(std::move(fail))
    {
        setObjectName(NAME);
        set_locked(true);
        connect(&timer_, &QTimer::timeout, this, &SlicedFraudImport::import_next_slice);
        timer_.start(0);
    }

private:
    void import_next_slice()
    {
        try {
            const QStringList slice = lines_.mid(next_, FRAUD_IMPORT_SLICE);
            count_ += window_->fraud_detector.import_lines(slice, FRAUD_IMPORT_TYPE,
                                                           FRAUD_IMPORT_SOURCE);
            next_ += slice.size();
            if (next_ < lines_.size()) {
                window_->statusBar()->showMessage(
                    QStringLiteral("Import des signalements : %1 / %2 lignes…")
                        .arg(next_)
                        .arg(lines_.size()));
                return;
            }
            end();
            finish_(count_);
        } catch (const std::exception &error) {
            end();
            fail_(error);
        }
        deleteLater();
    }

    void end()
    {
        timer_.stop();
        set_locked(false);
        window_->statusBar()->clearMessage();
    }

    void set_locked(bool locked)
    {
        window_->fraud_input->setReadOnly(locked);
        for (QPushButton *button :
             window_->fraud_input->parentWidget()->findChildren<QPushButton *>())
            button->setEnabled(!locked);
    }

    MainWindow *window_;
    QStringList lines_;
    Finish finish_;
    Fail fail_;
    QTimer timer_;
    qsizetype next_ = 0;
    int count_ = 0;
};

} // namespace

QWidget *MainWindow::fraud_tab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *title
        = new QLabel(QStringLiteral("Détection fraude — numéros, emails, domaines signalés"));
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
    layout->addWidget(new QLabel(QStringLiteral("Analyse locale prudente : le logiciel signale un "
                                                "risque, il n'accuse pas juridiquement.")));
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
            const QString domain
                = result.url.isEmpty() ? QString() : core_graph.domain_from_url(result.url);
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

QStringList MainWindow::pasted_fraud_lines() const
{
    // Counted on the document, before the text is copied out of it.
    if (fraud_input->document()->characterCount() - 1 > FRAUD_INPUT_MAX_CHARACTERS)
        throw std::length_error(
            QStringLiteral("La liste collée est trop longue : %1 caractères au plus.")
                .arg(QLocale(QLocale::French).toString(FRAUD_INPUT_MAX_CHARACTERS))
                .toStdString());
    const QStringList lines = fraud_input->toPlainText().split(u'\n');
    const auto filled = std::count_if(lines.cbegin(), lines.cend(), [](const QString &line) {
        return !line.trimmed().isEmpty();
    });
    if (filled > FRAUD_INPUT_MAX_LINES)
        throw std::length_error(
            QStringLiteral("La liste collée compte trop de lignes : %1 lignes au plus.")
                .arg(QLocale(QLocale::French).toString(FRAUD_INPUT_MAX_LINES))
                .toStdString());
    return lines;
}

void MainWindow::refresh_fraud_analysis()
{
    try {
        QStringList mail_input = safe_emails();
        QStringList phone_input = all_phones();
        QStringList domain_input = domains_from_current_results();
        for (const QString &raw : pasted_fraud_lines()) {
            const QString line = raw.trimmed();
            if (line.isEmpty())
                continue;
            if (line.contains(u'@')) {
                mail_input.append(line);
            } else if (has_digit(line)) {
                phone_input.append(line);
            } else {
                QString host = line;
                host.remove(QStringLiteral("https://"));
                host.remove(QStringLiteral("http://"));
                const qsizetype slash = host.indexOf(u'/');
                if (slash >= 0)
                    host.truncate(slash);
                domain_input.append(host);
            }
        }

        const QList<FraudVerdict> verdicts
            = fraud_detector.analyze_all(mail_input, phone_input, domain_input);
        fraud_table->setUpdatesEnabled(false);
        fraud_table->setRowCount(0);
        fraud_table->setRowCount(static_cast<int>(verdicts.size()));
        for (int row = 0; row < verdicts.size(); ++row) {
            const FraudVerdict &verdict = verdicts[row];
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
        fraud_table->setUpdatesEnabled(true);
        refresh_fraud_reports();
    } catch (const std::exception &error) {
        fraud_table->setUpdatesEnabled(true);
        QMessageBox::warning(this, QStringLiteral("Analyse fraude"), error_text(error));
    }
}

void MainWindow::add_fraud_reports_from_input()
{
    if (findChild<QObject *>(SlicedFraudImport::NAME, Qt::FindDirectChildrenOnly))
        return;
    // After the import: the sound, the count, then the analysis with the new reports.
    const auto finish = [this](int count) {
        audio->success();
        QMessageBox::information(
            this, QStringLiteral("Signalements ajoutés"),
            QStringLiteral("%1 signalement(s) ajouté(s) à la base locale.").arg(count));
        refresh_fraud_analysis();
        refresh_fraud_reports();
    };
    const auto fail = [this](const std::exception &error) {
        QMessageBox::warning(this, QStringLiteral("Import signalements"), error_text(error));
    };
    try {
        QStringList lines = pasted_fraud_lines();
        if (lines.size() <= FRAUD_IMPORT_SLICE) {
            finish(fraud_detector.import_lines(lines, FRAUD_IMPORT_TYPE, FRAUD_IMPORT_SOURCE));
            return;
        }
        new SlicedFraudImport(this, std::move(lines), finish, fail);
    } catch (const std::exception &error) {
        fail(error);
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
    const QString url
        = rgpd_url->text().isEmpty() ? QStringLiteral("[URL concernée]") : rgpd_url->text();
    rgpd_out->setPlainText(
        req.build(url, QString(), rgpd_data->toPlainText(), rgpd_name->text(), last_query));
}

void MainWindow::gen_bloctel()
{
    const QString phone = b_phone->text().isEmpty() ? last_query : b_phone->text();
    b_out->setPlainText(bloctel.build(phone, url_text(), b_caller->text(), b_company->text(),
                                      b_date->text(), b_notes->toPlainText()));
}
