#include "ui/widgets/identity_notice.h"

IdentityNotice::IdentityNotice(const IdentityStore &store, QWidget *parent)
    : QLabel(TEXT, parent), m_store(store)
{
    setObjectName(QStringLiteral("identity_notice"));
    setWordWrap(true);
    connect(&m_store, &IdentityStore::changed, this, &IdentityNotice::refresh);
    refresh();
}

void IdentityNotice::refresh()
{
    setHidden(m_store.is_complete());
}
