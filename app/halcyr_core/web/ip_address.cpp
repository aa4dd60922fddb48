#include "web/ip_address.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#endif

#include <algorithm>

IpAddress IpAddress::from_v4(const quint8 *four_bytes)
{
    IpAddress address;
    std::copy(four_bytes, four_bytes + 4, address.bytes.begin());
    return address;
}

IpAddress IpAddress::from_v6(const quint8 *sixteen_bytes)
{
    IpAddress address;
    address.v6 = true;
    std::copy(sixteen_bytes, sixteen_bytes + 16, address.bytes.begin());
    return address;
}

std::optional<IpAddress> IpAddress::parse(const QString &text)
{
    const QByteArray ascii = text.toLatin1();
    if (QString::fromLatin1(ascii) != text)
        return std::nullopt;
    quint8 buffer[16] = {};
    if (inet_pton(AF_INET, ascii.constData(), buffer) == 1)
        return from_v4(buffer);
    if (inet_pton(AF_INET6, ascii.constData(), buffer) == 1)
        return from_v6(buffer);
    return std::nullopt;
}

std::optional<IpAddress> IpAddress::embedded_v4() const
{
    if (!v6)
        return std::nullopt;
    const auto zero_until = [this](int end) {
        return std::all_of(bytes.begin(), bytes.begin() + end, [](quint8 b) { return b == 0; });
    };
    const bool mapped = zero_until(10) && bytes[10] == 0xff && bytes[11] == 0xff;
    // :: and ::1 are the unspecified and loopback addresses of IPv6 itself.
    const bool compatible = zero_until(12) && !(zero_until(15) && bytes[15] <= 1);
    static const quint8 nat64[12] = {0x00, 0x64, 0xff, 0x9b};
    const bool translated = std::equal(bytes.begin(), bytes.begin() + 12, nat64);
    if (mapped || compatible || translated)
        return from_v4(bytes.data() + 12);
    if (bytes[0] == 0x20 && bytes[1] == 0x02)
        return from_v4(bytes.data() + 2);
    return std::nullopt;
}

bool IpAddress::in(const IpAddress &base, int prefix) const
{
    if (v6 != base.v6 || prefix < 0 || prefix > (v6 ? 128 : 32))
        return false;
    const int whole = prefix / 8;
    if (!std::equal(bytes.begin(), bytes.begin() + whole, base.bytes.begin()))
        return false;
    const int rest = prefix % 8;
    if (rest == 0)
        return true;
    const quint8 mask = static_cast<quint8>(0xff << (8 - rest));
    return (bytes[whole] & mask) == (base.bytes[whole] & mask);
}
