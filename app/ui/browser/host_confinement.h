#pragma once

#include "web/address_policy.h"

#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

// Refuses every request of the browser but those to a few hosts (an engine's), and to those
// only once their addresses were found outside the user's network. Qt 6 asks the
// interceptor on the GUI thread, before each request goes: the look-ups run off that thread
// before anything is loaded (check_addresses), so that deciding on a request never waits
// for a name resolution; a host whose look-up failed or gave a refused address stays
// refused. Names under "localhost" are loopback without a look-up, as in Chromium.
class HostConfinement : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    HostConfinement(const QStringList &hosts, AddressPolicy policy, QObject *parent = nullptr);

    // Looks up every host's addresses; `addresses_checked` follows once each has its answer.
    void check_addresses();
    // Every look-up of check_addresses has its answer.
    bool checked() const { return m_done; }
    // Whether `url` may be requested: http or https on one of the hosts, with its address
    // checked; data:, blob: and about: stay inside the page.
    bool permits(const QUrl &url) const;
    // Whether the host of `url` is one of the hosts, whatever its address.
    bool lists(const QUrl &url) const;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

Q_SIGNALS:
    void addresses_checked();

private:
    void take_answer(const QString &host, bool permitted);

    QSet<QString> m_hosts;
    AddressPolicy m_policy;
    QSet<QString> m_checked; // hosts whose addresses were all permitted
    int m_pending = 0;
    bool m_done = false;
};
