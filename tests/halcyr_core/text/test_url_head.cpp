/*
 * Checks split_url_head, which cuts a url into scheme, network location and the untouched rest.
 * The split goes by punctuation alone: a colon after a valid scheme name, then a leading //, then
 * the first /, ? or #. Nothing is decoded or validated, and a part that is absent comes back
 * empty.
 */
#include "text/url_head.h"

#include <QtTest>

class TestUrlHead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void split_data();
    void split();
};

void TestUrlHead::split_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("netloc");
    QTest::addColumn<QString>("rest");

    QTest::newRow("full URL") << "https://www.Site.fr:8080/a/b?q=1#f"
                              << "https"
                              << "www.Site.fr:8080"
                              << "/a/b?q=1#f";
    // The scheme is the only part whose case changes. The network location runs to the end of the
    // text, so the rest is empty.
    QTest::newRow("scheme lower-cased, host kept as written") << "HTTP://WWW.Site.FR"
                                                              << "http"
                                                              << "WWW.Site.FR"
                                                              << "";
    QTest::newRow("user info and port") << "ftp://user:pw@host:21/x"
                                        << "ftp"
                                        << "user:pw@host:21"
                                        << "/x";
    QTest::newRow("query right after host") << "https://a.fr?x=/y"
                                            << "https"
                                            << "a.fr"
                                            << "?x=/y";
    QTest::newRow("fragment right after host") << "https://a.fr#top/y"
                                               << "https"
                                               << "a.fr"
                                               << "#top/y";
    // A leading // opens a network location even with no scheme before it.
    QTest::newRow("scheme-relative") << "//cdn.site.fr/x.js"
                                     << ""
                                     << "cdn.site.fr"
                                     << "/x.js";
    // The third slash ends the network location at once, so it is empty and the path keeps that
    // slash.
    QTest::newRow("empty network location") << "file:///etc/hosts"
                                            << "file"
                                            << ""
                                            << "/etc/hosts";
    QTest::newRow("no network location") << "mailto:a@b.fr"
                                         << "mailto"
                                         << ""
                                         << "a@b.fr";
    // Without a scheme or a leading // nothing marks a host, so the whole text lands in the rest.
    QTest::newRow("bare host") << "www.site.fr/page"
                               << ""
                               << ""
                               << "www.site.fr/page";
    // Dots are allowed in a scheme name, so site.fr before the colon qualifies. The rest, 80/x,
    // does not start with // and gives no network location.
    QTest::newRow("host:port is read as a scheme") << "site.fr:80/x"
                                                   << "site.fr"
                                                   << ""
                                                   << "80/x";
    QTest::newRow("scheme must start with a letter") << "1http://a.fr"
                                                     << ""
                                                     << ""
                                                     << "1http://a.fr";
    QTest::newRow("space in scheme") << "ht tp://a.fr"
                                     << ""
                                     << ""
                                     << "ht tp://a.fr";
    // Only ASCII letters count in a scheme. As with the bad first character and the space above, a
    // refused scheme leaves the whole text in the rest, and the // further on is not used.
    QTest::newRow("non-ASCII letter in scheme") << "htté://a.fr"
                                                << ""
                                                << ""
                                                << "htté://a.fr";
    // After a: the remaining text starts with b, not with //, so the later :// stays in the rest.
    QTest::newRow("only the first colon ends the scheme") << "a:b://host"
                                                          << "a"
                                                          << ""
                                                          << "b://host";
    // Callers that may hold padded text have to trim it first, or both scheme and host come back
    // empty.
    QTest::newRow("leading space is not skipped") << " https://a.fr"
                                                  << ""
                                                  << ""
                                                  << " https://a.fr";
    // A line break does not end the network location, so netloc can hold characters that are not
    // valid in a host.
    QTest::newRow("line break kept in host") << "https://a\n.fr/x"
                                             << "https"
                                             << "a\n.fr"
                                             << "/x";
    QTest::newRow("IPv6 host") << "http://[::1]:8080/"
                               << "http"
                               << "[::1]:8080"
                               << "/";
    // One slash is not enough to open a network location; a.fr is part of the path here.
    QTest::newRow("single slash") << "http:/a.fr"
                                  << "http"
                                  << ""
                                  << "/a.fr";
    QTest::newRow("empty text") << ""
                                << ""
                                << ""
                                << "";
}

void TestUrlHead::split()
{
    QFETCH(QString, url);
    const UrlHead head = split_url_head(url);
    // QTEST reads the expected value from the column with the given name, so no QFETCH is needed,
    // but the name and type must match the addColumn call.
    QTEST(head.scheme, "scheme");
    QTEST(head.netloc, "netloc");
    QTEST(head.rest, "rest");
}

QTEST_GUILESS_MAIN(TestUrlHead)
#include "test_url_head.moc"
