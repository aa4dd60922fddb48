#include "mailer/mailto_builder.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

bool kept_unencoded(char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
        || (byte >= '0' && byte <= '9') || byte == '_' || byte == '.' || byte == '-' || byte == '~'
        || byte == '/';
}

// The URL holds the message and its recipients: it is deliberately not logged.
bool hand_to_desktop(const QString &url)
{
    return QDesktopServices::openUrl(QUrl::fromEncoded(url.toLatin1(), QUrl::StrictMode));
}

} // namespace

QString MailtoBuilder::encode(const QString &component)
{
    static const char HEX[] = "0123456789ABCDEF";
    const QByteArray bytes = component.toUtf8();
    QString encoded;
    encoded.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        if (kept_unencoded(byte)) {
            encoded += QLatin1Char(byte);
        } else {
            const auto value = static_cast<unsigned char>(byte);
            encoded += u'%';
            encoded += QLatin1Char(HEX[value >> 4]);
            encoded += QLatin1Char(HEX[value & 0x0F]);
        }
    }
    return encoded;
}

QString MailtoBuilder::mailto_url(const QString &to_email, const QString &subject,
                                  const QString &body)
{
    return QStringLiteral("mailto:") + encode(to_email) + QStringLiteral("?subject=")
        + encode(subject) + QStringLiteral("&body=") + encode(body);
}

QString MailtoBuilder::group_mailto_url(const QStringList &bcc_emails, const QString &subject,
                                        const QString &body)
{
    QStringList recipients;
    for (const QString &address : bcc_emails) {
        const QString trimmed = address.trimmed();
        if (!trimmed.isEmpty())
            recipients << trimmed;
    }
    return QStringLiteral("mailto:?bcc=") + encode(recipients.join(u','))
        + QStringLiteral("&subject=") + encode(subject) + QStringLiteral("&body=") + encode(body);
}

bool MailtoBuilder::open_mail_client(const QString &to_email, const QString &subject,
                                     const QString &body) const
{
    return hand_to_desktop(mailto_url(to_email, subject, body));
}

bool MailtoBuilder::open_group_mail_client(const QStringList &bcc_emails, const QString &subject,
                                           const QString &body) const
{
    return hand_to_desktop(group_mailto_url(bcc_emails, subject, body));
}
