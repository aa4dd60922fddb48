// The two domain rules side by side: the contact finder's, under which a scan files its
// contacts, and the one of the memories, the result rows and the map.

#include "text/url_domain.h"

#include <QtTest>

// Runs each url through both rules, so that a row shows where they agree and where one gives a
// domain and the other an empty string or an exception.
class TestUrlDomain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void both_rules_data();
    void both_rules();
};

namespace {

// The contact column of a URL that the finder's rule refuses.
const QString REFUSED = QStringLiteral("<refused>");

} // namespace

void TestUrlDomain::both_rules_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("memory");

    QTest::newRow("upper-case WWW: lower-cased first, or removed first") << "http://WWW.Site.fr/"
                                                                         << "site.fr"
                                                                         << "www.site.fr";
    QTest::newRow("no scheme: https assumed, or no domain") << "site.fr/page"
                                                            << "site.fr"
                                                            << "";
    QTest::newRow("bare upper-case host with a path") << "WWW.Site.FR/contact"
                                                      << "site.fr"
                                                      << "";
    QTest::newRow("leading www.") << "https://www.example.com/contact"
                                  << "example.com"
                                  << "example.com";
    QTest::newRow("lower-cased") << "https://Shop.Example.FR/"
                                 << "shop.example.fr"
                                 << "shop.example.fr";
    QTest::newRow("www. after another label") << "https://shop.www.example.com"
                                              << "shop.example.com"
                                              << "shop.example.com";
    QTest::newRow("every www. removed") << "https://www.awww.site.fr"
                                        << "asite.fr"
                                        << "asite.fr";
    QTest::newRow("upper-case scheme") << "HTTPS://WWW.SITE.FR"
                                       << "site.fr"
                                       << "www.site.fr";
    QTest::newRow("user information dropped") << "https://evil@site.fr/"
                                              << "site.fr"
                                              << "site.fr";
    QTest::newRow("user information ends at the last @, which QUrl refuses")
        << "https://a@b@www.site.fr/x"
        << "site.fr"
        << "";
    // What stands before the @ is a user name, however much it looks like a host; the domain is
    // what follows.
    QTest::newRow("user information with a look-alike host") << "https://google.com@evil.fr/"
                                                             << "evil.fr"
                                                             << "evil.fr";
    QTest::newRow("password dropped, port kept") << "https://user:pw@www.host.fr:8080/p?q=1#f"
                                                 << "host.fr:8080"
                                                 << "host.fr:8080";
    QTest::newRow("port kept") << "http://127.0.0.1:8081/"
                               << "127.0.0.1:8081"
                               << "127.0.0.1:8081";
    QTest::newRow("IPv6 host and port") << "http://[::1]:8080/x"
                                        << "[::1]:8080"
                                        << "[::1]:8080";
    // The host ends at the question mark, so the // inside the query must not be taken for the
    // start of a network location.
    QTest::newRow("query right after host") << "https://host.fr?next=//other.fr"
                                            << "host.fr"
                                            << "host.fr";
    QTest::newRow("fragment right after host") << "https://host.fr#//other.fr"
                                               << "host.fr"
                                               << "host.fr";
    // The memory rule accepts a url with a host but no scheme, while the contact rule finds no
    // domain in it.
    QTest::newRow("scheme-relative") << "//www.cdn.fr/lib.js"
                                     << ""
                                     << "cdn.fr";
    QTest::newRow("mailto") << "mailto:contact@www.example.fr"
                            << "example.fr"
                            << "";
    // Ports end at 65535. The contact rule keeps the number as text without checking its range.
    QTest::newRow("out-of-range port: only QUrl refuses it") << "http://example.com:99999/"
                                                             << "example.com:99999"
                                                             << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("unclosed bracket") << "http://[::1/x" << REFUSED << "";
    // U+FF0F turns into an ordinary slash under Unicode compatibility normalisation, which would
    // end the host at evil.fr. The contact rule throws, and the memory rule gives an empty string.
    QTest::newRow("full-width solidus") << "https://evil.fr\uFF0Fgoogle.com/" << REFUSED << "";
}

void TestUrlDomain::both_rules()
{
    QFETCH(QString, url);
    QFETCH(QString, contact);
    QFETCH(QString, memory);
    // REFUSED is a marker in the table, not a domain to compare: such a row passes only if
    // UnsplittableUrlError is thrown. The memory rule is still checked afterwards and must return
    // normally.
    if (contact == REFUSED)
        QVERIFY_THROWS_EXCEPTION(UnsplittableUrlError, contact_domain_from_url(url));
    else
        QCOMPARE(contact_domain_from_url(url), contact);
    QCOMPARE(memory_domain_from_url(url), memory);
}

// No application object is created, so the code under test must not rely on one.
QTEST_APPLESS_MAIN(TestUrlDomain)
#include "test_url_domain.moc"
