#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// An IPv4 or IPv6 address, in network byte order (an IPv4 address fills the first 4 bytes).
struct IpAddress
{
    bool v6 = false;
    std::array<quint8, 16> bytes {};

    static IpAddress from_v4(const quint8 *four_bytes);
    static IpAddress from_v6(const quint8 *sixteen_bytes);
    // Dotted IPv4 ("192.168.1.1") or IPv6 text ("fe80::1", "::ffff:10.0.0.1"); nothing for
    // any other text.
    static std::optional<IpAddress> parse(const QString &text);

    // The IPv4 address an IPv6 address carries, the forms through which it reaches that IPv4
    // host: in its last 32 bits when it is IPv4-mapped (::ffff:0:0/96), IPv4-compatible
    // (::/96, except :: and ::1) or NAT64 (64:ff9b::/96); in bits 16 to 47 when it is 6to4
    // (2002::/16).
    std::optional<IpAddress> embedded_v4() const;

    // Whether the first `prefix` bits equal those of `base`, of the same family.
    bool in(const IpAddress &base, int prefix) const;

    bool operator==(const IpAddress &) const = default;
};
