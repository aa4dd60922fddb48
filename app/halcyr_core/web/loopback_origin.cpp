#include "web/loopback_origin.h"

#include <QUrl>

namespace {

struct Parts
{
    QString scheme;
    QString host;
    int port = -1;
};

std::optional<Parts> parts_of(const QString &url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid() || parsed.host().isEmpty() || !parsed.userInfo().isEmpty())
        return std::nullopt;
    const QString scheme = parsed.scheme().toLower();
    int default_port = 0;
    if (scheme == QLatin1String("http"))
        default_port = 80;
    else if (scheme == QLatin1String("https"))
        default_port = 443;
    else
        return std::nullopt;
    return Parts {scheme, parsed.host().toLower(), parsed.port(default_port)};
}

} // namespace

LoopbackOrigin::LoopbackOrigin(QString scheme, QString host, int port)
    : m_scheme(std::move(scheme)), m_host(std::move(host)), m_port(port)
{
}

std::optional<LoopbackOrigin> LoopbackOrigin::of(const QString &url)
{
    const std::optional<Parts> parts = parts_of(url);
    if (!parts || !is_loopback_host(parts->host))
        return std::nullopt;
    return LoopbackOrigin(parts->scheme, parts->host, parts->port);
}

bool LoopbackOrigin::is_loopback_host(const QString &host)
{
    const QString name = host.toLower();
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")))
        return true;
    const std::optional<IpAddress> address = IpAddress::parse(name);
    return address && is_loopback(*address);
}

bool LoopbackOrigin::is_loopback(const IpAddress &address)
{
    if (!address.v6)
        return address.bytes[0] == 127;
    return address == *IpAddress::parse(QStringLiteral("::1"));
}

bool LoopbackOrigin::matches(const QString &url) const
{
    const std::optional<Parts> parts = parts_of(url);
    return parts && parts->scheme == m_scheme && parts->host == m_host && parts->port == m_port;
}
