#pragma once

#include "web/ip_address.h"

#include <QList>
#include <QString>

// Which addresses the HTTP client may connect to: only globally reachable ones, so that a
// page cannot steer the crawl into the user's own network (router, printer, local
// services), plus the ranges a test rig allows explicitly.
class AddressPolicy
{
public:
    // Comma-separated addresses or CIDR ranges allowed although not public, for test rigs
    // ("127.0.0.0/8,::1"). The application never sets it.
    static constexpr const char *ALLOWANCE_VARIABLE = "OMBRELIS_ALLOWED_PRIVATE_ADDRESSES";

    enum class Range {
        Public,
        Unspecified,
        Loopback,
        Private,
        Shared, // carrier-grade NAT, 100.64.0.0/10
        LinkLocal,
        UniqueLocal,
        Multicast,
        Broadcast,
        Reserved,
        Documentation,
        Benchmarking,
    };

    // The range of an address; an IPv4-mapped, -compatible or NAT64 IPv6 address is in the
    // range of the IPv4 address it carries.
    static Range classify(const IpAddress &address);

    // Public addresses only.
    AddressPolicy() = default;
    // Public addresses and those of `allowances` (the variable's syntax). Throws
    // std::invalid_argument naming the first entry that is no address or range.
    explicit AddressPolicy(const QString &allowances);
    // The allowances of ALLOWANCE_VARIABLE (public addresses only when it is unset).
    static AddressPolicy from_environment();

    bool permits(const IpAddress &address) const;

private:
    struct Allowance
    {
        IpAddress base;
        int prefix = 0;
    };

    QList<Allowance> m_allowances;
};
