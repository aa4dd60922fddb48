/*
 * Checks the text-level functions of ContactFinder, called without an instance, on small inputs:
 * phones, e-mails and postal addresses found in text or HTML, the normal form of one phone number,
 * and the mailboxes suggested for a domain. Most tests are table-driven: a slot whose name ends in
 * _data fills rows of input and expected output, and Qt Test runs the slot without that ending
 * once per row. Expected lists are compared whole, so they also fix the order, the letter case and
 * the absence of duplicates.
 */
#include "contacts/contact_finder.h"

#include <QtTest>

class TestContactExtraction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void extracts_phones_data();
    void extracts_phones();
    void normalizes_phones_data();
    void normalizes_phones();
    void extracts_emails_data();
    void extracts_emails();
    void extracts_addresses_data();
    void extracts_addresses();
    void keeps_the_first_twenty_addresses();
    void suggests_standard_emails_data();
    void suggests_standard_emails();
    void sorts_by_code_point();
};

void TestContactExtraction::extracts_phones_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("phones");

    // The rows that expect this list differ only in how the number is written: they must all come
    // out in the one national form, five pairs split by plain spaces.
    const QStringList mobile {QStringLiteral("06 12 34 56 78")};
    QTest::newRow("label and spaces") << QStringLiteral("Tél : 06 12 34 56 78") << mobile;
    QTest::newRow("dots") << QStringLiteral("06.12.34.56.78") << mobile;
    QTest::newRow("dashes") << QStringLiteral("06-12-34-56-78") << mobile;
    QTest::newRow("+33 packed") << QStringLiteral("+33612345678") << mobile;
    QTest::newRow("+33 spaced") << QStringLiteral("+33 6 12 34 56 78") << mobile;
    QTest::newRow("+336 grouped") << QStringLiteral("+336 12 34 56 78") << mobile;
    QTest::newRow("0033") << QStringLiteral("0033 6 12 34 56 78") << mobile;
    // U+00A0 and U+202F are common in French typography, so they count as separators just like a
    // plain space.
    QTest::newRow("no-break spaces")
        << QStringLiteral("06\u00a012\u202f34\u00a056\u00a078") << mobile;
    QTest::newRow("in a tel: link")
        << QStringLiteral("<a href=\"tel:0612345678\">Appeler</a>") << mobile;
    // The comma closes the first number and opens the second; a rule that merely skipped
    // punctuation would see one run of twenty digits.
    QTest::newRow("two numbers glued by a comma")
        << QStringLiteral("0612345678,0698765432")
        << QStringList {QStringLiteral("06 12 34 56 78"), QStringLiteral("06 98 76 54 32")};
    // The result is sorted and distinct, not in order of appearance: the 09 number comes first and
    // last in the text, yet is listed once, after the 01 number.
    QTest::newRow("duplicates and order")
        << QStringLiteral("09 11 22 33 44 / 01.45.67.89.10 / 09-11-22-33-44")
        << QStringList {QStringLiteral("01 45 67 89 10"), QStringLiteral("09 11 22 33 44")};
    QTest::newRow("sentence ends with a comma")
        << QStringLiteral("Appelez le 06 12 34 56 78, merci") << mobile;

    // From here on each row is a near miss that must give an empty list. A wrong number in the
    // result is treated as worse than a missed one, so a doubled space or a split first pair is
    // enough to refuse.
    QTest::newRow("parenthesised zero") << QStringLiteral("+33 (0)6 12 34 56 78") << QStringList();
    QTest::newRow("two spaces") << QStringLiteral("06  12 34 56 78") << QStringList();
    QTest::newRow("split leading zero") << QStringLiteral("0 6 12 34 56 78") << QStringList();
    // Eleven digits: the first ten look like a valid number, but a digit right after them refuses
    // the match instead of cutting it short.
    QTest::newRow("digit follows") << QStringLiteral("06 12 34 56 789") << QStringList();
    QTest::newRow("full stop precedes") << QStringLiteral("1.06 12 34 56 78") << QStringList();
    // Unlike the comma in the row above that ends a clause, a full stop touching the number
    // refuses it, on either side.
    QTest::newRow("full stop follows")
        << QStringLiteral("Appelez le 06 12 34 56 78.") << QStringList();
    QTest::newRow("second digit zero") << QStringLiteral("00 12 34 56 78") << QStringList();
    // The shape is right here; the number is refused afterwards because its digits simply count up
    // from 0 to 9.
    QTest::newRow("sequence rejected") << QStringLiteral("01 23 45 67 89") << QStringList();
    QTest::newRow("empty") << QString() << QStringList();
}

void TestContactExtraction::extracts_phones()
{
    QFETCH(QString, text);
    QFETCH(QStringList, phones);
    QCOMPARE(ContactFinder::extract_phones_from_text(text), phones);
}

void TestContactExtraction::normalizes_phones_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("display"); // null: rejected

    QTest::newRow("national") << QStringLiteral("0612345678") << QStringLiteral("06 12 34 56 78");
    QTest::newRow("international")
        << QStringLiteral("+33 6 12 34 56 78") << QStringLiteral("06 12 34 56 78");
    QTest::newRow("0033") << QStringLiteral("0033612345678") << QStringLiteral("06 12 34 56 78");
    QTest::newRow("tel link text")
        << QStringLiteral("+33612345678") << QStringLiteral("06 12 34 56 78");
    // The digits 0, 7 and 1 make three distinct ones, the fewest accepted; 06 06 06 06 06 below
    // has two and is refused.
    QTest::newRow("three distinct digits")
        << QStringLiteral("07-00-00-00-01") << QStringLiteral("07 00 00 00 01");
    QTest::newRow("ascending run") << QStringLiteral("01 23 45 67 89") << QString();
    // The run is descending once the leading zero is set aside: 9, 8, 7 and so on down to 1.
    QTest::newRow("descending run") << QStringLiteral("09 87 65 43 21") << QString();
    QTest::newRow("two distinct digits") << QStringLiteral("06 06 06 06 06") << QString();
    QTest::newRow("nine digits") << QStringLiteral("061234567") << QString();
    QTest::newRow("eleven digits") << QStringLiteral("06123456789") << QString();
    QTest::newRow("no leading zero") << QStringLiteral("6123456789") << QString();
    // Eight digits follow +33 where nine are needed.
    QTest::newRow("+33 with a digit short") << QStringLiteral("+3361234567") << QString();
    // Ten characters but only nine digits, so counting characters would let it through.
    QTest::newRow("plus inside the number") << QStringLiteral("06+1234567") << QString();
    // Nine digits follow +33, so the count is right, but the first is a zero: the national form
    // would begin with 00.
    QTest::newRow("+33 then the trunk zero") << QStringLiteral("+33 0 33 14 59 10") << QString();
    QTest::newRow("international prefix") << QStringLiteral("00 12 34 56 78") << QString();
    QTest::newRow("foreign prefix") << QStringLiteral("+44 20 7946 0958") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestContactExtraction::normalizes_phones()
{
    QFETCH(QString, value);
    QFETCH(QString, display);
    const std::optional<QString> normalized = ContactFinder::normalize_phone(value);
    // A null QString stands for a refusal, so the row is told apart by isNull. The failure message
    // uses value_or because it must stay valid when there is no value to print.
    if (display.isNull()) {
        QVERIFY2(!normalized, qPrintable(normalized.value_or(QString())));
    } else {
        // QVERIFY leaves the function on failure, so the dereference on the next line is reached
        // only with a value.
        QVERIFY(normalized);
        QCOMPARE(*normalized, display);
    }
}

void TestContactExtraction::extracts_emails_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("emails");

    // The address is lower-cased, and the full stop that ends the sentence is not taken as part of
    // the domain.
    QTest::newRow("mixed case and full stop")
        << QStringLiteral("Écrivez à Contact@Mairie-Exemple.FR.")
        << QStringList {QStringLiteral("contact@mairie-exemple.fr")};
    QTest::newRow("leading dots") << QStringLiteral("Écrivez au ...dpo@site.fr")
                                  << QStringList {QStringLiteral("dpo@site.fr")};
    QTest::newRow("in markup") << QStringLiteral("<a href=\"mailto:rgpd@site.fr\">rgpd@site.fr</a>")
                               << QStringList {QStringLiteral("rgpd@site.fr")};
    QTest::newRow("distinct and sorted")
        << QStringLiteral("zoe@b.fr, Alice@a.fr; alice@a.fr (bob@a.fr)")
        << QStringList {QStringLiteral("alice@a.fr"), QStringLiteral("bob@a.fr"),
                        QStringLiteral("zoe@b.fr")};
    // Names of high-resolution images have the shape of an e-mail address; the image extension in
    // the place of a top-level domain gives them away.
    QTest::newRow("retina image name")
        << QStringLiteral("<img src=\"logo@2x.png\"> <img src=\"icon@3x.webp\">") << QStringList();
    QTest::newRow("image extensions")
        << QStringLiteral("a@b.jpg c@d.jpeg e@f.avif g@h.png") << QStringList();
    QTest::newRow("reserved example domain") << QStringLiteral("user@example.com") << QStringList();
    QTest::newRow("no-reply senders")
        << QStringLiteral("noreply@site.fr no-reply@site.fr donotreply@site.fr ok@site.fr")
        << QStringList {QStringLiteral("ok@site.fr")};
    QTest::newRow("one-letter top-level domain") << QStringLiteral("a@b.c") << QStringList();
    QTest::newRow("empty") << QString() << QStringList();
}

void TestContactExtraction::extracts_emails()
{
    QFETCH(QString, text);
    QFETCH(QStringList, emails);
    QCOMPARE(ContactFinder::extract_emails_from_text(text), emails);
}

void TestContactExtraction::extracts_addresses_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("addresses");

    QTest::newRow("one line") << QStringLiteral("<p>Siège : 12 rue des Lilas, 75011 Paris</p>")
                              << QStringList {QStringLiteral("12 rue des Lilas, 75011 Paris")};
    // The end of a block element reads as a comma and a space, which lets a street and a town in
    // separate paragraphs form one address.
    QTest::newRow("two paragraphs")
        << QStringLiteral("<p>12 rue des Lilas</p><p>75011 Paris</p>")
        << QStringList {QStringLiteral("12 rue des Lilas, 75011 Paris")};
    // The line feed between the paragraphs adds separators of its own, and the stored text keeps
    // them all. The row pins that exact output.
    QTest::newRow("two paragraphs on two source lines")
        << QStringLiteral("<p>12 rue des Lilas</p>\n<p>75011 Paris</p>")
        << QStringList {QStringLiteral("12 rue des Lilas, , , 75011 Paris")};
    // The town's name stops at the first digit, so the district number 11 is left out and the
    // space before it trimmed.
    QTest::newRow("digits end the town")
        << QStringLiteral("<p>12 Rue des Lilas, 75011 PARIS CEDEX 11</p>")
        << QStringList {QStringLiteral("12 Rue des Lilas, 75011 PARIS CEDEX")};
    // The comma before the postal code is optional, and the street type matches in either case
    // while the result keeps the page's spelling.
    QTest::newRow("upper-case street type and accented town")
        << QStringLiteral("<p>3 AVENUE Jean Jaurès 69007 Lyon Périphérie</p>")
        << QStringList {QStringLiteral("3 AVENUE Jean Jaurès 69007 Lyon Périphérie")};
    QTest::newRow("accented street type")
        << QStringLiteral("<p>7 allée des Pins, 33000 Bordeaux</p>")
        << QStringList {QStringLiteral("7 allée des Pins, 33000 Bordeaux")};
    QTest::newRow("character references decoded")
        << QStringLiteral("<p>5 place de l&#39;&Eacute;glise 44000 Nantes</p>")
        << QStringList {QStringLiteral("5 place de l'Église 44000 Nantes")};
    // A street followed by many line feeds and no postal code once made the separator
    // backtrack past the matching limit, which silently ended the search.
    QTest::newRow("street, 30 line feeds, then a valid address")
        << QStringLiteral("<p>4 rue du Port</p>") + QString(30, QLatin1Char('\n'))
            + QStringLiteral("<p>Bienvenue</p><p>12 rue des Lilas, 75011 Paris</p>")
        << QStringList {QStringLiteral("12 rue des Lilas, 75011 Paris")};
    QTest::newRow("script contents ignored")
        << QStringLiteral("<script>var a = '9 rue Cachée 75001 Paris';</script><p>x</p>")
        << QStringList();

    // The remaining rows are near misses. Each breaks one part of the pattern: number, street
    // type, street name, postal code, town.
    QTest::newRow("comma after the number")
        << QStringLiteral("<p>12, rue des Lilas 75011 Paris</p>") << QStringList();
    QTest::newRow("bis before the street type")
        << QStringLiteral("<p>12 bis rue des Lilas 75011 Paris</p>") << QStringList();
    QTest::newRow("comma inside the street name")
        << QStringLiteral("<p>12 rue des Lilas, bâtiment B, 75011 Paris</p>") << QStringList();
    QTest::newRow("semicolon inside the street name")
        << QStringLiteral("<p>12 rue des Lilas; 75011 Paris</p>") << QStringList();
    QTest::newRow("line feed inside the street name")
        << QStringLiteral("<p>12 rue des\nLilas 75011 Paris</p>") << QStringList();
    QTest::newRow("street name too short")
        << QStringLiteral("<p>12 rue Lo 75011 Paris</p>") << QStringList();
    // The letter é must count as a word character; with an ASCII-only word boundary the match
    // could start at the 1.
    QTest::newRow("number glued to an accented letter")
        << QStringLiteral("<p>é12 rue des Lilas 75011 Paris</p>") << QStringList();
    QTest::newRow("empty") << QString() << QStringList();
}

void TestContactExtraction::extracts_addresses()
{
    QFETCH(QString, html);
    QFETCH(QStringList, addresses);
    QCOMPARE(ContactFinder::extract_addresses_from_text(html), addresses);
}

// Shows that sorting comes before the cut to twenty: the page lists 25 first and 01 last, each
// address twice, and the result must be 01 to 20. Cutting first would keep the high numbers.
void TestContactExtraction::keeps_the_first_twenty_addresses()
{
    QString html;
    QStringList expected;
    for (int i = 25; i >= 1; --i) {
        // Two digits with a leading zero, so 7 gives 07 and text order equals numeric order.
        const QString address
            = QStringLiteral("%1 rue du Port, 29200 Brest").arg(i, 2, 10, QLatin1Char('0'));
        html += QStringLiteral("<p>%1</p><p>%1</p>").arg(address);
        expected.prepend(address);
    }
    QCOMPARE(ContactFinder::extract_addresses_from_text(html), expected.mid(0, 20));
}

void TestContactExtraction::suggests_standard_emails_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QStringList>("emails");

    // The five mailboxes come in this fixed order, not sorted, unlike the extracted lists.
    QTest::newRow("site") << QStringLiteral("mairie.fr")
                          << QStringList {QStringLiteral("contact@mairie.fr"),
                                          QStringLiteral("privacy@mairie.fr"),
                                          QStringLiteral("dpo@mairie.fr"),
                                          QStringLiteral("rgpd@mairie.fr"),
                                          QStringLiteral("legal@mairie.fr")};
    QTest::newRow("empty") << QString() << QStringList();
    // A search engine's domain gives no suggestion, since its mailboxes have nothing to do with
    // the person searched for.
    QTest::newRow("engine") << QStringLiteral("google.com") << QStringList();
    QTest::newRow("engine subdomain") << QStringLiteral("search.yahoo.com") << QStringList();
    QTest::newRow("yandex") << QStringLiteral("yandex.ru") << QStringList();
}

void TestContactExtraction::suggests_standard_emails()
{
    QFETCH(QString, domain);
    QFETCH(QStringList, emails);
    QCOMPARE(ContactFinder::standard_emails(domain), emails);
}

void TestContactExtraction::sorts_by_code_point()
{
    // U+1D400 (above U+FFFF) sorts after U+FFxx by code point, before it in UTF-16 units.
    const QString high = QStringLiteral("1 rue \U0001D400bc 75001 Paris");
    // In UTF-16 the other name starts with the surrogate D835, which is below FF21, so comparing
    // units would swap the two results.
    const QString fullwidth = QStringLiteral("1 rue \uFF21bc 75001 Paris");
    // The page lists the higher code point first, so keeping the order of appearance would fail as
    // well.
    QCOMPARE(ContactFinder::extract_addresses_from_text(
                 QStringLiteral("<p>%1</p><p>%2</p>").arg(high, fullwidth)),
             (QStringList {fullwidth, high}));
}

QTEST_GUILESS_MAIN(TestContactExtraction)
#include "test_contact_extraction.moc"
