#include "contacts/html_document.h"

#include <QtTest>

class TestHtmlDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reads_anchors_and_text_data();
    void reads_anchors_and_text();
    void survives_deep_nesting();
    void reads_a_huge_attribute();
    void reads_a_hundred_thousand_anchors();
};

void TestHtmlDocument::reads_anchors_and_text_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("hrefs");
    QTest::addColumn<QString>("text");

    QTest::newRow("anchors in document order")
        << QStringLiteral("<ul><li><a href=\"/b\">B</a></li><li><a name=\"x\">X</a></li>"
                          "<li><a href=\"mailto:a@b.fr?subject=Hi\">A</a></li></ul>")
        << QStringList {QStringLiteral("/b"), QStringLiteral("mailto:a@b.fr?subject=Hi")}
        << QStringLiteral("B\nX\nA");
    QTest::newRow("references decoded in href and text")
        << QStringLiteral("<a href=\"/url?q=x&amp;sa=U\">caf&eacute; &#8211; ok</a>")
        << QStringList {QStringLiteral("/url?q=x&sa=U")} << QStringLiteral("café – ok");
    QTest::newRow("empty href kept") << QStringLiteral("<a href=\"\">vide</a>")
                                     << QStringList {QString()} << QStringLiteral("vide");
    QTest::newRow("white-space pieces between blocks")
        << QStringLiteral("<div><p>un</p>\n<p>deux</p></div>") << QStringList()
        << QStringLiteral("un\n\n\ndeux");
    QTest::newRow("comments, scripts and styles are no text")
        << QStringLiteral("<p>a<!-- note --></p><script>var s = 1;</script>"
                          "<style>p {}</style><p>b</p>")
        << QStringList() << QStringLiteral("a\nb");
    QTest::newRow("broken markup recovered")
        << QStringLiteral("<p>un <b>deux <a href=x>trois</p> quatre")
        << QStringList {QStringLiteral("x")} << QStringLiteral("un \ndeux \ntrois\n quatre");
    QTest::newRow("NUL character does not end the page")
        << QStringLiteral("<p>a</p>") + QChar(0) + QStringLiteral("<a href=\"/z\">z</a>")
        << QStringList {QStringLiteral("/z")} << QStringLiteral("a\n\uFFFD\nz");
    QTest::newRow("plain text") << QStringLiteral("bonjour") << QStringList()
                                << QStringLiteral("bonjour");
    QTest::newRow("empty") << QString() << QStringList() << QString();
}

void TestHtmlDocument::reads_anchors_and_text()
{
    QFETCH(QString, html);
    QFETCH(QStringList, hrefs);
    QFETCH(QString, text);
    const HtmlDocument document(html);
    QCOMPARE(document.hrefs(), hrefs);
    QCOMPARE(document.text(), text);
}

void TestHtmlDocument::survives_deep_nesting()
{
    // libxml2 stops at its nesting limit and keeps what it has read so far.
    const int depth = 100000;
    const QString html = QStringLiteral("<a href=\"/before\">avant</a>")
        + QStringLiteral("<div>").repeated(depth) + QStringLiteral("fond")
        + QStringLiteral("</div>").repeated(depth);
    const HtmlDocument document(html);
    QCOMPARE(document.hrefs(), QStringList {QStringLiteral("/before")});
    QVERIFY(document.text().startsWith(QStringLiteral("avant")));
}

void TestHtmlDocument::reads_a_huge_attribute()
{
    const QString value(10'000'000, QLatin1Char('x'));
    const HtmlDocument document(
        QStringLiteral("<a href=\"/%1\">long</a><p>apr\u00e8s</p>").arg(value));
    QCOMPARE(document.hrefs().size(), 1);
    QCOMPARE(document.hrefs()[0].size(), value.size() + 1);
    QCOMPARE(document.text(), QStringLiteral("long\napr\u00e8s"));
}

void TestHtmlDocument::reads_a_hundred_thousand_anchors()
{
    QString html;
    for (int i = 0; i < 100000; ++i)
        html += QStringLiteral("<a href=\"/p%1\">%1</a>").arg(i);
    const HtmlDocument document(html);
    QCOMPARE(document.hrefs().size(), 100000);
    QCOMPARE(document.hrefs().first(), QStringLiteral("/p0"));
    QCOMPARE(document.hrefs().last(), QStringLiteral("/p99999"));
}

QTEST_GUILESS_MAIN(TestHtmlDocument)
#include "test_html_document.moc"
