#pragma once

#include <QString>
#include <QStringList>

// Builds mailto: URLs and hands them to the desktop, which opens the user's mail client
// with a pre-filled, unsent message. Nothing is ever sent from here.
class MailtoBuilder
{
public:
    // UTF-8 bytes, with everything but ASCII letters, digits and "_.-~/" written as %XX.
    static QString encode(const QString &component);

    static QString mailto_url(const QString &to_email, const QString &subject, const QString &body);
    // Every address goes in BCC, trimmed, empty ones dropped, in the order given.
    static QString group_mailto_url(const QStringList &bcc_emails, const QString &subject,
                                    const QString &body);

    // Whether the desktop accepted the URL (it may have no mail client, or find the URL too
    // long); what the mail client then does is not known here.
    bool open_mail_client(const QString &to_email, const QString &subject,
                          const QString &body) const;
    bool open_group_mail_client(const QStringList &bcc_emails, const QString &subject,
                                const QString &body) const;
};
