#include "exposure/term_forms.h"

#include <QtTest>

class TestTermForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kind_data();
    void kind();
    void writings_data();
    void writings();
    void position_and_length_are_those_of_the_text();
    void title_is_searched_after_the_text();
    void blank_term_matches_nothing();
    void shared_between_threads();
    void name_too_long_for_a_pattern_falls_back_to_its_words_data();
    void name_too_long_for_a_pattern_falls_back_to_its_words();
};

namespace {

// A name of the longest a search allows whose pattern is too large to compile.
QString longest_name()
{
    QString name = QStringLiteral("Jean-Éloïse");
    while (name.size() < 9980)
        name += QStringLiteral(" Dupont-Éloïse");
    return name + QStringLiteral(" Fin");
}

QStringList messages;

void record_message(QtMsgType, const QMessageLogContext &, const QString &message)
{
    messages.append(message);
}

} // namespace

void TestTermForms::kind_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("kind");

    QTest::newRow("national phone") << "06 12 34 56 78"
                                    << "phone";
    QTest::newRow("international phone") << "+33612345678"
                                         << "phone";
    QTest::newRow("e-mail") << "Jean.Dupont@example.fr"
                            << "email";
    QTest::newRow("e-mail inside a sentence") << "écrire à jean@example.fr"
                                              << "email";
    QTest::newRow("two words") << "Jean Dupont"
                               << "name";
    QTest::newRow("hyphenated words") << "Jean-Pierre"
                                      << "name";
    QTest::newRow("one word") << "camille_75"
                              << "pseudo";
    QTest::newRow("old web site") << "monsite.fr"
                                  << "pseudo";
}

void TestTermForms::kind()
{
    QFETCH(QString, term);
    QFETCH(QString, kind);
    QCOMPARE(TermForms(term).kind(), kind);
}

void TestTermForms::writings_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("text");
    // The form found, collapsed; empty when the text holds no match.
    QTest::addColumn<QString>("found");

    const QString phone = QStringLiteral("06 12 34 56 78");
    const auto row = [](const char *name, const QString &term, const QString &text,
                        const QString &found) { QTest::newRow(name) << term << text << found; };
    row("phone spaced", phone, "Tél. 06 12 34 56 78 le soir", "06 12 34 56 78");
    row("phone dotted", phone, "Tél.06.12.34.56.78.", "06.12.34.56.78");
    row("phone hyphens", phone, "appel 06-12-34-56-78", "06-12-34-56-78");
    row("phone packed", phone, "n°0612345678", "0612345678");
    row("phone +33 spaced", phone, "(+33 6 12 34 56 78)", "+33 6 12 34 56 78");
    row("phone +33 packed", phone, "+33612345678", "+33612345678");
    row("phone +33 (0)", phone, "+33 (0)6 12 34 56 78", "+33 (0)6 12 34 56 78");
    row("phone 0033", phone, "0033 6 12 34 56 78", "0033 6 12 34 56 78");
    row("phone across text pieces", phone, "06\n \n12 34\n56 78", "06 12 34 56 78");
    row("phone no-break spaces", phone, QString::fromUtf8("06\u00a012\u00a034\u00a056\u00a078"),
        QString::fromUtf8("06\u00a012\u00a034\u00a056\u00a078").simplified());
    row("term typed internationally", "+33 6 12 34 56 78", "0612345678", "0612345678");
    row("phone followed by a digit", phone, "0612345678901", "");
    row("phone preceded by a digit", phone, "10612345678", "");
    row("phone inside a longer run", phone, "ref 4406123456789", "");
    row("another number", phone, "06 12 34 56 79", "");
    row("nine digits", phone, "06 12 34 56 7", "");
    row("phone then a separate group", phone, "06 12 34 56 78 / 01 02 03 04 05", "06 12 34 56 78");

    const QString email = QStringLiteral("jean.dupont@example.fr");
    row("e-mail as is", email, "écrire à jean.dupont@example.fr.", "jean.dupont@example.fr");
    row("e-mail other case", email, "JEAN.Dupont@Example.FR", "JEAN.Dupont@Example.FR");
    row("e-mail [at] [dot]", email, "jean.dupont[at]example[dot]fr",
        "jean.dupont[at]example[dot]fr");
    row("e-mail (at) spaced", email, "jean.dupont (at) example.fr", "jean.dupont (at) example.fr");
    row("e-mail at word", email, "jean.dupont at example.fr", "jean.dupont at example.fr");
    row("e-mail arobase", email, "jean.dupont arobase example point fr",
        "jean.dupont arobase example point fr");
    row("e-mail arobase glued", email, "jean.dupontarobaseexample.fr",
        "jean.dupontarobaseexample.fr");
    row("e-mail (dot) in local part", email, "jean(dot)dupont@example(dot)fr",
        "jean(dot)dupont@example(dot)fr");
    row("e-mail then prose with point", email, "jean.dupont@example.fr point de vue",
        "jean.dupont@example.fr");
    row("e-mail longer local part", email, "xjean.dupont@example.fr", "");
    row("e-mail longer domain", email, "jean.dupont@example.fr.evil.com", "");
    row("e-mail longer domain disguised", email, "jean.dupont@example[dot]fr[dot]evil", "");
    row("e-mail other domain", email, "jean.dupont@example.com", "");
    row("e-mail dotted prefix", email, "marc.jean.dupont@example.fr", "");

    const QString name = QStringLiteral("Jean Dupont");
    row("name as typed", name, "par Jean Dupont, hier", "Jean Dupont");
    row("name surname first", name, "M. DUPONT Jean", "DUPONT Jean");
    row("name hyphen", name, "jean-dupont.html", "jean-dupont");
    row("name accents and spaces", name, QString::fromUtf8("Jéan  Dupont"),
        QString::fromUtf8("Jéan Dupont"));
    row("name over a line break", name, "Jean\nDupont", "Jean Dupont");
    row("name decomposed accent", name, QString::fromUtf8("Je\u0301an Dupont"),
        QString::fromUtf8("Je\u0301an Dupont"));
    row("name accented term", QString::fromUtf8("Jérôme Lefèvre"), "JEROME LEFEVRE",
        "JEROME LEFEVRE");
    row("name longer last word", name, "Jean Dupontel", "");
    row("name longer first word", name, "Jeanne Dupont", "");
    row("name glued", name, "JeanDupont", "");
    row("name one word only", name, "Dupont", "");
    row("name with a character outside the BMP", QString::fromUtf8("Zoé 🦊"),
        QString::fromUtf8("par ZOE 🦊 !"), QString::fromUtf8("ZOE 🦊"));
    row("three words, last first", "Jean Pierre Dupont", "DUPONT Jean-Pierre",
        "DUPONT Jean-Pierre");

    row("pseudo as is", "camille_75", "posté par camille_75 :", "camille_75");
    row("pseudo other case", "camille_75", "CAMILLE_75", "CAMILLE_75");
    row("pseudo inside a word", "camille_75", "xcamille_75", "");
    row("pseudo followed by letters", "camille_75", "camille_750", "");
    row("pseudo with a dot", "monsite.fr", "voir monsite.fr/page", "monsite.fr");
    row("pseudo dot is literal", "monsite.fr", "monsitexfr", "");
}

void TestTermForms::writings()
{
    QFETCH(QString, term);
    QFETCH(QString, text);
    QFETCH(QString, found);
    const TermForms forms(term);
    QVERIFY2(forms.pattern().isValid(), qPrintable(forms.pattern().errorString()));
    const std::optional<TermMatch> match = forms.find(text);
    QCOMPARE(match ? match->matched_text : QString(), found);
    QCOMPARE(match.has_value(), !found.isEmpty());
}

void TestTermForms::position_and_length_are_those_of_the_text()
{
    const QString text = QStringLiteral("Appelez le 06\n12 34 56 78 ce soir");
    const auto match = TermForms(QStringLiteral("0612345678")).find(text);
    QVERIFY(match);
    QCOMPARE(match->position, qsizetype(11));
    QCOMPARE(text.mid(match->position, match->length), QStringLiteral("06\n12 34 56 78"));
    QVERIFY(!match->in_title);
}

void TestTermForms::title_is_searched_after_the_text()
{
    const TermForms forms(QStringLiteral("Jean Dupont"));
    const auto from_text
        = forms.find_on_page(QStringLiteral("Jean Dupont"), QStringLiteral("Dupont Jean"));
    QVERIFY(from_text);
    QCOMPARE(from_text->matched_text, QStringLiteral("Jean Dupont"));
    QVERIFY(!from_text->in_title);

    const auto from_title
        = forms.find_on_page(QStringLiteral("rien ici"), QStringLiteral("Fiche de Dupont Jean"));
    QVERIFY(from_title);
    QVERIFY(from_title->in_title);
    QCOMPARE(from_title->matched_text, QStringLiteral("Dupont Jean"));
    QCOMPARE(from_title->position, qsizetype(9));

    QVERIFY(!forms.find_on_page(QStringLiteral("rien"), QStringLiteral("non plus")));
}

void TestTermForms::blank_term_matches_nothing()
{
    const TermForms forms(QStringLiteral("   "));
    QCOMPARE(forms.kind(), QStringLiteral("pseudo"));
    QVERIFY(!forms.find(QStringLiteral("n'importe quel texte")));
    QVERIFY(!forms.find(QString()));
}

void TestTermForms::shared_between_threads()
{
    const TermForms forms(QStringLiteral("jean.dupont@example.fr"));
    const QString text = QStringLiteral("contact : jean.dupont[at]example.fr");
    QAtomicInt found = 0;
    QList<QThread *> threads;
    for (int i = 0; i < 4; ++i) {
        threads << QThread::create([&] {
            for (int n = 0; n < 200; ++n) {
                if (forms.find(text))
                    found.fetchAndAddRelaxed(1);
            }
        });
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    QCOMPARE(found.loadRelaxed(), 800);
}

void TestTermForms::name_too_long_for_a_pattern_falls_back_to_its_words_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");

    const QString name = longest_name();
    QString hyphens_and_case = name.toUpper();
    hyphens_and_case.replace(QLatin1Char('-'), QLatin1Char(' '));
    hyphens_and_case.replace(QStringLiteral(" FIN"), QStringLiteral(" \u00A0\n-FIN"));
    QTest::newRow("as typed") << "Par " + name + "." << true;
    QTest::newRow("other case, other gaps") << hyphens_and_case << true;
    QTest::newRow("a word missing") << QString(name).remove(QStringLiteral(" Fin")) << false;
    QTest::newRow("inside a longer word") << "x" + name << false;
    QTest::newRow("followed by letters") << name + "s" << false;
}

void TestTermForms::name_too_long_for_a_pattern_falls_back_to_its_words()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(record_message);
    const TermForms forms(longest_name());
    const std::optional<TermMatch> match = forms.find(text);
    qInstallMessageHandler(previous);

    QCOMPARE(forms.kind(), QStringLiteral("name"));
    QVERIFY(forms.pattern().pattern().isEmpty());
    // Nothing said anywhere, so nothing of the name.
    QCOMPARE(messages, QStringList());
    QCOMPARE(match.has_value(), found);
    if (found) {
        QCOMPARE(text.mid(match->position, match->length).simplified().size(),
                 match->matched_text.size());
        QVERIFY(match->matched_text.startsWith(QStringLiteral("JEAN"), Qt::CaseInsensitive));
        QVERIFY(match->matched_text.endsWith(QStringLiteral("FIN"), Qt::CaseInsensitive));
    }
}

QTEST_GUILESS_MAIN(TestTermForms)
#include "test_term_forms.moc"
