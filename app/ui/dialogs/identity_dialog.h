#pragma once

#include "privacy/identity_store.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// "👤 Mon identité": the first name, last name, e-mail and postal address that sign the
// documents, kept in the local identity file. Shown without a nested event loop (open()).
// The compiled-in defaults are the fields' placeholders: a first name or e-mail left empty
// is saved as its default, which is what the documents are signed with.
class IdentityDialog : public QDialog
{
    Q_OBJECT

public:
    static inline const QString INVALID_EMAIL
        = QStringLiteral("⚠ Adresse e-mail invalide : vérifiez-la avant d'enregistrer.");

    explicit IdentityDialog(IdentityStore &store, QWidget *parent = nullptr);

    // Puts the saved identity into the fields, or empties them while none is saved.
    void load();
    // Stores the fields and closes the dialog; on failure, or with an e-mail address the
    // mail hygiene rules refuse, it stays open with the error.
    void save();

Q_SIGNALS:
    void saved();

private:
    IdentityStore &m_store;
    QLineEdit *m_first_name = nullptr;
    QLineEdit *m_last_name = nullptr;
    QLineEdit *m_email = nullptr;
    QPlainTextEdit *m_postal_address = nullptr;
    QLabel *m_error = nullptr;

    void show_error(const QString &text);
};
