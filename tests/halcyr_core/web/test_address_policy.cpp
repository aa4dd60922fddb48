/*
 * Checks, from tables of addresses, which texts parse as an IP address, which range an address
 * falls in and whether a policy permits it. Address text passes through the address() helper to
 * IpAddress::parse, and the result goes to AddressPolicy::classify, or to permits() on a policy
 * built from the row's allowances. Many rows sit on the edge of a range or wrap an IPv4 address in
 * an IPv6 one, which is where a mask or an unwrapping step goes wrong first.
 */
#include "web/address_policy.h"

#include <QtTest>

#include <stdexcept>

// Makes the enumeration usable as a column type; it has to be declared at global scope, before its
// first use in a table.
Q_DECLARE_METATYPE(AddressPolicy::Range)

namespace {

// For rows whose text is meant to be valid. One that does not parse is a mistake in the table, so
// qFatal ends the whole run and names the text, instead of letting the test go on without an
// address.
IpAddress address(const QString &text)
{
    const std::optional<IpAddress> parsed = IpAddress::parse(text);
    if (!parsed)
        qFatal("not an address: %s", qPrintable(text));
    return *parsed;
}

} // namespace

class TestAddressPolicy : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void classifies_addresses_data();
    void classifies_addresses();
    void permits_public_and_allowed_addresses_data();
    void permits_public_and_allowed_addresses();
    void rejects_malformed_allowances_data();
    void rejects_malformed_allowances();
    void parses_only_addresses_data();
    void parses_only_addresses();
};

void TestAddressPolicy::classifies_addresses_data()
{
    using R = AddressPolicy::Range;
    QTest::addColumn<QString>("address");
    QTest::addColumn<AddressPolicy::Range>("range");

    const QList<std::tuple<const char *, const char *, R>> rows = {
        {"public v4", "93.184.216.34", R::Public},
        {"public v4 next to private", "11.0.0.1", R::Public},
        {"172.15 is public", "172.15.255.255", R::Public},
        {"172.32 is public", "172.32.0.0", R::Public},
        {"100.63 is public", "100.63.255.255", R::Public},
        {"100.128 is public", "100.128.0.0", R::Public},
        {"unspecified v4", "0.0.0.0", R::Unspecified},
        {"this network", "0.1.2.3", R::Reserved},
        {"private 10/8", "10.20.30.40", R::Private},
        {"private 172.16/12 start", "172.16.0.1", R::Private},
        {"private 172.16/12 end", "172.31.255.254", R::Private},
        {"private 192.168/16", "192.168.1.1", R::Private},
        {"shared 100.64/10", "100.64.0.1", R::Shared},
        {"shared 100.64/10 end", "100.127.255.255", R::Shared},
        {"loopback v4", "127.0.0.1", R::Loopback},
        {"loopback v4 elsewhere in /8", "127.255.0.9", R::Loopback},
        {"link-local v4", "169.254.169.254", R::LinkLocal},
        {"IETF protocol assignments", "192.0.0.8", R::Reserved},
        {"TEST-NET-1", "192.0.2.10", R::Documentation},
        {"TEST-NET-2", "198.51.100.7", R::Documentation},
        {"TEST-NET-3", "203.0.113.200", R::Documentation},
        {"benchmarking", "198.19.255.1", R::Benchmarking},
        {"multicast v4", "224.0.0.251", R::Multicast},
        {"multicast v4 end", "239.255.255.250", R::Multicast},
        {"reserved 240/4", "240.0.0.1", R::Reserved},
        {"broadcast", "255.255.255.255", R::Broadcast},
        {"public v6", "2a00:1450:4007:80e::200e", R::Public},
        {"unspecified v6", "::", R::Unspecified},
        {"loopback v6", "::1", R::Loopback},
        {"unique-local fc00", "fc00::1", R::UniqueLocal},
        {"unique-local fd", "fd12:3456:789a::1", R::UniqueLocal},
        {"link-local v6", "fe80::1", R::LinkLocal},
        {"link-local v6 end", "febf::1", R::LinkLocal},
        {"site-local v6", "fec0::1", R::Reserved},
        {"multicast v6", "ff02::fb", R::Multicast},
        {"documentation v6", "2001:db8::1", R::Documentation},
        {"documentation 3fff", "3fff::1", R::Documentation},
        {"benchmarking v6", "2001:2::1", R::Benchmarking},
        {"IETF v6 assignments", "2001::1", R::Reserved},
        {"discard-only", "100::1", R::Reserved},
        {"outside 2000::/3", "4000::1", R::Reserved},
        {"mapped loopback", "::ffff:127.0.0.1", R::Loopback},
        {"mapped private", "::ffff:192.168.0.1", R::Private},
        {"mapped public", "::ffff:93.184.216.34", R::Public},
        {"compatible loopback", "::127.0.0.1", R::Loopback},
        {"compatible private", "::10.0.0.1", R::Private},
        {"compatible public", "::93.184.216.34", R::Public},
        {"NAT64 private", "64:ff9b::10.0.0.1", R::Private},
        {"NAT64 public", "64:ff9b::93.184.216.34", R::Public},
        {"NAT64 local-use", "64:ff9b:1::1", R::Reserved},
        {"6to4 loopback", "2002:7f00:1::1", R::Loopback},
        {"6to4 private", "2002:c0a8:101::1", R::Private},
        {"6to4 private, other interface bits", "2002:a00:1:ffff:1234::9", R::Private},
        {"6to4 public", "2002:5db8:d822::1", R::Public},
        {"6to4 unspecified v4", "2002::1", R::Unspecified},
        {"next to 6to4", "2003:a00:1::1", R::Public},
    };
    for (const auto &[name, text, range] : rows)
        QTest::newRow(name) << QString::fromLatin1(text) << range;
}

void TestAddressPolicy::classifies_addresses()
{
    QFETCH(QString, address);
    QFETCH(AddressPolicy::Range, range);
    // The leading :: calls the helper above; QFETCH has just declared a local variable of the same
    // name, which hides it.
    QCOMPARE(AddressPolicy::classify(::address(address)), range);
}

// With no allowances, just the public addresses pass. An entry opens a range, or a single address
// when it has no prefix length; entries are separated by commas and may have spaces around them.
void TestAddressPolicy::permits_public_and_allowed_addresses_data()
{
    QTest::addColumn<QString>("allowances");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("permitted");

    QTest::newRow("public, nothing allowed") << ""
                                             << "93.184.216.34" << true;
    QTest::newRow("public v6, nothing allowed") << ""
                                                << "2a00:1450::1" << true;
    QTest::newRow("loopback, nothing allowed") << ""
                                               << "127.0.0.1" << false;
    QTest::newRow("private, nothing allowed") << ""
                                              << "192.168.1.1" << false;
    QTest::newRow("loopback /8 allowed") << "127.0.0.0/8,::1"
                                         << "127.0.0.2" << true;
    QTest::newRow("::1 allowed") << "127.0.0.0/8,::1"
                                 << "::1" << true;
    QTest::newRow("mapped form of an allowed range") << "127.0.0.0/8"
                                                     << "::ffff:127.0.0.5" << true;
    QTest::newRow("6to4 form of an allowed range") << "127.0.0.0/8"
                                                   << "2002:7f00:5::1" << true;
    QTest::newRow("6to4 form of a private address") << "127.0.0.0/8"
                                                    << "2002:c0a8:101::1" << false;
    QTest::newRow("one address allows only itself") << "127.0.0.1"
                                                    << "127.0.0.2" << false;
    QTest::newRow("the allowed address") << " 127.0.0.1 "
                                         << "127.0.0.1" << true;
    QTest::newRow("other private ranges stay refused") << "127.0.0.0/8,::1"
                                                       << "10.0.0.1" << false;
    QTest::newRow("v6 range") << "fd00::/8"
                              << "fd12::1" << true;
    // The /8 fixes the whole first byte at fd, so fc00::1 stays outside although it is also a
    // unique-local address.
    QTest::newRow("v6 range, outside") << "fd00::/8"
                                       << "fc00::1" << false;
    QTest::newRow("non-octet prefix") << "192.168.4.0/22"
                                      << "192.168.7.255" << true;
    QTest::newRow("non-octet prefix, outside") << "192.168.4.0/22"
                                               << "192.168.8.0" << false;
}

void TestAddressPolicy::permits_public_and_allowed_addresses()
{
    QFETCH(QString, allowances);
    QFETCH(QString, address);
    QFETCH(bool, permitted);
    QCOMPARE(AddressPolicy(allowances).permits(::address(address)), permitted);
}

// The longest prefixes are 32 bits for IPv4 and 128 for IPv6, so 33 and 129 are each one too many.
// In the last row the first entry is valid: a single bad entry condemns the whole list.
void TestAddressPolicy::rejects_malformed_allowances_data()
{
    QTest::addColumn<QString>("allowances");
    QTest::newRow("host name") << "localhost";
    QTest::newRow("prefix too long") << "127.0.0.0/33";
    QTest::newRow("v6 prefix too long") << "::1/129";
    QTest::newRow("negative prefix") << "10.0.0.0/-1";
    QTest::newRow("prefix not a number") << "10.0.0.0/x";
    QTest::newRow("second entry") << "127.0.0.1,192.168.1";
}

void TestAddressPolicy::rejects_malformed_allowances()
{
    QFETCH(QString, allowances);
    // The constructor itself has to throw, so that a mistyped allowance is never silently dropped.
    // The braces matter: AddressPolicy(allowances) as a statement would declare a new variable
    // instead of building a policy from the text.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AddressPolicy {allowances});
}

void TestAddressPolicy::parses_only_addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("dotted") << "192.0.2.1" << true;
    QTest::newRow("v6 with embedded v4") << "::ffff:10.0.0.1" << true;
    QTest::newRow("decimal number") << "2130706433" << false;
    QTest::newRow("hexadecimal") << "0x7f000001" << false;
    QTest::newRow("brackets") << "[::1]" << false;
    QTest::newRow("non-ASCII") << QStringLiteral("１２７.0.0.1") << false;
}

void TestAddressPolicy::parses_only_addresses()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // Compares just whether there is a result; the value of a parsed address is put to the test by
    // the classification rows.
    QCOMPARE(IpAddress::parse(text).has_value(), valid);
}

// Nothing here draws, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestAddressPolicy)
#include "test_address_policy.moc"
