#pragma once

#include <QString>

// Decides whether an e-mail address may be kept for the group message, whose recipients
// all go in BCC.
class EmailHygiene
{
public:
    // True when the trimmed text is one whole address.
    bool is_valid_format(const QString &email) const;

    // Addresses found by the scan ("found") are kept unless they are no-reply boxes; for
    // any other source only the privacy and contact boxes are kept.
    bool safe_for_group_send(const QString &email,
                             const QString &source = QStringLiteral("found")) const;
};
