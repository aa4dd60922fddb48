#pragma once

#include "privacy/identity_store.h"

#include <QLabel>

// The notice shown above the fields of a tab while no identity is saved: the documents are
// then signed with the configured defaults. It follows the store's saves by itself.
class IdentityNotice : public QLabel
{
    Q_OBJECT

public:
    static inline const QString TEXT
        = QStringLiteral("👤 Vos documents seront signés avec l'identité par défaut : "
                         "renseignez la vôtre avec « Mon identité ».");

    explicit IdentityNotice(const IdentityStore &store, QWidget *parent = nullptr);

    // Hides the notice once an identity is saved.
    void refresh();

private:
    const IdentityStore &m_store;
};
