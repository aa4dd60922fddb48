#pragma once

#include "web/ip_address.h"

#include <QString>

#include <optional>

// The origin (scheme, host, port) of a service the user runs on this machine and named
// themselves, such as their own SearXNG instance on http://127.0.0.1:8888: the one exception
// to the address policy. A GET without redirect to a URL of exactly this origin may connect to
// a loopback address; no other URL gains anything from it.
class LoopbackOrigin
{
public:
    // The origin of an http or https URL whose host is a loopback host; nothing for any other
    // URL.
    static std::optional<LoopbackOrigin> of(const QString &url);

    // localhost, *.localhost, an address of 127.0.0.0/8 or ::1 (compared without case).
    static bool is_loopback_host(const QString &host);
    // The addresses the exception lets a connection reach: 127.0.0.0/8 and ::1, nothing else
    // (no private network address, no IPv6 form that carries an IPv4 one).
    static bool is_loopback(const IpAddress &address);

    // Whether the URL has this origin's scheme, host and port (the scheme's default port
    // when the URL names none).
    bool matches(const QString &url) const;

private:
    LoopbackOrigin(QString scheme, QString host, int port);

    QString m_scheme;
    QString m_host;
    int m_port;
};
