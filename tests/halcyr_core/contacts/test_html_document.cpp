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
    void content_holds_the_data_attributes_data();
    void content_holds_the_data_attributes();
    void text_length_counts_what_is_shown();
    void structure_of_forms_dialogs_and_headings();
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

void TestHtmlDocument::content_holds_the_data_attributes_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("content");

    QTest::newRow("mailto: and tel: links, decoded, before their text")
        << QStringLiteral("<a href=\"mailto:jean%40ex.fr?subject=Bonjour\">Écrire</a>"
                          "<a href=\"TEL:+33612345678\">Appeler</a>")
        << QStringLiteral("mailto:jean@ex.fr?subject=Bonjour\nÉcrire\nTEL:+33612345678\nAppeler");
    QTest::newRow("other links and attributes are no data")
        << QStringLiteral("<a href=\"https://ex.fr/jean\" class=\"c\" id=\"i\">lien</a>"
                          "<link href=\"mailto:x@ex.fr\"><div data-x=\"y\">d</div>")
        << QStringLiteral("lien\nd");
    QTest::newRow("value, title, alt on any element; content of meta only")
        << QStringLiteral("<meta name=\"author\" content=\"Jean Dupont\"><div content=\"non\">"
                          "<input value=\"jean@ex.fr\"><img alt=\"Photo de Jean\" "
                          "title=\"Jean\"></div><option value=\"\">vide</option>")
        << QStringLiteral("Jean Dupont\njean@ex.fr\nPhoto de Jean\nJean\nvide");
    QTest::newRow("format characters removed from text and attributes")
        << QStringLiteral("<p>jean.dupont\u200B@ex.fr</p><p>du&shy;pont</p>"
                          "<input value=\"a\u2060b\">")
        << QStringLiteral("jean.dupont@ex.fr\ndupont\nab");
    QTest::newRow("character references decoded in attributes")
        << QStringLiteral("<input value=\"jean&#64;ex&#46;fr\">") << QStringLiteral("jean@ex.fr");
}

void TestHtmlDocument::content_holds_the_data_attributes()
{
    QFETCH(QString, html);
    QFETCH(QString, content);
    QCOMPARE(HtmlDocument(html).content(), content);
}

void TestHtmlDocument::text_length_counts_what_is_shown()
{
    // White space, format characters, attributes, scripts and comments do not count.
    const HtmlDocument document(
        QStringLiteral("<title>Ab</title><p> c\u00A0d\u200B </p><!-- x --><script>var y;</script>"
                       "<input value=\"long long long\"><p>é&shy;f</p>"));
    QCOMPARE(document.text_length(), qsizetype(6));
    QCOMPARE(HtmlDocument(QString()).text_length(), qsizetype(0));
}

void TestHtmlDocument::structure_of_forms_dialogs_and_headings()
{
    const HtmlDocument document(
        QStringLiteral("<h2>Avant</h2><h1> Page <b>introuvable</b> </h1><h1>Second</h1>"
                       "<form action=\"/login\" id=\"f\"><input type=\" PASSWORD \">"
                       "<input type=\"text\"></form>"
                       "<div role=\"AlertDialog\" class=\"cookie-box\" aria-label=\"Cookies\">"
                       "<p>Accepter ?</p><dialog>imbriqué</dialog></div>"
                       "<dialog><p>seul</p></dialog>"),
        true);
    const PageStructure &structure = document.structure();
    QCOMPARE(structure.main_heading, QStringLiteral("Page introuvable"));
    QCOMPARE(structure.password_fields, 1);
    QStringList blocks;
    for (const PageStructure::Block &block : structure.blocks)
        blocks << block.marks + QStringLiteral(" | ") + block.text.simplified();
    QCOMPARE(blocks,
             (QStringList {"/login f | ", "cookie-box Cookies | Accepter ? imbriqué", " | seul"}));
    QVERIFY(HtmlDocument(QStringLiteral("<form></form>")).structure().blocks.isEmpty());
}

QTEST_GUILESS_MAIN(TestHtmlDocument)
#include "test_html_document.moc"
