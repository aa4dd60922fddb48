/*
 * Checks how the answer to a search request is sorted into one kind of outcome, from its final
 * address, status, Retry-After header, HTML structure and number of links. Many rows meet two
 * conditions at once, and together they fix which one wins: signs of a challenge come before the
 * status, an error status before consent, consent before links, and links before a page that needs
 * JavaScript. The kind then decides the short word, whether the page counts as read and whether
 * the engine is suspended.
 */
#include "contacts/result_page_outcome.h"

#include <QtTest>

// Lets the kind be stored in a QVariant, which the data column and QFETCH below rely on. It stands
// outside the namespace and before its first use.
Q_DECLARE_METATYPE(ResultPageOutcome::Kind)

namespace {

// Neither its host nor its path decides anything, so rows with this address depend on their
// status, header, HTML and link count.
const QString SEARCH = QStringLiteral("https://www.google.com/search?q=x");
// A page with enough anchors and no script: neither a shell nor a challenge.
const QString PLAIN
    = QStringLiteral("<a href=\"/1\">1</a><a href=\"/2\">2</a><a href=\"/3\">3</a>");

} // namespace

class TestResultPageOutcome : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void classifies_result_pages_data();
    void classifies_result_pages();
    void describes_unreachable_pages();
};

void TestResultPageOutcome::classifies_result_pages_data()
{
    using K = ResultPageOutcome::Kind;
    QTest::addColumn<QString>("final_url");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("retry_after");
    QTest::addColumn<QString>("html");
    // The number of links is given by the row and not counted in the HTML. PLAIN has three
    // anchors, but with 0 here it stands for a page on which no link was worth following.
    QTest::addColumn<int>("links");
    QTest::addColumn<ResultPageOutcome::Kind>("kind");
    QTest::addColumn<QString>("word");

    QTest::newRow("results") << SEARCH << 200 << QByteArray() << PLAIN << 3 << K::Results << "OK";
    QTest::newRow("empty") << SEARCH << 200 << QByteArray() << PLAIN << 0 << K::Empty
                           << "aucun résultat";
    QTest::newRow("nothing at all")
        << SEARCH << 200 << QByteArray() << "" << 0 << K::Empty << "aucun résultat";
    // The path alone is enough: the page has status 200 and two links and is still a CAPTCHA.
    QTest::newRow("sorry path, even with links")
        << "https://www.google.com/sorry/index?continue=x" << 200 << QByteArray() << PLAIN << 2
        << K::Captcha << "CAPTCHA";
    // Without the path, status 429 would make this RateLimited.
    QTest::newRow("sorry path wins over 429") << "https://www.google.com/sorry/index" << 429
                                              << QByteArray() << "" << 0 << K::Captcha << "CAPTCHA";
    QTest::newRow("captcha in path") << "https://search.example/x/captcha/start" << 200
                                     << QByteArray() << PLAIN << 0 << K::Captcha << "CAPTCHA";
    // Here "sorry" is the second part of the path and does not count, whereas "captcha" in the row
    // above counts further along.
    QTest::newRow("sorry elsewhere in path")
        << "https://www.bing.com/search/sorry" << 200 << QByteArray() << PLAIN << 0 << K::Empty
        << "aucun résultat";
    // The match ignores case, as "Captcha-Box" shows.
    QTest::newRow("id with captcha")
        << SEARCH << 200 << QByteArray() << PLAIN + "<div id=\"Captcha-Box\"></div>" << 0
        << K::Captcha << "CAPTCHA";
    // The marker is the second class of the element, and it wins over 403, which would otherwise
    // give Refused.
    QTest::newRow("class with challenge")
        << SEARCH << 403 << QByteArray() << "<div class=\"main cf-challenge\"></div>" << 0
        << K::Captcha << "CAPTCHA";
    QTest::newRow("form action with anomaly")
        << SEARCH << 200 << QByteArray() << "<form action=\"/anomaly.js\"></form>" << 0
        << K::Captcha << "CAPTCHA";
    // The script tag is never closed, yet its source is still seen. It also wins over a 503
    // without Retry-After, which is an Error below.
    QTest::newRow("script source with cf-chl")
        << SEARCH << 503 << QByteArray()
        << "<script src=\"/cdn-cgi/challenge-platform/h/b/cf-chl/x\">" << 0 << K::Captcha
        << "CAPTCHA";
    QTest::newRow("script text with cf_chl")
        << SEARCH << 200 << QByteArray() << "<script>window._cf_chl_opt={};</script>" << 0
        << K::Captcha << "CAPTCHA";
    // The words are looked for in attributes and scripts, not in visible text; otherwise a search
    // about captchas would look like a challenge.
    QTest::newRow("text mentioning captcha is no element")
        << SEARCH << 200 << QByteArray() << PLAIN + "<p>captcha challenge anomaly</p>" << 1
        << K::Results << "OK";
    QTest::newRow("429") << SEARCH << 429 << QByteArray() << "" << 0 << K::RateLimited
                         << "HTTP 429";
    // Retry-After is what separates a 503 that asks for a pause from a plain failure. A 429 needs
    // no such header.
    QTest::newRow("503 with Retry-After")
        << SEARCH << 503 << QByteArray("120") << "" << 0 << K::RateLimited << "HTTP 503";
    QTest::newRow("503 without Retry-After")
        << SEARCH << 503 << QByteArray() << "" << 0 << K::Error << "HTTP 503";
    QTest::newRow("401") << SEARCH << 401 << QByteArray() << "" << 0 << K::Refused << "HTTP 401";
    QTest::newRow("403") << SEARCH << 403 << QByteArray() << "" << 0 << K::Refused << "HTTP 403";
    QTest::newRow("451") << SEARCH << 451 << QByteArray() << "" << 0 << K::Refused << "HTTP 451";
    // The anchors in the body do not help: with an error status the page is not taken for an empty
    // result.
    QTest::newRow("404") << SEARCH << 404 << QByteArray() << PLAIN << 0 << K::Error << "HTTP 404";
    QTest::newRow("500") << SEARCH << 500 << QByteArray() << "" << 0 << K::Error << "HTTP 500";
    QTest::newRow("error status wins over consent host")
        << "https://consent.google.com/ml" << 500 << QByteArray() << "" << 0 << K::Error
        << "HTTP 500";
    QTest::newRow("consent host") << "https://consent.google.com/ml?continue=x" << 200
                                  << QByteArray() << PLAIN << 0 << K::Consent << "consentement";
    // The host is compared without regard to case, and the three links on a consent page are not
    // taken for results.
    QTest::newRow("consent host wins over links")
        << "https://CONSENT.yahoo.com/v2" << 200 << QByteArray() << PLAIN << 3 << K::Consent
        << "consentement";
    QTest::newRow("form posting to a consent host")
        << SEARCH << 200 << QByteArray()
        << PLAIN + "<form method=\"post\" action=\"https://consent.google.com/save\"></form>" << 0
        << K::Consent << "consentement";
    // A relative action has no host, so "consent" in its file name does not count.
    QTest::newRow("relative form action is no consent")
        << SEARCH << 200 << QByteArray() << PLAIN + "<form action=\"consent.html\"></form>" << 0
        << K::Empty << "aucun résultat";
    // A noscript element is enough by itself, even with three anchors on the page.
    QTest::newRow("noscript") << SEARCH << 200 << QByteArray()
                              << PLAIN + "<noscript>Activez JavaScript</noscript>" << 0
                              << K::JavaScript << "JavaScript";
    // With a script and no links, the number of anchors decides: two give JavaScript, while three,
    // in the next row, give Empty. These anchors have no href and still leave the page below the
    // limit of three.
    QTest::newRow("two anchors and a script")
        << SEARCH << 200 << QByteArray() << "<a>1</a><a>2</a><script src=\"/app.js\"></script>" << 0
        << K::JavaScript << "JavaScript";
    QTest::newRow("three anchors and a script")
        << SEARCH << 200 << QByteArray() << PLAIN + "<script src=\"/app.js\"></script>" << 0
        << K::Empty << "aucun résultat";
    // One usable link is enough for Results, even though the noscript element and the single
    // anchor would otherwise mean JavaScript.
    QTest::newRow("links win over a shell")
        << SEARCH << 200 << QByteArray() << "<noscript>JS</noscript><a href=\"https://a.fr/\">a</a>"
        << 1 << K::Results << "OK";
}

void TestResultPageOutcome::classifies_result_pages()
{
    QFETCH(QString, final_url);
    QFETCH(int, status);
    QFETCH(QByteArray, retry_after);
    QFETCH(QString, html);
    QFETCH(int, links);
    QFETCH(ResultPageOutcome::Kind, kind);
    QFETCH(QString, word);

    const HtmlDocument document(html, true);
    // The values are passed by position, in the order address, status, Retry-After, structure,
    // links.
    const ResultPageOutcome outcome
        = ResultPageOutcome::of({final_url, status, retry_after, document.structure(), links});

    QCOMPARE(outcome.kind(), kind);
    QCOMPARE(outcome.short_word(), word);
    QCOMPARE(outcome.status(), status);
    // Both answers follow from the kind, so each row checks them too. Error, Consent and
    // JavaScript pages are neither read nor a reason to suspend the engine.
    QCOMPARE(outcome.is_read(),
             kind == ResultPageOutcome::Kind::Results || kind == ResultPageOutcome::Kind::Empty);
    QCOMPARE(outcome.suspends_engine(),
             kind == ResultPageOutcome::Kind::Captcha
                 || kind == ResultPageOutcome::Kind::RateLimited
                 || kind == ResultPageOutcome::Kind::Refused);
}

void TestResultPageOutcome::describes_unreachable_pages()
{
    // Built from the transport failure alone, since no answer came: there is no status or page to
    // classify. Such a failure does not suspend the engine.
    const ResultPageOutcome outcome = ResultPageOutcome::unreachable(HttpFailure::TimedOut);
    QCOMPARE(outcome.kind(), ResultPageOutcome::Kind::Unreachable);
    QCOMPARE(outcome.short_word(), QStringLiteral("injoignable"));
    QCOMPARE(outcome.failure(), HttpFailure::TimedOut);
    QVERIFY(!outcome.is_read());
    QVERIFY(!outcome.suspends_engine());
}

QTEST_GUILESS_MAIN(TestResultPageOutcome)
#include "test_result_page_outcome.moc"
