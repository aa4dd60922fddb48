#include "privacy/data_classifier.h"

#include <QtTest>

class TestDataClassifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detect_data();
    void detect();
};

void TestDataClassifier::detect_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("expected");

    const QString placeholder = QStringLiteral("[Données personnelles concernées]");
    QTest::newRow("no value") << QString() << placeholder;
    QTest::newRow("empty") << QStringLiteral("") << placeholder;
    QTest::newRow("spaces and tabs") << QStringLiteral("  \t \n ") << placeholder;

    QTest::newRow("pseudonym trimmed")
        << QStringLiteral("  jdupont42 ") << QStringLiteral("- Information recherchée : jdupont42");
    QTest::newRow("name") << QStringLiteral("Jean Dupont")
                          << QStringLiteral("- Information recherchée : Jean Dupont");

    QTest::newRow("groups with spaces") << QStringLiteral("06 12 34 56 78")
                                        << QStringLiteral("- Numéro de téléphone : 06 12 34 56 78");
    QTest::newRow("groups with dots") << QStringLiteral("06.12.34.56.78")
                                      << QStringLiteral("- Numéro de téléphone : 06.12.34.56.78");
    QTest::newRow("groups with hyphens")
        << QStringLiteral("01-23-45-67-89")
        << QStringLiteral("- Numéro de téléphone : 01-23-45-67-89");
    QTest::newRow("groups with no-break spaces")
        << QStringLiteral("06\u00A012\u00A034\u00A056\u00A078")
        << QStringLiteral("- Numéro de téléphone : 06\u00A012\u00A034\u00A056\u00A078");
    QTest::newRow("international with +33")
        << QStringLiteral("+33 6 12 34 56 78")
        << QStringLiteral("- Numéro de téléphone : +33 6 12 34 56 78");
    QTest::newRow("international with 0033")
        << QStringLiteral("0033612345678")
        << QStringLiteral("- Numéro de téléphone : 0033612345678");
    QTest::newRow("slashes are no separator")
        << QStringLiteral("06/12/34/56/78")
        << QStringLiteral("- Information recherchée : 06/12/34/56/78");
    QTest::newRow("eleven digits give the first ten")
        << QStringLiteral("06123456789") << QStringLiteral("- Numéro de téléphone : 0612345678");
    QTest::newRow("number inside a sentence")
        << QStringLiteral("Appelez le 01 23 45 67 89 svp")
        << QStringLiteral("- Numéro de téléphone : 01 23 45 67 89");

    QTest::newRow("address as typed") << QStringLiteral("Jean.Dupont@Example.FR")
                                      << QStringLiteral("- Adresse email : Jean.Dupont@Example.FR");
    QTest::newRow("phone lines before address lines")
        << QStringLiteral("jean@example.fr puis 0612345678")
        << QStringLiteral("- Numéro de téléphone : 0612345678\n- Adresse email : jean@example.fr");
    QTest::newRow("repeated values give repeated lines")
        << QStringLiteral("0612345678 a@b.fr 0612345678 a@b.fr")
        << QStringLiteral("- Numéro de téléphone : 0612345678\n"
                          "- Numéro de téléphone : 0612345678\n"
                          "- Adresse email : a@b.fr\n"
                          "- Adresse email : a@b.fr");
}

void TestDataClassifier::detect()
{
    QFETCH(QString, term);
    QFETCH(QString, expected);
    QCOMPARE(PersonalDataClassifier().detect(term), expected);
}

QTEST_GUILESS_MAIN(TestDataClassifier)
#include "test_data_classifier.moc"
