#include "contacts/contact_finder.h"
#include "contacts/result_page_links.h"

#include <QtTest>

class TestResultPageLinks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reads_each_link_form_data();
    void reads_each_link_form();
    void selects_distinct_domains_after_decoding();
    void skips_an_unsplittable_link();
    void gives_each_result_its_title_and_extract();
};

void TestResultPageLinks::gives_each_result_its_title_and_extract()
{
    const HtmlDocument page(
        "<html><body><a href=\"/prefs\">Réglages</a>"
        "<div class=\"g\"><a href=\"/url?q=https://a.fr/p\"><h3>Titre <b>A</b></h3></a>"
        "<div>Extrait\n   de A</div></div>"
        "<div><a href=\"https://a.fr/autre\">A encore</a><p>même site</p></div>"
        "<li><h2><a href=\"https://b.fr/\">B</a></h2></li></body></html>",
        true);
    const QList<OrganicResult> results = ResultPageLinks::organic_results(page.anchors());
    QCOMPARE(results.size(), 2);
    QCOMPARE(results[0].url, QStringLiteral("https://a.fr/p"));
    QCOMPARE(results[0].title, QStringLiteral("Titre A"));
    QCOMPARE(results[0].snippet, QStringLiteral("Extrait de A"));
    QCOMPARE(results[1].url, QStringLiteral("https://b.fr/"));
    QCOMPARE(results[1].title, QStringLiteral("B"));
    QCOMPARE(results[1].snippet, QString());
    // Anchors are only kept with the page's structure.
    QVERIFY(HtmlDocument("<a href=\"https://a.fr/\">A</a>").anchors().isEmpty());

    // A long extract is cut.
    const HtmlDocument long_page("<a href=\"https://c.fr/\">C</a><p>" + QString(500, u'x') + "</p>",
                                 true);
    QCOMPARE(ResultPageLinks::organic_results(long_page.anchors()).value(0).snippet.size(),
             ResultPageLinks::MAX_SNIPPET);
}

void TestResultPageLinks::reads_each_link_form_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("target"); // empty: skipped

    const QList<std::pair<const char *, std::pair<QString, QString>>> rows = {
        {"direct", {"https://site.fr/a", "https://site.fr/a"}},
        {"direct to an engine", {"https://www.google.fr/preferences", ""}},
        {"upper-case scheme is no direct link", {"HTTPS://site.fr/", ""}},
        {"relative", {"/search?q=suite", ""}},
        {"Google relative q",
         {"/url?sa=U&q=https%3A%2F%2Fsite.fr%2Fl%25C3%25A9gal%3Fx%3D1&ved=2",
          QStringLiteral("https://site.fr/légal?x=1")}},
        {"Google relative url", {"/url?url=https://site.fr/&sa=U", "https://site.fr/"}},
        {"Google absolute", {"https://www.google.fr/url?q=https://site.fr/p", "https://site.fr/p"}},
        {"Google target to an engine is kept",
         {"/url?q=https://www.bing.com/search?q%3Dx", "https://www.bing.com/search?q=x"}},
        {"Google ftp target", {"/url?q=ftp://fichiers.fr/", ""}},
        {"Google javascript target", {"/url?q=javascript:alert(1)", ""}},
        {"Google mixed-case scheme target", {"/url?q=htTps://site.fr/", ""}},
        {"Google relative target", {"/url?q=relative", ""}},
        {"Google form on another host is a direct link",
         {"https://evil.fr/url?q=https://site.fr/", "https://evil.fr/url?q=https://site.fr/"}},
        {"Bing relative, unpadded",
         {"/ck/a?!&&p=1&u=a1aHR0cHM6Ly9zaXRlLWJpbmcuZnIv&ntb=1", "https://site-bing.fr/"}},
        {"Bing absolute, padded",
         {"https://www.bing.com/ck/a?u=a1aHR0cHM6Ly9zaXRlLWVjb3NpYS5mci9jb250YWN0P3g9MQ==",
          "https://site-ecosia.fr/contact?x=1"}},
        {"Bing absolute, padding left out",
         {"https://www.bing.com/ck/a?u=a1aHR0cHM6Ly9zaXRlLWVjb3NpYS5mci9jb250YWN0P3g9MQ",
          "https://site-ecosia.fr/contact?x=1"}},
        {"Bing without a1", {"/ck/a?u=aHR0cHM6Ly9zaXRlLWJpbmcuZnIv", ""}},
        {"Bing ftp target", {"/ck/a?u=a1ZnRwOi8vZmljaGllcnMuZnIv", ""}},
        {"Bing broken base64", {"/ck/a?u=a1!!!", ""}},
        {"Yahoo",
         {"https://r.search.yahoo.com/_ylt=A;_ylu=B/RV=2/RE=1/RO=10/"
          "RU=https%3a%2f%2fsite-yahoo.fr%2fcontact%3fa%3d1/RK=2/RS=x-",
          "https://site-yahoo.fr/contact?a=1"}},
        {"Yahoo, RU last",
         {"http://r.search.yahoo.com/x/RU=https%3A%2F%2Fsite.fr%2F", "https://site.fr/"}},
        {"Yahoo without RU", {"https://r.search.yahoo.com/_ylt=A/RK=2", ""}},
        {"Yahoo ftp target", {"https://r.search.yahoo.com/RU=ftp%3A%2F%2Ff.fr%2F/RK=0", ""}},
        {"DuckDuckGo relative",
         {"/l/?uddg=https%3A%2F%2Fsite-ddg.fr%2F&rut=1", "https://site-ddg.fr/"}},
        {"DuckDuckGo protocol-relative",
         {"//duckduckgo.com/l/?kh=-1&uddg=https%3A%2F%2Fsite-ddg.fr%2Fa%2Bb",
          "https://site-ddg.fr/a+b"}},
        {"DuckDuckGo absolute",
         {"https://duckduckgo.com/l/?uddg=http%3A%2F%2Fsite-ddg.fr%2F", "http://site-ddg.fr/"}},
        {"DuckDuckGo data target", {"/l/?uddg=data%3Atext%2Fhtml%2Cx", ""}},
        {"other engine link", {"//duckduckgo.com/?q=suite", ""}},
    };
    for (const auto &[name, row] : rows)
        QTest::newRow(name) << row.first << row.second;
}

void TestResultPageLinks::reads_each_link_form()
{
    QFETCH(QString, href);
    QFETCH(QString, target);
    QCOMPARE(ResultPageLinks::organic_target(href), target);
}

void TestResultPageLinks::selects_distinct_domains_after_decoding()
{
    const QStringList hrefs {
        "/l/?uddg=https%3A%2F%2Fwww.un.fr%2F",
        "https://un.fr/autre",
        "/ck/a?u=a1aHR0cHM6Ly9zaXRlLWJpbmcuZnIv",
        "https://www.bing.com/images",
        "https://deux.fr/",
        "https://r.search.yahoo.com/RU=https%3A%2F%2Ftrois.fr%2F/RK=0",
        "/url?q=https://quatre.fr/",
        "https://cinq.fr/",
    };
    QCOMPARE(ResultPageLinks::organic_links(hrefs),
             (QStringList {"https://www.un.fr/", "https://site-bing.fr/", "https://deux.fr/",
                           "https://trois.fr/", "https://quatre.fr/"}));
}

// A link that cannot be split is skipped, wherever it is; the others are kept in order.
void TestResultPageLinks::skips_an_unsplittable_link()
{
    const QStringList hrefs = {
        QStringLiteral("https://[oops/"),         QStringLiteral("https://site-0.fr/"),
        QStringLiteral("/url?q=https://%5Bmal/"), QStringLiteral("https://site-1.fr/"),
        QStringLiteral("https://site-2.fr/"),     QStringLiteral("https://[::1/"),
        QStringLiteral("https://site-3.fr/"),     QStringLiteral("https://site-4.fr/"),
        QStringLiteral("https://site-5.fr/"),
    };
    QCOMPARE(ResultPageLinks::organic_links(hrefs),
             (QStringList {"https://site-0.fr/", "https://site-1.fr/", "https://site-2.fr/",
                           "https://site-3.fr/", "https://site-4.fr/"}));
}

QTEST_GUILESS_MAIN(TestResultPageLinks)
#include "test_result_page_links.moc"
