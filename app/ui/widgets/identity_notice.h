#pragma once

#include "privacy/identity_store.h"

#include <QLabel>

// The notice shown above the fields of a tab until a first name and an e-mail of the
// person's own are saved: the documents are signed with the configured defaults meanwhile.
// It follows the store's saves by itself.
class IdentityNotice : public QLabel
{
    Q_OBJECT

public:
    static inline const QString TEXT
        = QStringLiteral("👤 Vos documents seront signés avec l'identité par défaut : "
                         "renseignez la vôtre avec « Mon identité ».");

    explicit IdentityNotice(const IdentityStore &store, QWidget *parent = nullptr);

    // Hides the notice once the identity has a first name and an e-mail.
    void refresh();

private:
    const IdentityStore &m_store;
};
