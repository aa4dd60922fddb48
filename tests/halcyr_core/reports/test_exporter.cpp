/*
 * Checks the files TextExporter writes: their folder, their names, their exact bytes and the
 * errors it throws. The exporter works with relative paths such as data/exports, so the tests
 * first create a TempWorkdir and both the export and the reading back happen inside it. A fixed
 * MOMENT makes the file names predictable. Text exports end with the brand footer unless the text
 * already names the brand, while the HTML table carries the brand in its own last paragraph.
 */
#include "config.h"
#include "reports/exporter.h"
#include "support/temp_workdir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

class TestExporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void creates_the_default_folder();
    void creates_missing_parents_and_accepts_existing_folder();
    void folder_that_cannot_be_created_throws();
    void footer();
    void exports_emails();
    void exports_an_empty_email_list();
    void text_naming_the_brand_gets_no_footer_data();
    void text_naming_the_brand_gets_no_footer();
    void same_second_replaces_the_earlier_file();
    void file_name_uses_the_current_time_by_default();
    void unwritable_file_throws();
    void tracking_html();
    void tracking_html_without_rows();
};

namespace {

// Gives the suffix 20250314_093005 in file names, with leading zeros kept for month, hour and
// second.
const QDateTime MOMENT(QDate(2025, 3, 14), QTime(9, 30, 5));

#ifdef Q_OS_WIN
// Text exports use the line ending of the platform, so the expected bytes are put together with
// this constant instead of "\n".
const QByteArray EOL = "\r\n";
#else
const QByteArray EOL = "\n";
#endif

// Returns a marker when the file cannot be opened, so that a missing file is not taken for an
// empty one in a comparison.
QByteArray read_file(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// The footer as it is expected on disk.
QByteArray footer_bytes()
{
    // Exported text has no line break of its own at the end: the first of the two here ends its
    // last line and the second leaves a blank one.
    return EOL + EOL + "---" + EOL + BRAND_NAME.toUtf8() + EOL + BRAND_SLOGAN.toUtf8() + EOL
        + BRAND_SITE.toUtf8() + EOL;
}

// Head and tail are compared character by character, so a change in the markup or in a column
// title must be made here too.
QString html_head()
{
    return QStringLiteral(
        "<html><head><meta charset='utf-8'><title>Suivi Ombrelis Pro</title></head><body>"
        "<h1>Ombrelis Pro - Suivi demandes</h1><table border='1'><tr><th>ID</th>"
        "<th>Statut</th><th>URL</th><th>Email</th><th>Données</th><th>Notes</th></tr>");
}

QString html_tail()
{
    return QStringLiteral("</table><p>") + BRAND_NAME + QStringLiteral("<br>") + BRAND_SLOGAN
        + QStringLiteral("<br>") + BRAND_SITE + QStringLiteral("</p></body></html>");
}

} // namespace

void TestExporter::creates_the_default_folder()
{
    TempWorkdir workdir;
    const TextExporter exporter;
    QCOMPARE(exporter.export_dir(), EXPORT_DIR);
    QVERIFY(QFileInfo(workdir.file(EXPORT_DIR)).isDir());
}

// Building a second exporter on an existing folder must neither fail nor empty it; the marker file
// shows that its content survives.
void TestExporter::creates_missing_parents_and_accepts_existing_folder()
{
    TempWorkdir workdir;
    const QString folder = QStringLiteral("a/b/c");
    TextExporter first(folder);
    QVERIFY(QFileInfo(workdir.file(folder)).isDir());
    QFile marker(workdir.file(QStringLiteral("a/b/c/keep.txt")));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();

    TextExporter again(folder);
    QVERIFY(marker.exists());
}

void TestExporter::folder_that_cannot_be_created_throws()
{
    TempWorkdir workdir;
    // A plain file named data stands where the parent folder should be, so data/exports cannot be
    // created. The constructor itself must report this, before any export is tried.
    QFile blocker(workdir.file(QStringLiteral("data")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY_THROWS_EXCEPTION(ExportError, TextExporter(QStringLiteral("data/exports")));
}

void TestExporter::footer()
{
    TempWorkdir workdir;
    // In memory the footer uses plain "\n"; the platform's line endings appear only in the written
    // file.
    QCOMPARE(TextExporter().footer(),
             QStringLiteral("\n\n---\n") + BRAND_NAME + u'\n' + BRAND_SLOGAN + u'\n' + BRAND_SITE
                 + u'\n');
}

void TestExporter::exports_emails()
{
    TempWorkdir workdir;
    const QString path = TextExporter().export_emails(
        {QStringLiteral("b@y.fr"), QStringLiteral("a@x.fr"), QStringLiteral("josé@exemple.fr")},
        MOMENT);
    QCOMPARE(path, QStringLiteral("data/exports/emails_collectes_20250314_093005.txt"));
    // The addresses keep the order they were given in, "b" before "a", and the accented letter is
    // written as UTF-8.
    QCOMPARE(read_file(path), "b@y.fr" + EOL + "a@x.fr" + EOL + "josé@exemple.fr" + footer_bytes());
}

// An empty list is not an error: the file is still written and holds only the footer.
void TestExporter::exports_an_empty_email_list()
{
    TempWorkdir workdir;
    const QString path = TextExporter().export_emails({}, MOMENT);
    QCOMPARE(read_file(path), footer_bytes());
}

void TestExporter::text_naming_the_brand_gets_no_footer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");

    const QString brand = BRAND_NAME;
    // The brand may stand anywhere in the text for the footer to be left out.
    QTest::newRow("brand in the middle") << QStringLiteral("Rapport\n") + brand
            + QStringLiteral(" inclus") << "Rapport" + EOL + brand.toUtf8() + " inclus";
    // The brand is searched with its exact case. The row works because BRAND_NAME has lower-case
    // letters, so its upper-case form is a different text.
    QTest::newRow("brand in other case gets the footer")
        << brand.toUpper() << brand.toUpper().toUtf8() + footer_bytes();
    QTest::newRow("plain text gets the footer")
        << QStringLiteral("ligne 1\nligne 2") << "ligne 1" + EOL + "ligne 2" + footer_bytes();
}

void TestExporter::text_naming_the_brand_gets_no_footer()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    TempWorkdir workdir;
    const QString path = TextExporter().export_named_text(QStringLiteral("rapport"), text, MOMENT);
    QCOMPARE(path, QStringLiteral("data/exports/rapport_20250314_093005.txt"));
    QCOMPARE(read_file(path), written);
}

// File names go down to the second only, so two exports with the same name and moment share one
// file.
void TestExporter::same_second_replaces_the_earlier_file()
{
    TempWorkdir workdir;
    const TextExporter exporter;
    // The first text is longer than the second on purpose: if the file were overwritten without
    // being emptied, its tail would remain.
    const QString first = exporter.export_named_text(
        QStringLiteral("x"), QStringLiteral("premier texte plus long"), MOMENT);
    const QString second
        = exporter.export_named_text(QStringLiteral("x"), QStringLiteral("second"), MOMENT);
    QCOMPARE(second, first);
    QCOMPARE(read_file(second), "second" + footer_bytes());
    QCOMPARE(QDir(workdir.file(EXPORT_DIR)).entryList(QDir::Files).size(), 1);
}

void TestExporter::file_name_uses_the_current_time_by_default()
{
    TempWorkdir workdir;
    const QString path = TextExporter().export_emails({QStringLiteral("a@x.fr")});
    // The real time is unknown to the test, so only the shape of the name is checked: eight digits
    // for the date, six for the time.
    static const QRegularExpression name(
        QStringLiteral(R"(^data/exports/emails_collectes_\d{8}_\d{6}\.txt$)"));
    QVERIFY2(name.match(path).hasMatch(), qPrintable(path));
    QVERIFY(QFileInfo::exists(path));
}

void TestExporter::unwritable_file_throws()
{
    TempWorkdir workdir;
    const TextExporter exporter;
    // A folder standing where the file should go cannot be replaced by the export.
    QVERIFY(QDir().mkpath(
        workdir.file(QStringLiteral("data/exports/emails_collectes_20250314_093005.txt"))));
    QVERIFY_THROWS_EXCEPTION(ExportError,
                             exporter.export_emails({QStringLiteral("a@x.fr")}, MOMENT));
    // The HTML export has its own file name, so it needs a blocking folder of its own.
    QVERIFY(QDir().mkpath(
        workdir.file(QStringLiteral("data/exports/suivi_demandes_20250314_093005.html"))));
    QVERIFY_THROWS_EXCEPTION(ExportError, exporter.export_tracking_html({}, MOMENT));
}

void TestExporter::tracking_html()
{
    TempWorkdir workdir;
    // Number 12 is passed before number 3 and must stay first in the table, which follows the
    // order of the list.
    RemovalRequestRow first;
    first.id = 12;
    first.url = QStringLiteral("https://site.example/p?a=1&b=\"2\"");
    first.contact_email = QStringLiteral("dpo@site.example");
    // Site name and subject are not among the columns. Their markup would make the comparison fail
    // if they slipped in.
    first.site_name = QStringLiteral("<b>Site</b>");
    // The existing "&amp;" is escaped once more, to "&amp;amp;", so the browser shows the text
    // exactly as it was typed.
    first.personal_data = QStringLiteral("- Nom : <Dupont> & fils\n- Déjà &amp; échappé");
    first.subject = QStringLiteral("Sujet <i>caché</i>");
    first.status = QStringLiteral("préparée");
    first.created_at = QStringLiteral("2025-03-14T09:30:05");
    // The apostrophe becomes &#x27; and the script tag plain text, so that the note cannot run as
    // code in the exported page.
    first.notes = QStringLiteral("l'avocat <script>alert(1)</script>");
    // Address, data and notes are left unset here and must give empty cells, so that the columns
    // stay aligned.
    RemovalRequestRow second;
    second.id = 3;
    second.url = QStringLiteral("https://b.example/");
    second.status = QStringLiteral("envoyée");
    second.sent_at = QStringLiteral("2025-03-15T10:00:00");

    const QString path = TextExporter().export_tracking_html({first, second}, MOMENT);
    QCOMPARE(path, QStringLiteral("data/exports/suivi_demandes_20250314_093005.html"));

    const QString expected = html_head()
        + QStringLiteral("<tr><td>12</td><td>préparée</td>"
                         "<td>https://site.example/p?a=1&amp;b=&quot;2&quot;</td>"
                         "<td>dpo@site.example</td>"
                         "<td>- Nom : &lt;Dupont&gt; &amp; fils\n- Déjà &amp;amp; échappé</td>"
                         "<td>l&#x27;avocat &lt;script&gt;alert(1)&lt;/script&gt;</td></tr>"
                         "<tr><td>3</td><td>envoyée</td><td>https://b.example/</td><td></td>"
                         "<td></td><td></td></tr>")
        + html_tail();
    QCOMPARE(QString::fromUtf8(read_file(path)), expected);
    // The charset is declared in the head of the page; the file must not begin with a UTF-8 byte
    // order mark.
    QVERIFY(!read_file(path).startsWith("\xEF\xBB\xBF"));
}

// Without requests the table still has its heading row, followed directly by the end of the page.
void TestExporter::tracking_html_without_rows()
{
    TempWorkdir workdir;
    const QString path = TextExporter().export_tracking_html({}, MOMENT);
    QCOMPARE(read_file(path), (html_head() + html_tail()).toUtf8());
}

QTEST_GUILESS_MAIN(TestExporter)
#include "test_exporter.moc"
