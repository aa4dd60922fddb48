/*
 * Checks that without_format_characters drops invisible Unicode format characters, such as
 * direction marks and zero-width joiners, and leaves the remaining text as it was.
 */
#include "text/format_characters.h"

#include <QtTest>

class TestFormatCharacters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void removes_format_characters_data();
    void removes_format_characters();
};

void TestFormatCharacters::removes_format_characters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");

    QTest::newRow("plain") << QStringLiteral("12 rue Haute 75001 Paris")
                           << QStringLiteral("12 rue Haute 75001 Paris");
    QTest::newRow("right-to-left override")
        << QStringLiteral("site\u202E.fr\u202C") << QStringLiteral("site.fr");
    QTest::newRow("every embedding and override")
        << QStringLiteral("\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee") << QStringLiteral("abcde");
    QTest::newRow("isolates") << QStringLiteral("\u2066a\u2067b\u2068c\u2069")
                              << QStringLiteral("abc");
    QTest::newRow("zero-width space and joiner, soft hyphen, BOM")
        << QStringLiteral("con\u200Btact\u200D@si\u00ADte.fr\uFEFF")
        << QStringLiteral("contact@site.fr");
    // U+E0041 and U+E007F each take two UTF-16 units, so a test of single QChars would not
    // recognise them; the surrogates must be read as a pair.
    QTest::newRow("tag characters, outside the BMP")
        << QStringLiteral("a\U000E0041\U000E007Fb") << QStringLiteral("ab");
    QTest::newRow("accents, emoji and line breaks stay")
        << QStringLiteral("Allée 🏠\nÉvry") << QStringLiteral("Allée 🏠\nÉvry");
    // A high surrogate with no partner forms no code point to classify. It is kept, and reading
    // ahead for its partner must not run past the end.
    QTest::newRow("lone surrogate stays") << QString(QChar(0xD800)) << QString(QChar(0xD800));
}

void TestFormatCharacters::removes_format_characters()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QCOMPARE(without_format_characters(text), kept);
}

QTEST_GUILESS_MAIN(TestFormatCharacters)
#include "test_format_characters.moc"
