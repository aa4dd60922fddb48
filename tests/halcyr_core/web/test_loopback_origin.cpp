#include "web/loopback_origin.h"

#include <QtTest>

// The exception to the address policy for a service the user runs on this machine: which
// addresses it reaches and which origins it covers.
class TestLoopbackOrigin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reaches_loopback_addresses_only_data();
    void reaches_loopback_addresses_only();
    void covers_loopback_hosts_only_data();
    void covers_loopback_hosts_only();
    void matches_its_own_origin_data();
    void matches_its_own_origin();
};

void TestLoopbackOrigin::reaches_loopback_addresses_only_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("loopback");
    QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
    QTest::newRow("127.0.0.2") << "127.0.0.2" << true;
    QTest::newRow("top of 127.0.0.0/8") << "127.255.255.254" << true;
    QTest::newRow("::1") << "::1" << true;
    QTest::newRow("just above 127.0.0.0/8") << "128.0.0.1" << false;
    QTest::newRow("private 10/8") << "10.0.0.1" << false;
    QTest::newRow("private 192.168/16") << "192.168.1.10" << false;
    QTest::newRow("private 172.16/12") << "172.16.0.1" << false;
    QTest::newRow("link-local") << "169.254.1.1" << false;
    QTest::newRow("unspecified") << "0.0.0.0" << false;
    QTest::newRow("IPv6 unspecified") << "::" << false;
    QTest::newRow("unique local") << "fd00::1" << false;
    QTest::newRow("IPv6 link-local") << "fe80::1" << false;
    QTest::newRow("IPv4-mapped loopback") << "::ffff:127.0.0.1" << false;
    QTest::newRow("NAT64 loopback") << "64:ff9b::7f00:1" << false;
    QTest::newRow("public") << "93.184.216.34" << false;
}

void TestLoopbackOrigin::reaches_loopback_addresses_only()
{
    QFETCH(QString, address);
    QFETCH(bool, loopback);
    QCOMPARE(LoopbackOrigin::is_loopback(*IpAddress::parse(address)), loopback);
}

void TestLoopbackOrigin::covers_loopback_hosts_only_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("covered");
    QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8888" << true;
    QTest::newRow("http [::1]") << "http://[::1]:8888/" << true;
    QTest::newRow("http localhost") << "http://localhost:8888" << true;
    QTest::newRow("https *.localhost") << "https://searx.localhost/" << true;
    QTest::newRow("public name") << "https://searx.example.org" << false;
    QTest::newRow("localhost lookalike") << "http://localhost.example.org:8888" << false;
    QTest::newRow("private address") << "http://192.168.1.10:8888" << false;
    QTest::newRow("IPv4-mapped loopback") << "http://[::ffff:127.0.0.1]:8888" << false;
    QTest::newRow("ftp") << "ftp://127.0.0.1/" << false;
    QTest::newRow("user info") << "http://user@127.0.0.1:8888" << false;
    QTest::newRow("no scheme") << "127.0.0.1:8888" << false;
}

void TestLoopbackOrigin::covers_loopback_hosts_only()
{
    QFETCH(QString, url);
    QFETCH(bool, covered);
    QCOMPARE(LoopbackOrigin::of(url).has_value(), covered);
}

void TestLoopbackOrigin::matches_its_own_origin_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same origin, a path and a query") << "http://127.0.0.1:8888/searx"
                                                     << "http://127.0.0.1:8888/search?q=x" << true;
    QTest::newRow("default port named or not") << "http://localhost"
                                               << "http://localhost:80/" << true;
    QTest::newRow("host without case") << "http://Searx.localhost:8888"
                                       << "http://searx.LOCALHOST:8888/" << true;
    QTest::newRow("another port") << "http://127.0.0.1:8888"
                                  << "http://127.0.0.1:8889/" << false;
    QTest::newRow("no port for a named one") << "http://127.0.0.1:8888"
                                             << "http://127.0.0.1/" << false;
    QTest::newRow("another loopback address") << "http://127.0.0.1:8888"
                                              << "http://127.0.0.2:8888/" << false;
    QTest::newRow("another name of the same address") << "http://127.0.0.1:8888"
                                                      << "http://localhost:8888/" << false;
    QTest::newRow("another scheme") << "http://localhost:443"
                                    << "https://localhost/" << false;
    QTest::newRow("user info") << "http://127.0.0.1:8888"
                               << "http://u@127.0.0.1:8888/" << false;
}

void TestLoopbackOrigin::matches_its_own_origin()
{
    QFETCH(QString, origin);
    QFETCH(QString, url);
    QFETCH(bool, matches);
    QCOMPARE(LoopbackOrigin::of(origin)->matches(url), matches);
}

QTEST_GUILESS_MAIN(TestLoopbackOrigin)
#include "test_loopback_origin.moc"
