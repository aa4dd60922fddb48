/*
 * Builds the page of collected contacts and runs its group message and its e-mail export. Labels,
 * boxes, recipients and export all read one merged snapshot of the stored contacts and the scan's
 * finds. While a scan is busy that snapshot is kept and patched one value at a time; otherwise
 * each read rebuilds it. The message body quotes the text of the boxes, so it reflects what the
 * last refresh put there. The group requests are saved only once the mail client has opened.
 */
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

// Expects `list` already in code-point order, which the binary search relies on, and keeps it
// ordered and without duplicates: "b" added to {"a", "c"} goes before "c", while adding "a"
// changes nothing.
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

    // Labels made from an empty set of contacts give the page its zero state in the same wording a
    // later refresh uses.
    m_email_label = new QLabel(CollectedContacts().email_label());
    m_email_box = widgets::text_box(115, true);
    m_phone_label = new QLabel(CollectedContacts().phone_label());
    m_phone_box = widgets::text_box(90, true);
    m_addr_label = new QLabel(CollectedContacts().address_label());
    m_addr_box = widgets::text_box(110, true);
    // The list views write into the boxes, so the boxes have to exist first. Phones are separated
    // by a line break, addresses by a blank line.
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

const CollectedContacts &MainWindow::collected() const
{
    // During a scan an existing snapshot is reused, which spares a database read for each find.
    // Once the session is idle every call reads again. The result refers to the member itself, so
    // a later idle call replaces what an earlier reference shows.
    if (!m_collected || !m_session->busy())
        m_collected
            = m_db.list_collected().merged_with(m_found.emails, m_found.phones, m_found.addresses);
    return *m_collected;
}

// `list` selects which of the three lists receives the value. Without a snapshot there is nothing
// to patch: the next call to collected() builds one in full.
void MainWindow::remember_collected(QStringList CollectedContacts::*list, const QString &value)
{
    if (!m_collected)
        return;
    // The e-mails hold the first ones only: the first of them and the new value are the
    // first of all.
    QStringList &values = (*m_collected).*list;
    insert_sorted(values, value);
    // With a limit of 3, for example, adding "b" to {"a", "c", "d"} pushes "d" out, and adding "e"
    // instead places it last and cuts it at once.
    if (list == &CollectedContacts::emails && values.size() > CollectedContacts::GROUP_EMAIL_LIMIT)
        values.resize(CollectedContacts::GROUP_EMAIL_LIMIT);
}

QStringList MainWindow::safe_emails() const
{
    return collected().emails;
}

void MainWindow::refresh_collect()
{
    const CollectedContacts &lists = collected();
    m_email_label->setText(lists.email_label());
    const QString email_text = lists.emails.join(QLatin1Char('\n'));
    // Setting the text resets the cursor and the scroll position, so an unchanged list is left
    // alone.
    if (m_email_box->toPlainText() != email_text)
        m_email_box->setPlainText(email_text);
    m_phone_label->setText(lists.phone_label());
    m_phone_list_view->show(lists.phones);
    m_addr_label->setText(lists.address_label());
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
    // Replaces whatever the body held, including text typed by hand. The contacts come from the
    // boxes, not from the snapshot.
    m_body->setPlainText(
        builder.body({urls(), m_data_box->toPlainText(), m_last_query, m_email_box->toPlainText(),
                      m_phone_box->toPlainText(), m_addr_box->toPlainText()}));
    m_audio->repair();
}

void MainWindow::open_group()
{
    // Only a blank body is generated here; a letter already written or edited goes out as it
    // stands.
    if (m_body->toPlainText().trimmed().isEmpty())
        generate_group();
    // Read once, so that the addresses given to the mail client and those saved as requests are
    // the same, even if the snapshot is rebuilt in between.
    const QStringList mails = safe_emails();
    if (mails.isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("Aucun email"),
                             QStringLiteral("Aucun email fiable collecté."));
        return;
    }
    // A client that did not open ends the method here, before any request is saved.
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

// The button calls this slot directly, so failures are caught here: an exception must not escape
// into Qt's event loop. A failure reaches the log, the status bar and a dialog.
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
