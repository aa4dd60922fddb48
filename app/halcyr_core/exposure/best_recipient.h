#pragma once

#include <QString>
#include <QStringList>

// The address a removal request about a site goes to, among the e-mails collected for it:
// the first whose local part is, in this order, dpo, rgpd, privacy, donnees,
// data-protection, cnil, then contact (local parts compared without case); else the first
// collected; empty when none.
QString best_recipient(const QStringList &collected_emails);
