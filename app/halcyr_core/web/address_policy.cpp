/*
 * Sorts an address into a range by looking it up in two tables of CIDR blocks, then permits it if
 * the range is public or an allowance covers it. Allowances are parsed once, in the constructor,
 * and do not change the result of classify(), only that of permits().
 */
#include "web/address_policy.h"

#include <QStringList>

#include <cstdlib>
#include <stdexcept>

namespace {

// One CIDR block; the base is parsed at each lookup and must be a valid address literal, since the
// result is dereferenced unchecked.
struct Block
{
    const char *base;
    int prefix;
    AddressPolicy::Range range;
};

using R = AddressPolicy::Range;

// Ranges that are not globally reachable, the most specific first.
const Block V4_BLOCKS[] = {
    {"0.0.0.0", 32, R::Unspecified},       {"0.0.0.0", 8, R::Reserved},
    {"10.0.0.0", 8, R::Private},           {"100.64.0.0", 10, R::Shared},
    {"127.0.0.0", 8, R::Loopback},         {"169.254.0.0", 16, R::LinkLocal},
    {"172.16.0.0", 12, R::Private},        {"192.0.0.0", 24, R::Reserved},
    {"192.0.2.0", 24, R::Documentation},   {"192.168.0.0", 16, R::Private},
    {"198.18.0.0", 15, R::Benchmarking},   {"198.51.100.0", 24, R::Documentation},
    {"203.0.113.0", 24, R::Documentation}, {"224.0.0.0", 4, R::Multicast},
    {"255.255.255.255", 32, R::Broadcast}, {"240.0.0.0", 4, R::Reserved},
};

// Order matters where blocks overlap: 2001:2::/48 lies inside 2001::/23 and would be reported as
// Reserved if it came second.
const Block V6_BLOCKS[] = {
    {"::", 128, R::Unspecified},          {"::1", 128, R::Loopback},
    {"64:ff9b:1::", 48, R::Reserved},     {"100::", 64, R::Reserved},
    {"2001:2::", 48, R::Benchmarking},    {"2001::", 23, R::Reserved},
    {"2001:db8::", 32, R::Documentation}, {"3fff::", 20, R::Documentation},
    {"fc00::", 7, R::UniqueLocal},        {"fe80::", 10, R::LinkLocal},
    {"fec0::", 10, R::Reserved},          {"ff00::", 8, R::Multicast},
};

template<std::size_t N>
std::optional<R> listed_range(const IpAddress &address, const Block (&blocks)[N])
{
    for (const Block &block : blocks) {
        if (address.in(*IpAddress::parse(QLatin1String(block.base)), block.prefix))
            return block.range;
    }
    return std::nullopt;
}

} // namespace

AddressPolicy::Range AddressPolicy::classify(const IpAddress &address)
{
    if (const std::optional<IpAddress> v4 = address.embedded_v4())
        return classify(*v4);
    if (!address.v6)
        return listed_range(address, V4_BLOCKS).value_or(Range::Public);
    // The blocks come before the 2000::/3 test because some lie inside it: 2001:db8::1 starts with
    // 0x20 and would pass as Public.
    if (const std::optional<Range> range = listed_range(address, V6_BLOCKS))
        return *range;
    // Global unicast is 2000::/3; the rest of the space is unassigned.
    return (address.bytes[0] & 0xe0) == 0x20 ? Range::Public : Range::Reserved;
}

AddressPolicy::AddressPolicy(const QString &allowances)
{
    for (const QString &entry : allowances.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString text = entry.trimmed();
        if (text.isEmpty())
            continue;
        const qsizetype slash = text.indexOf(QLatin1Char('/'));
        const std::optional<IpAddress> base = IpAddress::parse(slash < 0 ? text : text.left(slash));
        bool prefix_ok = true;
        const int bits = base && base->v6 ? 128 : 32;
        const int prefix = slash < 0 ? bits : text.mid(slash + 1).toInt(&prefix_ok);
        // One bad entry rejects the whole list, so a typing error cannot go unnoticed as a missing
        // allowance.
        if (!base || !prefix_ok || prefix < 0 || prefix > bits)
            throw std::invalid_argument(QStringLiteral("%1 : adresse ou plage invalide « %2 »")
                                            .arg(QLatin1String(ALLOWANCE_VARIABLE), text)
                                            .toStdString());
        m_allowances.append({*base, prefix});
    }
}

AddressPolicy AddressPolicy::from_environment()
{
    const char *value = std::getenv(ALLOWANCE_VARIABLE);
    return value ? AddressPolicy(QString::fromLocal8Bit(value)) : AddressPolicy();
}

bool AddressPolicy::permits(const IpAddress &address) const
{
    if (classify(address) == Range::Public)
        return true;
    const IpAddress target = address.embedded_v4().value_or(address);
    for (const Allowance &allowance : m_allowances) {
        if (target.in(allowance.base, allowance.prefix)
            || address.in(allowance.base, allowance.prefix))
            return true;
    }
    return false;
}
