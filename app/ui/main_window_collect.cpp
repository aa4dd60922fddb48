#include "ui/main_window.h"

#include "config.h"
#include "database/json_string_list.h"
#include "privacy/group_message_builder.h"
#include "privacy/url_list_text.h"
#include "ui/identity_notice.h"
#include "ui/scan_session.h"
#include "ui/sorted_list_box.h"
#include "ui/widget_factory.h"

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

void insert_sorted(QStringList &list, const QString &value)
{
    const auto at = std::lower_bound(list.begin(), list.end(), value, code_point_less);
    if (at == list.end() || *at != value)
        list.insert(at, value);
}

} // namespace

QWidget *MainWindow::collect_tab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    m_email_label = new QLabel(QStringLiteral("Adresses email regroupées : 0 / 25"));
    m_email_box = widgets::text_box(115, true);
    m_phone_label = new QLabel(QStringLiteral("Téléphones collectés : 0"));
    m_phone_box = widgets::text_box(90, true);
    m_addr_label = new QLabel(QStringLiteral("Adresses postales collectées : 0"));
    m_addr_box = widgets::text_box(110, true);
    m_phone_list_view = std::make_unique<SortedListBox>(m_phone_box, QStringLiteral("\n"));
    m_address_list_view = std::make_unique<SortedListBox>(m_addr_box, QStringLiteral("\n\n"));
    m_analysis_label = new QLabel(QStringLiteral("Analyse intelligente : pistes pertinentes"));
    m_analysis_box = widgets::text_box(145, true);
    m_analysis_box->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_analysis_box->setPlaceholderText(
        QStringLiteral("Les pistes pertinentes apparaîtront ici après le scan."));
    m_subject = widgets::long_line_edit(m_req.subject());
    m_data_box = widgets::text_box(100, false);
    m_body = widgets::text_box(165, true);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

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

    layout->addWidget(identity_notice());
    layout->addWidget(m_email_label);
    layout->addWidget(m_email_box);
    layout->addWidget(m_phone_label);
    layout->addWidget(m_phone_box);
    layout->addWidget(m_addr_label);
    layout->addWidget(m_addr_box);
    layout->addWidget(m_analysis_label);
    layout->addWidget(m_analysis_box);
    layout->addWidget(new QLabel(QStringLiteral("Sujet")));
    layout->addWidget(m_subject);
    layout->addWidget(new QLabel(QStringLiteral("Données à supprimer")));
    layout->addWidget(m_data_box);
    layout->addWidget(new QLabel(QStringLiteral("Message")));
    layout->addWidget(m_body);
    layout->addLayout(buttons);
    return page;
}

const MainWindow::CollectedLists &MainWindow::collected() const
{
    if (!m_collected || !m_session->busy()) {
        m_collected = CollectedLists {
            sorted_union(m_found.emails, m_db.list_collected_emails()),
            sorted_union(m_found.phones, m_db.list_collected_phones()),
            sorted_union(m_found.addresses, m_db.list_collected_addresses()),
        };
    }
    return *m_collected;
}

void MainWindow::remember_collected(QStringList CollectedLists::*list, const QString &value)
{
    if (m_collected)
        insert_sorted((*m_collected).*list, value);
}

QStringList MainWindow::safe_emails_of(const CollectedLists &lists)
{
    return lists.emails.mid(0, GROUP_EMAIL_LIMIT);
}

QStringList MainWindow::safe_emails() const
{
    return safe_emails_of(collected());
}

QStringList MainWindow::all_phones() const
{
    return collected().phones;
}

QStringList MainWindow::all_addresses() const
{
    return collected().addresses;
}

void MainWindow::refresh_collect()
{
    const CollectedLists &lists = collected();
    const QStringList mails = safe_emails_of(lists);
    m_email_label->setText(QStringLiteral("Adresses email regroupées : %1 / 25").arg(mails.size()));
    const QString email_text = mails.join(QLatin1Char('\n'));
    if (m_email_box->toPlainText() != email_text)
        m_email_box->setPlainText(email_text);
    m_phone_label->setText(QStringLiteral("Téléphones collectés : %1").arg(lists.phones.size()));
    m_phone_list_view->show(lists.phones);
    m_addr_label->setText(
        QStringLiteral("Adresses postales collectées : %1").arg(lists.addresses.size()));
    m_address_list_view->show(lists.addresses);
}

QString MainWindow::url_text() const
{
    return UrlListText::text(urls());
}

void MainWindow::generate_group()
{
    const UserIdentity identity = m_identity.identity();
    const GroupMessageBuilder builder(Signer {identity.first_name, identity.email});
    m_body->setPlainText(
        builder.body({urls(), m_data_box->toPlainText(), m_last_query, m_email_box->toPlainText(),
                      m_phone_box->toPlainText(), m_addr_box->toPlainText()}));
    m_audio->repair();
}

void MainWindow::open_group()
{
    if (m_body->toPlainText().trimmed().isEmpty())
        generate_group();
    const QStringList mails = safe_emails();
    if (mails.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Aucun email"),
                             QStringLiteral("Aucun email fiable collecté."));
        return;
    }
    if (!m_mailer.open_group_mail_client(mails, m_subject->text(), m_body->toPlainText())) {
        const QString message = QStringLiteral(
            "⚠ Le client de messagerie n'a pas pu être ouvert (aucun client configuré, ou "
            "message trop long pour lui).");
        log(message);
        statusBar()->showMessage(message);
        return;
    }
    save_group_requests(mails);
}

void MainWindow::export_emails()
{
    QString path;
    try {
        path = m_exporter.export_emails(safe_emails());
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
