/*
 * Fills a small form from the identity store and writes it back when the user saves. The
 * constructor builds the widgets and then calls load(). save() gathers the fields into one
 * identity, checks the e-mail address, stores the identity, and only then emits saved() and closes
 * the dialog. A refused address or a store that throws leaves the dialog open with the typed text
 * intact and a message in the error label.
 */
#include "ui/dialogs/identity_dialog.h"

#include "mailer/email_hygiene.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit *line_edit(const QString &object_name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(object_name);
    return edit;
}

} // namespace

// The store is held by reference, so it has to outlive the dialog.
IdentityDialog::IdentityDialog(IdentityStore &store, QWidget *parent)
    : QDialog(parent), m_store(store)
{
    setWindowTitle(QStringLiteral("👤 Mon identité"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Ces informations restent sur cet ordinateur : elles ne sont envoyées "
                       "nulle part.")));

    m_first_name = line_edit(QStringLiteral("identity_first_name"));
    m_last_name = line_edit(QStringLiteral("identity_last_name"));
    m_email = line_edit(QStringLiteral("identity_email"));
    m_postal_address = new QPlainTextEdit;
    m_postal_address->setObjectName(QStringLiteral("identity_postal_address"));
    m_postal_address->setMinimumHeight(80);
    // Placeholders are not part of a field's text(), so a default that is merely displayed never
    // reaches save() as if it had been typed.
    const UserIdentity defaults = UserIdentity::defaults();
    m_first_name->setPlaceholderText(defaults.first_name);
    m_last_name->setPlaceholderText(defaults.last_name);
    m_email->setPlaceholderText(defaults.email);
    m_postal_address->setPlaceholderText(defaults.postal_address);
    layout->addWidget(new QLabel(QStringLiteral("Prénom")));
    layout->addWidget(m_first_name);
    layout->addWidget(new QLabel(QStringLiteral("Nom")));
    layout->addWidget(m_last_name);
    layout->addWidget(new QLabel(QStringLiteral("Adresse email")));
    layout->addWidget(m_email);
    layout->addWidget(new QLabel(QStringLiteral("Adresse postale")));
    layout->addWidget(m_postal_address);

    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("identity_error"));
    m_error->setWordWrap(true);
    // The label can show exception text, so any markup in it is displayed literally.
    m_error->setTextFormat(Qt::PlainText);
    m_error->hide();
    layout->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    auto *save_button = new QPushButton(QStringLiteral("💾 Enregistrer"));
    save_button->setObjectName(QStringLiteral("identity_save"));
    // Return in a one-line field triggers this button; in the postal address it inserts a line
    // break.
    save_button->setDefault(true);
    connect(save_button, &QPushButton::clicked, this, &IdentityDialog::save);
    auto *cancel_button = new QPushButton(QStringLiteral("Annuler"));
    cancel_button->setObjectName(QStringLiteral("identity_cancel"));
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch(1);
    buttons->addWidget(save_button);
    buttons->addWidget(cancel_button);
    layout->addLayout(buttons);

    // Comes last because load() writes to every field and hides the error label.
    load();
}

void IdentityDialog::load()
{
    const UserIdentity identity = m_store.saved_identity();
    m_first_name->setText(identity.first_name);
    m_last_name->setText(identity.last_name);
    m_email->setText(identity.email);
    m_postal_address->setPlainText(identity.postal_address);
    m_error->hide();
}

void IdentityDialog::save()
{
    // A field left empty stays empty: the placeholders are no one's identity.
    const auto own = [](const QLineEdit *field) {
        return field->text().trimmed().isEmpty() ? QString() : field->text();
    };
    // A first name of spaces only becomes empty, while " Anne " keeps its spaces. The e-mail is
    // trimmed in both cases, so the check below sees the same string that is stored. Last name and
    // postal address are taken as typed.
    const UserIdentity identity {own(m_first_name), m_last_name->text(), own(m_email).trimmed(),
                                 m_postal_address->toPlainText()};
    // An empty address skips the check, so an identity can be saved without one.
    if (!identity.email.isEmpty() && !EmailHygiene().safe_for_group_send(identity.email)) {
        show_error(INVALID_EMAIL);
        m_email->setFocus();
        return;
    }
    try {
        m_store.save(identity);
    } catch (const std::exception &error) {
        show_error(QStringLiteral("⚠ Identité : ") + QString::fromUtf8(error.what()));
        return;
    }
    m_error->hide();
    // Emitted after the store has accepted the identity and before the dialog closes.
    Q_EMIT saved();
    accept();
}

void IdentityDialog::show_error(const QString &text)
{
    m_error->setText(text);
    m_error->show();
}
