/*
 * Checks how a pasted list is cut into lines, how a line is filed as an e-mail, a phone or a
 * domain, and when a list is refused for its size. The routing table sends one line at a time,
 * then a mixed list shows what a single line cannot: order and repeats. The size rows sit on both
 * sides of the character and line limits and compare the refusal with its exact French message. Qt
 * Test calls a slot ending in _data first and runs the slot of the same name once per row.
 */
#include "fraud/pasted_fraud_lines.h"

#include <QtTest>

#include <stdexcept>

class TestPastedFraudLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void route_data();
    void route();
    void route_keeps_order_and_duplicates();

    void lines_are_kept_as_pasted();
    void size_limits_data();
    void size_limits();
    void character_count_checked_before_the_text_exists();
};

void TestPastedFraudLines::route_data()
{
    QTest::addColumn<QString>("line");
    // An empty kind means the line must land in none of the three lists; value is then not used.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");

    QTest::newRow("e-mail") << "arnaque@colis-livraison.fr"
                            << "email"
                            << "arnaque@colis-livraison.fr";
    // This line has both an @ and digits, so looking for a digit before the @ would file it as a
    // phone.
    QTest::newRow("e-mail with digits stays an e-mail") << "jean.dupont75@site.fr"
                                                        << "email"
                                                        << "jean.dupont75@site.fr";
    QTest::newRow("anything with @ is an e-mail") << "@"
                                                  << "email"
                                                  << "@";
    QTest::newRow("phone, trimmed") << "  06 12 34 56 78\t"
                                    << "phone"
                                    << "06 12 34 56 78";
    QTest::newRow("a digit makes a domain a phone") << "site2.fr"
                                                    << "phone"
                                                    << "site2.fr";
    QTest::newRow("URL with a digit is a phone") << "https://a.fr/page1"
                                                 << "phone"
                                                 << "https://a.fr/page1";
    QTest::newRow("Arabic-Indic digit") << "٠٦"
                                        << "phone"
                                        << "٠٦";
    // U+1D7D8 takes two UTF-16 units in a QString, and neither is a digit by itself. The row
    // passes only if the pair is read as one code point.
    QTest::newRow("digit outside the BMP") << "site\U0001D7D8.fr"
                                           << "phone"
                                           << "site\U0001D7D8.fr";
    QTest::newRow("bare domain") << "faux-colis.top"
                                 << "domain"
                                 << "faux-colis.top";
    QTest::newRow("https URL cut at its path") << "https://www.faux.fr/suivi/colis"
                                               << "domain"
                                               << "www.faux.fr";
    QTest::newRow("http URL") << "http://faux.fr"
                              << "domain"
                              << "faux.fr";
    // Both scheme texts go before the cut at the first slash, which leaves no slash to cut at.
    // Cutting first would leave only "https:".
    QTest::newRow("every scheme text removed") << "https://a.fr?u=https://b.fr"
                                               << "domain"
                                               << "a.fr?u=b.fr";
    QTest::newRow("scheme text inside a word removed") << "xhttps://y.fr"
                                                       << "domain"
                                                       << "xy.fr";
    QTest::newRow("upper-case scheme kept") << "HTTPS://a.fr/x"
                                            << "domain"
                                            << "HTTPS:";
    QTest::newRow("comment analysed as a domain") << "# liste"
                                                  << "domain"
                                                  << "# liste";
    QTest::newRow("blank") << " \t "
                           << ""
                           << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TestPastedFraudLines::route()
{
    QFETCH(QString, line);
    QFETCH(QString, kind);
    QFETCH(QString, value);
    const PastedFraudLines::Routed routed = PastedFraudLines::route({line});
    // The two lists that do not match kind are compared with an empty list, so a line filed under
    // two kinds fails as well.
    const QStringList expected = kind.isEmpty() ? QStringList() : QStringList {value};
    QCOMPARE(routed.emails, kind == QLatin1String("email") ? expected : QStringList());
    QCOMPARE(routed.phones, kind == QLatin1String("phone") ? expected : QStringList());
    QCOMPARE(routed.domains, kind == QLatin1String("domain") ? expected : QStringList());
}

void TestPastedFraudLines::route_keeps_order_and_duplicates()
{
    const PastedFraudLines::Routed routed = PastedFraudLines::route(
        {"b.fr", "x@b.fr", "", "a.fr", "01 02 03 04 05", "b.fr", "a@b.fr"});
    QCOMPARE(routed.emails, (QStringList {"x@b.fr", "a@b.fr"}));
    QCOMPARE(routed.phones, QStringList {"01 02 03 04 05"});
    QCOMPARE(routed.domains, (QStringList {"b.fr", "a.fr", "b.fr"}));
}

void TestPastedFraudLines::lines_are_kept_as_pasted()
{
    // Only "\n" splits: the "\r", the outer spaces and the blank line stay. Trimming and dropping
    // blanks belong to route().
    QCOMPARE(PastedFraudLines::lines(QStringLiteral(" a.fr \n\n# note\r\nb@c.fr")),
             (QStringList {" a.fr ", "", "# note\r", "b@c.fr"}));
    // A null text gives one empty line, not an empty list.
    QCOMPARE(PastedFraudLines::lines(QString()), QStringList {QString()});
}

void TestPastedFraudLines::size_limits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");

    const QString too_long = QStringLiteral(
        "La liste collée est trop longue : 5\u202F000\u202F000 caractères au plus.");
    const QString too_many
        = QStringLiteral("La liste collée compte trop de lignes : 100\u202F000 lignes au plus.");
    const qsizetype max_characters = PastedFraudLines::MAX_CHARACTERS;
    const qsizetype max_lines = PastedFraudLines::MAX_LINES;

    QTest::newRow("longest text") << QString(max_characters, u'a') << QString();
    QTest::newRow("one character too many") << QString(max_characters + 1, u'a') << too_long;
    // The final "\n" leaves an empty piece after the last line, so the text splits into max_lines
    // + 1 pieces and is accepted only because blank ones are not counted.
    QTest::newRow("most lines") << QStringLiteral("a\n").repeated(max_lines) << QString();
    QTest::newRow("one line too many")
        << QStringLiteral("a\n").repeated(max_lines) + QStringLiteral("b") << too_many;
    QTest::newRow("blank lines do not count")
        << QStringLiteral("a\n \n\n").repeated(max_lines) << QString();
    // This text breaks both limits, and the message about length must win.
    QTest::newRow("length checked before lines")
        << QStringLiteral("a\n").repeated(max_characters / 2 + 1) << too_long;
}

void TestPastedFraudLines::size_limits()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    // Both outcomes are checked: an accepted text must have an empty error and join back to the
    // same text, while an unexpected refusal fails when its message is compared with the empty
    // error.
    try {
        const QStringList lines = PastedFraudLines::lines(text);
        QVERIFY2(error.isEmpty(), "the text was accepted");
        QCOMPARE(lines.join(u'\n'), text);
    } catch (const std::length_error &refusal) {
        QCOMPARE(QString::fromUtf8(refusal.what()), error);
    }
}

void TestPastedFraudLines::character_count_checked_before_the_text_exists()
{
    // The check takes a count rather than a text, so a caller can refuse a paste before building a
    // string of that size. The limit itself must pass; an exception here would fail the test.
    PastedFraudLines::check_character_count(PastedFraudLines::MAX_CHARACTERS);
    QVERIFY_THROWS_EXCEPTION(
        std::length_error,
        PastedFraudLines::check_character_count(PastedFraudLines::MAX_CHARACTERS + 1));
}

QTEST_GUILESS_MAIN(TestPastedFraudLines)
#include "test_pasted_fraud_lines.moc"
