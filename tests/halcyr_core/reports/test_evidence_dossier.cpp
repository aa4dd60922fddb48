#include "reports/evidence_dossier.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

EvidenceDossier::Input sample()
{
    EvidenceDossier::Input input;
    input.person = {QStringLiteral("Camille"), QStringLiteral("Martin"),
                    QStringLiteral("camille@example.fr"), QStringLiteral("3 rue des Lilas, Lyon")};
    input.term = QStringLiteral("06 12 34 56 78");
    input.made = QDateTime(QDate(2024, 3, 14), QTime(9, 30));
    EvidenceRow page;
    page.url = QStringLiteral("https://forum-b.fr/sujet?id=2");
    page.domain = QStringLiteral("forum-b.fr");
    page.matched_text = QStringLiteral("06.12.34.56.78");
    page.snippet = QStringLiteral("…Appelez <b>moi</b> au 06.12.34.56.78…");
    page.first_seen = QStringLiteral("2024-02-01T10:00:00");
    page.last_seen = QStringLiteral("2024-02-20T11:00:00");
    page.last_checked = QStringLiteral("2024-03-01T12:00:00");
    page.status = QStringLiteral("absente");
    page.first_record = {QStringLiteral("data/evidence/archive-2024-02.warc.gz"),
                         4242,
                         QString(64, QLatin1Char('a')),
                         {},
                         QDateTime(QDate(2024, 2, 1), QTime(9, 0, 7), Qt::UTC)};
    page.first_record.stamp = QDateTime(QDate(2024, 2, 1), QTime(9, 0, 9), Qt::UTC);
    page.last_record = {QStringLiteral("data/evidence/archive-2024-03.warc.gz"),
                        99,
                        QString(64, QLatin1Char('f')), // "ff": a ligature in some fonts
                        {},
                        QDateTime(QDate(2024, 3, 1), QTime(11, 0, 1), Qt::UTC)};
    input.pages = {page};
    RemovalRequestRow request;
    request.id = 7;
    request.url = page.url;
    request.contact_email = QStringLiteral("dpo@forum-b.fr");
    request.status = QStringLiteral("supprimée");
    request.created_at = QStringLiteral("2024-02-02T08:00:00");
    request.sent_at = QStringLiteral("2024-02-03T08:00:00");
    request.notes = QStringLiteral("01/03/2024 : ✅ Vérifié le 01/03/2024 : votre identifiant "
                                   "n'apparaît plus.");
    input.requests = {request};
    return input;
}

} // namespace

class TestEvidenceDossier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_the_file_by_its_date();
    void the_pdf_holds_every_section_data();
    void the_pdf_holds_every_section();
    void reports_a_file_it_could_not_write();

private:
    QTemporaryDir m_dir;
    QString m_text; // the sample's PDF as pdftotext reads it, made once
};

void TestEvidenceDossier::names_the_file_by_its_date()
{
    QCOMPARE(EvidenceDossier::file_name(QDateTime(QDate(2024, 3, 14), QTime(9, 30))),
             QStringLiteral("dossier-preuves-20240314-0930.pdf"));
}

void TestEvidenceDossier::the_pdf_holds_every_section_data()
{
    QTest::addColumn<QString>("expected");
    QTest::newRow("title") << "Dossier de preuves";
    QTest::newRow("person") << "Personne : Camille Martin";
    QTest::newRow("e-mail") << "camille@example.fr";
    QTest::newRow("identifier") << "Identifiant : 06 12 34 56 78";
    QTest::newRow("made") << "Dossier établi le : 14/03/2024 à 09:30";
    QTest::newRow("pages") << "Pages où l'identifiant a été vu (1)";
    QTest::newRow("address") << "Adresse : https://forum-b.fr/sujet?id=2";
    QTest::newRow("site") << "Site : forum-b.fr";
    QTest::newRow("found") << "Texte trouvé : 06.12.34.56.78";
    QTest::newRow("snippet, escaped") << "Appelez <b>moi</b> au";
    QTest::newRow("first seen") << "Vu pour la première fois : 01/02/2024 10:00";
    QTest::newRow("last checked") << "Dernière vérification : 01/03/2024 12:00";
    QTest::newRow("status") << "État : absente";
    QTest::newRow("first record") << "SHA-256 " + QString(64, QLatin1Char('a'))
            + ", du 01/02/2024 à 09:00:07 UTC";
    QTest::newRow("first file") << "archive-2024-02.warc.gz, octet 4242";
    QTest::newRow("first timestamp") << "horodaté (RFC 3161) le 01/02/2024 à 09:00:09 UTC";
    QTest::newRow("latest record, no ligature") << "SHA-256 " + QString(64, QLatin1Char('f'));
    QTest::newRow("requests") << "Demandes de suppression (1)";
    QTest::newRow("recipient") << "Destinataire : dpo@forum-b.fr";
    QTest::newRow("sent") << "Envoyée le : 03/02/2024 08:00";
    QTest::newRow("deadline") << "Échéance : 03/03/2024";
    QTest::newRow("request status") << "Statut : supprimée";
    QTest::newRow("note") << "01/03/2024 : ✅ Vérifié le 01/03/2024";
    QTest::newRow("checking") << "Vérifier ces pièces";
    QTest::newRow("payload command") << "warcio extract --payload";
    QTest::newRow("token command") << "openssl ts -verify";
}

void TestEvidenceDossier::the_pdf_holds_every_section()
{
    QFETCH(QString, expected);
    if (m_text.isEmpty()) {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QString path = m_dir.filePath(QStringLiteral("dossier.pdf"));
        EvidenceDossier::write_pdf(path, sample());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        QProcess reader;
        reader.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(reader.exitCode(), 0);
        // One space wherever the page width wrapped; the font's ligatures as letters.
        m_text = QString::fromUtf8(reader.readAllStandardOutput())
                     .replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "))
                     .replace(QChar(0xFB01), QStringLiteral("fi"))
                     .replace(QChar(0xFB02), QStringLiteral("fl"));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {path});
        QVERIFY(info.waitForFinished(30000));
        QVERIFY2(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("A4")),
                 "not A4");
    }
    QVERIFY2(m_text.contains(expected), qPrintable(expected + QStringLiteral("\n---\n") + m_text));
}

void TestEvidenceDossier::reports_a_file_it_could_not_write()
{
    QVERIFY_THROWS_EXCEPTION(
        std::runtime_error,
        EvidenceDossier::write_pdf(m_dir.filePath("absent/\0x/d.pdf"), sample()));
}

QTEST_MAIN(TestEvidenceDossier)
#include "test_evidence_dossier.moc"
