/*
 * Checks, row by row, that title_markup() returns the raw text between the first title start tag
 * and its end tag, or an empty string where there is no such pair.
 */
#include "exposure/page_title.h"

#include <QtTest>

class TestPageTitle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void markup_data();
    void markup();
};

void TestPageTitle::markup_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("title");

    QTest::newRow("plain") << "<html><head><title>Fiche</title></head></html>"
                           << "Fiche";
    // Tag names match in either case, and attributes or a space before the closing bracket are
    // accepted.
    QTest::newRow("attributes and case") << "<TITLE lang=\"fr\">Annuaire</Title >"
                                         << "Annuaire";
    QTest::newRow("over lines, references kept") << "<title>\n  Jean &amp; Fils\n</title>"
                                                 << "\n  Jean &amp; Fils\n";
    // The title inside the svg comes later, so it must not win.
    QTest::newRow("first of two") << "<title>Un</title><svg><title>Deux</title></svg>"
                                  << "Un";
    // The tag name has to end after "title", so "titles" does not count.
    QTest::newRow("not a title element") << "<titles>x</titles><p>titre</p>"
                                         << "";
    QTest::newRow("unclosed") << "<title>sans fin"
                              << "";
    QTest::newRow("none") << "<p>rien</p>"
                          << "";
}

void TestPageTitle::markup()
{
    QFETCH(QString, html);
    QFETCH(QString, title);
    QCOMPARE(title_markup(html), title);
}

QTEST_APPLESS_MAIN(TestPageTitle)
#include "test_page_title.moc"
