#include "ui/browser/host_confinement.h"

#include <QHostAddress>
#include <QHostInfo>

#include <algorithm>

namespace {

bool loopback_name(const QString &host)
{
    return host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost"));
}

std::optional<IpAddress> address_of(const QHostAddress &address)
{
    return IpAddress::parse(address.toString());
}

} // namespace

HostConfinement::HostConfinement(const QStringList &hosts, AddressPolicy policy, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent), m_policy(std::move(policy))
{
    for (const QString &host : hosts)
        m_hosts.insert(host.toLower());
}

void HostConfinement::check_addresses()
{
    m_pending = static_cast<int>(m_hosts.size());
    if (m_pending == 0) {
        m_done = true;
        Q_EMIT addresses_checked();
        return;
    }
    for (const QString &host : std::as_const(m_hosts)) {
        if (loopback_name(host)) {
            const std::optional<IpAddress> loopback = IpAddress::parse(QStringLiteral("127.0.0.1"));
            take_answer(host, m_policy.permits(*loopback));
            continue;
        }
        QHostInfo::lookupHost(host, this, [this, host](const QHostInfo &info) {
            const QList<QHostAddress> addresses = info.addresses();
            const bool permitted = info.error() == QHostInfo::NoError && !addresses.isEmpty()
                && std::all_of(addresses.begin(), addresses.end(), [this](const QHostAddress &a) {
                                       const std::optional<IpAddress> address = address_of(a);
                                       return address && m_policy.permits(*address);
                                   });
            take_answer(host, permitted);
        });
    }
}

void HostConfinement::take_answer(const QString &host, bool permitted)
{
    if (permitted)
        m_checked.insert(host);
    if (--m_pending == 0) {
        m_done = true;
        Q_EMIT addresses_checked();
    }
}

bool HostConfinement::lists(const QUrl &url) const
{
    return m_hosts.contains(url.host().toLower());
}

bool HostConfinement::permits(const QUrl &url) const
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob")
        || scheme == QLatin1String("about"))
        return true;
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return false;
    return m_checked.contains(url.host().toLower());
}

void HostConfinement::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!permits(info.requestUrl()))
        info.block(true);
}
