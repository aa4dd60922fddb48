/*
 * Checks the extract of text that EvidenceSnippet::around cuts out around a match. The match comes
 * from TermForms::find on the same raw text, so both calls must receive the same string. around()
 * compares exact snippets row by row, while the last test measures both sides of a match set in a
 * long text. Numbered words of equal length let the expected cut points be worked out by hand.
 */
#include "exposure/evidence_snippet.h"
#include "exposure/term_forms.h"

#include <QtTest>

class TestEvidenceSnippet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void around_data();
    void around();
    void sides_stay_within_the_limit();
};

namespace {

// "w001 w002 …": words of four characters and a space, so that 20 words make 100 characters.
QString words(int from, int count)
{
    // Padding to three digits keeps the length at four characters up to w999. Joining n words
    // gives 5n - 1 characters, so 20 words make 99, and the space next to the match completes the
    // 100.
    QStringList list;
    for (int i = from; i < from + count; ++i)
        list << QStringLiteral("w%1").arg(i, 3, 10, QLatin1Char('0'));
    return list.join(QLatin1Char(' '));
}

} // namespace

void TestEvidenceSnippet::around_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("snippet");

    const QString phone = QStringLiteral("06 12 34 56 78");
    QTest::newRow("short text whole") << "Tél. : 06 12 34 56 78 (soir)"
                                      << "Tél. : 06 12 34 56 78 (soir)";
    // Non-breaking spaces, tabs and line breaks all become one space, also inside the match
    // itself, and the outer ends are trimmed.
    QTest::newRow("white space collapsed")
        << "  Nom :\n\n\tJean\u00a0\u00a0Dupont\n  Tél. :\n06\n12 34 56 78\n\n  Ville : Lyon  "
        << "Nom : Jean Dupont Tél. : 06 12 34 56 78 Ville : Lyon";
    QTest::newRow("match at the start") << "06 12 34 56 78, puis rien"
                                        << "06 12 34 56 78, puis rien";
    QTest::newRow("match at the end") << "numéro : 06 12 34 56 78"
                                      << "numéro : 06 12 34 56 78";
    // 40 words and their spaces on either side: the 20 nearest (100 characters) are kept.
    QTest::newRow("long sides cut at a word boundary")
        << words(1, 40) + QLatin1Char(' ') + phone + QLatin1Char(' ') + words(41, 40)
        << words(21, 20) + QLatin1Char(' ') + phone + QLatin1Char(' ') + words(41, 20);
    // Each side is 101 characters, the limit falls inside its outer word of ten letters.
    QTest::newRow("limit inside a word drops it")
        << QString(10, QLatin1Char('a')) + QLatin1Char(' ') + words(1, 18) + QLatin1Char(' ')
            + phone + QLatin1Char(' ') + words(41, 18) + QLatin1Char(' ')
            + QString(10, QLatin1Char('b'))
        << words(1, 18) + QLatin1Char(' ') + phone + QLatin1Char(' ') + words(41, 18);
    // The space beside the match counts towards the side, which leaves 99 of the 150 letters. With
    // no word boundary to fall back on, cutting the word is what keeps a side from ending up
    // empty.
    QTest::newRow("one word longer than the limit is cut") << QString(150, QLatin1Char('a'))
            + QLatin1Char(' ') + phone + QLatin1Char(' ') + QString(150, QLatin1Char('b'))
                                                           << QString(99, QLatin1Char('a'))
            + QLatin1Char(' ') + phone + QLatin1Char(' ') + QString(99, QLatin1Char('b'));
    // A run of 600 blanks counts as one character. If raw characters were counted, the limit would
    // be reached inside the run and the outer words would be lost.
    QTest::newRow("long white-space runs do not use the budget") << QStringLiteral("début")
            + QString(600, QLatin1Char(' ')) + phone + QString(600, QLatin1Char('\n'))
            + QStringLiteral("fin") << QStringLiteral("début ") + phone + QStringLiteral(" fin");
}

void TestEvidenceSnippet::around()
{
    QFETCH(QString, text);
    QFETCH(QString, snippet);
    // The term has no spaces while the texts write the number in groups, so the match is longer
    // than the term.
    const auto match = TermForms(QStringLiteral("0612345678")).find(text);
    QVERIFY(match);
    QCOMPARE(EvidenceSnippet::around(text, *match), snippet);
}

void TestEvidenceSnippet::sides_stay_within_the_limit()
{
    const QString text = words(1, 300) + QStringLiteral(" Jean Dupont ") + words(301, 300);
    const auto match = TermForms(QStringLiteral("Jean Dupont")).find(text);
    QVERIFY(match);
    const QString snippet = EvidenceSnippet::around(text, *match);
    const qsizetype at = snippet.indexOf(QStringLiteral("Jean Dupont"));
    // The lower bound shows that the side is filled, not just short enough; 20 whole words with
    // their spaces give exactly 100.
    QVERIFY(at > 90 && at <= EvidenceSnippet::SIDE);
    // 11 is the length of the matched name, its space included.
    const qsizetype after = snippet.size() - at - 11;
    QVERIFY(after > 90 && after <= EvidenceSnippet::SIDE);
    // Whole words are kept at both ends: the right side runs from w301 to w320, hence the final 0.
    QVERIFY(snippet.startsWith(QLatin1Char('w')) && snippet.endsWith(QLatin1Char('0')));
}

QTEST_GUILESS_MAIN(TestEvidenceSnippet)
#include "test_evidence_snippet.moc"
