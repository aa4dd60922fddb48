/*
 * Checks the text that lists URLs for a message: a placeholder for an empty list, otherwise one
 * dashed line per URL.
 */
#include "privacy/url_list_text.h"

#include <QtTest>

class TestUrlListText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void no_url_gives_the_placeholder();
    void one_line_per_url_in_order();
    void cut_to_the_limit();
};

void TestUrlListText::no_url_gives_the_placeholder()
{
    QCOMPARE(UrlListText::text({}), QStringLiteral("[URLs listées dans Ombrelis Pro]"));
}

void TestUrlListText::one_line_per_url_in_order()
{
    // The order is kept, not sorted, and an empty entry still gets its line.
    QCOMPARE(UrlListText::text({"https://b.fr", "https://a.fr", ""}),
             QStringLiteral("- https://b.fr\n- https://a.fr\n- "));
}

void TestUrlListText::cut_to_the_limit()
{
    QStringList urls;
    // One URL more than the limit: the last line must be number 50, with 51 dropped.
    for (int i = 1; i <= UrlListText::URL_LIMIT + 1; ++i)
        urls << QStringLiteral("https://site.fr/%1").arg(i);
    const QStringList lines = UrlListText::text(urls).split(u'\n');
    QCOMPARE(lines.size(), UrlListText::URL_LIMIT);
    QCOMPARE(lines.last(), QStringLiteral("- https://site.fr/50"));
}

QTEST_GUILESS_MAIN(TestUrlListText)
#include "test_url_list_text.moc"
