#include "ui/main_window.h"

#include "config.h"
#include "database/json_string_list.h"
#include "ui/sorted_list_box.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int GROUP_EMAIL_LIMIT = 25;
constexpr int URL_TEXT_LIMIT = 50;

QTextEdit *text_box(int minimum_height, Qt::ScrollBarPolicy vertical)
{
    auto *box = new QTextEdit;
    box->setMinimumHeight(minimum_height);
    box->setVerticalScrollBarPolicy(vertical);
    return box;
}

// Union of the values seen in this run and the stored ones, distinct, in code-point order.
// The database lists its values in byte order of their UTF-8 text, which is code-point order,
// so the few values of this run are merged in rather than the whole list sorted again.
QStringList sorted_union(const QSet<QString> &in_memory, QStringList stored)
{
    if (!std::is_sorted(stored.cbegin(), stored.cend(), code_point_less))
        std::sort(stored.begin(), stored.end(), code_point_less);
    QStringList recent(in_memory.cbegin(), in_memory.cend());
    std::sort(recent.begin(), recent.end(), code_point_less);
    QStringList merged;
    merged.reserve(stored.size() + recent.size());
    std::set_union(stored.cbegin(), stored.cend(), recent.cbegin(), recent.cend(),
                   std::back_inserter(merged), code_point_less);
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    return merged;
}

} // namespace

QWidget *MainWindow::collect_tab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    email_label = new QLabel(QStringLiteral("Adresses email regroupées : 0 / 25"));
    email_box = text_box(115, Qt::ScrollBarAlwaysOn);
    phone_label = new QLabel(QStringLiteral("Téléphones collectés : 0"));
    phone_box = text_box(90, Qt::ScrollBarAlwaysOn);
    addr_label = new QLabel(QStringLiteral("Adresses postales collectées : 0"));
    addr_box = text_box(110, Qt::ScrollBarAlwaysOn);
    phone_list_view = std::make_unique<SortedListBox>(phone_box, QStringLiteral("\n"));
    address_list_view = std::make_unique<SortedListBox>(addr_box, QStringLiteral("\n\n"));
    analysis_label = new QLabel(QStringLiteral("Analyse intelligente : pistes pertinentes"));
    analysis_box = text_box(145, Qt::ScrollBarAlwaysOn);
    analysis_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    analysis_box->setPlaceholderText(
        QStringLiteral("Les pistes pertinentes apparaîtront ici après le scan."));
    subject = new QLineEdit(req.subject());
    data_box = text_box(100, Qt::ScrollBarAsNeeded);
    body = text_box(165, Qt::ScrollBarAlwaysOn);
    body->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto *buttons = new QHBoxLayout;
    auto *generate = new QPushButton(QStringLiteral("📝 Générer message groupé"));
    connect(generate, &QPushButton::clicked, this,
            [this] { guarded(QStringLiteral("Message groupé"), [this] { generate_group(); }); });
    auto *send = new QPushButton(QStringLiteral("📨 Préparer envoi groupé"));
    connect(send, &QPushButton::clicked, this,
            [this] { guarded(QStringLiteral("Envoi groupé"), [this] { open_group(); }); });
    auto *export_button = new QPushButton(QStringLiteral("📄 Export emails"));
    connect(export_button, &QPushButton::clicked, this, &MainWindow::export_emails);
    buttons->addWidget(generate);
    buttons->addWidget(send);
    buttons->addWidget(export_button);
    buttons->addStretch();

    layout->addWidget(email_label);
    layout->addWidget(email_box);
    layout->addWidget(phone_label);
    layout->addWidget(phone_box);
    layout->addWidget(addr_label);
    layout->addWidget(addr_box);
    layout->addWidget(analysis_label);
    layout->addWidget(analysis_box);
    layout->addWidget(new QLabel(QStringLiteral("Sujet")));
    layout->addWidget(subject);
    layout->addWidget(new QLabel(QStringLiteral("Données à supprimer")));
    layout->addWidget(data_box);
    layout->addWidget(new QLabel(QStringLiteral("Message")));
    layout->addWidget(body);
    layout->addLayout(buttons);
    return page;
}

QStringList MainWindow::safe_emails() const
{
    QStringList list = sorted_union(emails, db.list_collected_emails());
    if (list.size() > GROUP_EMAIL_LIMIT)
        list.resize(GROUP_EMAIL_LIMIT);
    return list;
}

QStringList MainWindow::all_phones() const
{
    return sorted_union(phones, db.list_collected_phones());
}

QStringList MainWindow::all_addresses() const
{
    return sorted_union(addresses, db.list_collected_addresses());
}

void MainWindow::refresh_collect()
{
    const QStringList mails = safe_emails();
    const QStringList phone_list = all_phones();
    const QStringList address_list = all_addresses();

    email_label->setText(QStringLiteral("Adresses email regroupées : %1 / 25").arg(mails.size()));
    email_box->setPlainText(mails.join(QLatin1Char('\n')));
    phone_label->setText(QStringLiteral("Téléphones collectés : %1").arg(phone_list.size()));
    phone_list_view->show(phone_list);
    addr_label->setText(
        QStringLiteral("Adresses postales collectées : %1").arg(address_list.size()));
    address_list_view->show(address_list);
}

QString MainWindow::url_text() const
{
    const QStringList all = urls();
    if (all.isEmpty())
        return QStringLiteral("[URLs listées dans Ombrelis Pro]");
    QStringList lines;
    for (qsizetype i = 0; i < std::min<qsizetype>(all.size(), URL_TEXT_LIMIT); ++i)
        lines.append(QStringLiteral("- ") + all.at(i));
    return lines.join(QLatin1Char('\n'));
}

void MainWindow::generate_group()
{
    const QString data = data_box->toPlainText().trimmed();
    auto or_placeholder = [](const QString &text, const QString &placeholder) {
        return text.isEmpty() ? placeholder : text;
    };
    const QStringList lines = {
        QStringLiteral("Bonjour,"),
        QString(),
        QStringLiteral("Je vous contacte au sujet des pages suivantes listées dans Ombrelis Pro :"),
        QString(),
        url_text(),
        QString(),
        QStringLiteral("Ces pages font apparaître des données personnelles me concernant :"),
        data.isEmpty() ? classifier.detect(last_query) : data,
        QString(),
        QStringLiteral("Contacts recensés :"),
        QStringLiteral("Emails fiables :"),
        or_placeholder(email_box->toPlainText(), QStringLiteral("[Aucun]")),
        QString(),
        QStringLiteral("Téléphones :"),
        or_placeholder(phone_box->toPlainText(), QStringLiteral("[Aucun]")),
        QString(),
        QStringLiteral("Adresses postales :"),
        or_placeholder(addr_box->toPlainText(), QStringLiteral("[Aucune]")),
        QString(),
        QStringLiteral("Conformément au RGPD, je vous demande de supprimer ces informations ou "
                       "de les désindexer."),
        QString(),
        QStringLiteral("Cordialement,"),
        QString(),
        DEFAULT_USER_FIRSTNAME,
        QString(),
        QStringLiteral("---"),
        BRAND_NAME,
        BRAND_SLOGAN,
        BRAND_SITE,
    };
    body->setPlainText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    audio->repair();
}

void MainWindow::open_group()
{
    if (body->toPlainText().trimmed().isEmpty())
        generate_group();
    const QStringList mails = safe_emails();
    if (mails.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Aucun email"),
                             QStringLiteral("Aucun email fiable collecté."));
        return;
    }
    if (!mailer.open_group_mail_client(mails, subject->text(), body->toPlainText())) {
        const QString message = QStringLiteral(
            "⚠ Le client de messagerie n'a pas pu être ouvert (aucun client configuré, ou "
            "message trop long pour lui).");
        log(message);
        statusBar()->showMessage(message);
    }
}

void MainWindow::export_emails()
{
    QString path;
    try {
        path = exporter.export_emails(safe_emails());
    } catch (const std::exception &error) {
        const QString message = QStringLiteral("Export des emails impossible : %1")
                                    .arg(QString::fromUtf8(error.what()));
        log(QStringLiteral("⚠ ") + message);
        statusBar()->showMessage(QStringLiteral("⚠ ") + message);
        QMessageBox::warning(this, QStringLiteral("Export impossible"), message);
        return;
    }
    QMessageBox::information(this, QStringLiteral("Export"), QDir::toNativeSeparators(path));
}
