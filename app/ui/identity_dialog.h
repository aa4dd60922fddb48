#pragma once

#include "privacy/identity_store.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// "👤 Mon identité": the first name, last name, e-mail and postal address that sign the
// documents, kept in the local identity file. Shown without a nested event loop (open()).
class IdentityDialog : public QDialog
{
    Q_OBJECT

public:
    explicit IdentityDialog(IdentityStore &store, QWidget *parent = nullptr);

    // Puts the current identity (the defaults until one is saved) into the fields.
    void load();
    // Stores the fields and closes the dialog; on failure it stays open with the error.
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
};
