/*
 * Checks the JSON text form of a list of strings in both directions. dump_string_list is compared
 * with exact expected text, while load_string_list and parse_string_list read text back: given an
 * unreadable list, the first returns an empty list and the second throws JsonListError. Most
 * checks are table-driven: a slot ending in _data fills the rows, and Qt Test runs the slot of the
 * same name once per row, which picks up the columns with QFETCH. One round-trip check ties the
 * writer to both readers.
 */
#include "database/json_string_list.h"

#include <QtTest>

class TestJsonStringList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dump_data();
    void dump();
    void dump_then_load_gives_the_stored_values();
    void tolerant_load_data();
    void tolerant_load();
    void strict_parse_data();
    void strict_parse();
    void strict_parse_throws_data();
    void strict_parse_throws();
};

void TestJsonStringList::dump_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");

    // The comparison is on the whole text, so it also fixes the separator: a comma followed by one
    // space.
    QTest::newRow("empty dropped, duplicates removed, sorted")
        << QStringList {"beta", "", "alpha", "beta"} << QStringLiteral(R"(["alpha", "beta"])");
    QTest::newRow("no values") << QStringList {} << QStringLiteral("[]");
    QTest::newRow("only empty values") << QStringList {"", ""} << QStringLiteral("[]");
    QTest::newRow("one value") << QStringList {"a@b.fr"} << QStringLiteral(R"(["a@b.fr"])");
    // Only zero-length values are dropped. Values are not trimmed first, so a single space
    // survives.
    QTest::newRow("blank is not empty") << QStringList {" "} << QStringLiteral(R"([" "])");
    // Order follows character codes, not a locale: B is 0x42, a is 0x61 and b is 0x62.
    QTest::newRow("upper case before lower case")
        << QStringList {"b", "a", "B"} << QStringLiteral(R"(["B", "a", "b"])");
    QTest::newRow("case differences are distinct values")
        << QStringList {"Mail@x.fr", "mail@x.fr"}
        << QStringLiteral(R"(["Mail@x.fr", "mail@x.fr"])");
    // The codes are r U+0072, ç U+00E7 and the emoji U+1F600, so the last two inputs swap places.
    QTest::newRow("accents and emoji unescaped")
        << QStringList {"rue de l'Église", "😀", "ça"}
        << QStringLiteral(R"(["rue de l'Église", "ça", "😀"])");
    // UTF-16 order would put the emoji (a surrogate pair) before U+FFFD.
    QTest::newRow("code-point order beyond the BMP")
        << QStringList {"😀", QStringLiteral("\uFFFD"), QStringLiteral("\uE000")}
        << QStringLiteral("[\"\uE000\", \"\uFFFD\", \"😀\"]");
    // The input is a raw literal holding two single backslashes. Each is doubled in the output,
    // and each quote gains one.
    QTest::newRow("quotes and backslashes") << QStringList {QStringLiteral(R"(say "hi" \ C:\dir)")}
                                            << QStringLiteral(R"(["say \"hi\" \\ C:\\dir"])");
    // Here the input is not a raw literal, so it holds five real control characters. The raw
    // expected text holds their two-character escapes.
    QTest::newRow("named control characters") << QStringList {QStringLiteral("a\bb\fc\nd\re\tf")}
                                              << QStringLiteral(R"(["a\bb\fc\nd\re\tf"])");
    QTest::newRow("other control characters as lower-case \\u")
        << QStringList {QString(QChar(0x01)) + QChar(0x1f) + QChar(0x0b) + QChar(u'\0')}
        << QStringLiteral(R"(["\u0001\u001f\u000b\u0000"])");
    // Kept from fuzzing: written raw, an unpaired surrogate came back as another character.
    QTest::newRow("unpaired surrogates as lower-case \\u, pairs unescaped")
        << QStringList {QString(QChar(0xD800)) + QStringLiteral("x"),
                        QStringLiteral("y") + QChar(0xDC00), QStringLiteral("😀")}
        << QStringLiteral(R"(["y\udc00", "\ud800x", "😀"])");
    // JSON demands escapes only below U+0020, which leaves out DEL (U+007F). A slash may be
    // escaped, but stored text keeps it plain.
    QTest::newRow("DEL and slash unescaped")
        << QStringList {QString(QChar(0x7f)) + QStringLiteral("/x")}
        << QString(QStringLiteral("[\"") + QChar(0x7f) + QStringLiteral("/x\"]"));
}

void TestJsonStringList::dump()
{
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    QCOMPARE(dump_string_list(values), expected);
}

void TestJsonStringList::dump_then_load_gives_the_stored_values()
{
    const QStringList values {QStringLiteral("z\"\\\n\t") + QChar(u'\0') + QChar(0x1f),
                              QStringLiteral("émoji 😀"), QStringLiteral("a"), QString(),
                              QStringLiteral("a")};
    // What comes back is the stored form, not the input: the null string and the second "a" are
    // gone and the rest is sorted (a, z, é).
    const QStringList expected {QStringLiteral("a"),
                                QStringLiteral("z\"\\\n\t") + QChar(u'\0') + QChar(0x1f),
                                QStringLiteral("émoji 😀")};
    const QString stored = dump_string_list(values);
    // Both readers get the same text, so a list written by the dump must also satisfy the strict
    // one.
    QCOMPARE(load_string_list(stored), expected);
    QCOMPARE(parse_string_list(stored), expected);
}

void TestJsonStringList::tolerant_load_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty text") << QString() << QStringList {};
    QTest::newRow("empty list") << QStringLiteral("[]") << QStringList {};
    // Sorting and removing duplicates belong to the writer. Readers return the items as they
    // stand, repeats included.
    QTest::newRow("stored order kept")
        << QStringLiteral(R"(["b", "a", "b"])") << QStringList {"b", "a", "b"};
    QTest::newRow("compact form") << QStringLiteral(R"(["x","y"])") << QStringList {"x", "y"};
    // The two surrogate escapes join into one character: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
    QTest::newRow("escapes decoded") << QStringLiteral(R"(["\u00e9\n\"", "\ud83d\ude00"])")
                                     << QStringList {QStringLiteral("é\n\""), "😀"};
    QTest::newRow("not JSON") << QStringLiteral("a@b.fr, c@d.fr") << QStringList {};
    // Nothing is salvaged: "a" is complete in the text, yet the result is empty.
    QTest::newRow("truncated") << QStringLiteral(R"(["a", "b)") << QStringList {};
    // An object and a plain string are valid JSON, but the top level has to be an array.
    QTest::newRow("object") << QStringLiteral(R"({"a": "b"})") << QStringList {};
    QTest::newRow("plain string") << QStringLiteral(R"("a")") << QStringList {};
    QTest::newRow("blank") << QStringLiteral("   ") << QStringList {};
    // Bad items are skipped one by one without losing the list. The "b" inside the nested array is
    // not lifted out.
    QTest::newRow("non-string items skipped")
        << QStringLiteral(R"(["a", 1, null, ["b"], "c"])") << QStringList {"a", "c"};
}

void TestJsonStringList::tolerant_load()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(load_string_list(text), expected);
}

void TestJsonStringList::strict_parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // Empty text is not valid JSON, but the strict reader also takes it as an empty list. A single
    // space is refused, as the throwing rows show.
    QTest::newRow("empty text") << QString() << QStringList {};
    QTest::newRow("empty list") << QStringLiteral("[]") << QStringList {};
    QTest::newRow("stored order kept") << QStringLiteral(R"(["b", "a"])") << QStringList {"b", "a"};
    // Each escape must come back as the same lone code unit, since the dump writes unpaired
    // surrogates this way.
    QTest::newRow("unpaired surrogate escapes kept")
        << QStringLiteral(R"(["\ud800x", "y\udc00"])")
        << QStringList {QString(QChar(0xD800)) + QStringLiteral("x"),
                        QStringLiteral("y") + QChar(0xDC00)};
}

void TestJsonStringList::strict_parse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(parse_string_list(text), expected);
}

void TestJsonStringList::strict_parse_throws_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("not JSON") << QStringLiteral("a@b.fr");
    QTest::newRow("truncated") << QStringLiteral(R"(["a")");
    QTest::newRow("blank") << QStringLiteral(" ");
    QTest::newRow("object") << QStringLiteral(R"({"a": "b"})");
    // The tolerant reader would skip the number; here one wrong item refuses the whole list.
    QTest::newRow("number item") << QStringLiteral(R"(["a", 2])");
    // Raw literals pass the backslash on to the parser, so the parser meets the bad escape, not
    // the C++ compiler.
    QTest::newRow("unknown escape") << QStringLiteral(R"(["\x41"])");
    QTest::newRow("short \\u escape") << QStringLiteral(R"(["\u12"])");
    // These last two rows are ordinary literals, so the text holds a real tab or line break, which
    // JSON allows inside a string only as an escape.
    QTest::newRow("raw tab in a text") << QStringLiteral("[\"a\tb\"]");
    QTest::newRow("raw line break in a text") << QStringLiteral("[\"a\nb\"]");
}

void TestJsonStringList::strict_parse_throws()
{
    QFETCH(QString, text);
    try {
        parse_string_list(text);
        QFAIL("an unreadable list was accepted");
    } catch (const JsonListError &error) {
        // Only the start of the message is fixed; what follows it may differ from row to row.
        QVERIFY2(QString::fromUtf8(error.what()).startsWith(QStringLiteral("liste JSON illisible")),
                 error.what());
    }
}

QTEST_GUILESS_MAIN(TestJsonStringList)
#include "test_json_string_list.moc"
