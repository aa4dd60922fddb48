/*
 * Runs the application's start-up against sound and damaged database files and checks what the
 * user gets: no message box, or exactly one critical box that names the cause and the file. Each
 * test enters a TempWorkdir, prepares what lies at DB_PATH, creates a DialogCloser and only then
 * calls start(), whose return value is the exit status. In the failure test, a data row's fault
 * keyword selects how the disk is prepared, and its reason must appear in the box. Where a file
 * was prepared, its bytes are compared afterwards, so a failed start must leave it unchanged.
 */
#include "config.h"
#include "support/dialog_closer.h"
#include "support/file_permissions.h"
#include "support/raw_sqlite.h"
#include "support/temp_workdir.h"
#include "ui/window/main_window.h"
#include "ui/window/startup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <optional>

namespace {

// A file that cannot be opened reads as empty, so comparing it with non-empty content fails.
QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write_file(const QString &path, const QByteArray &content)
{
    // QFile does not create missing folders, so the parent folder must exist before this call.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A database file as the program leaves it after a first start and one stored search.
QByteArray sound_database()
{
    {
        // The inner block destroys the DatabaseManager before the file's bytes are read.
        DatabaseManager db(DB_PATH);
        const qint64 id = db.create_search(QStringLiteral("Camille Martin"));
        // 200 rows with 300 filler characters each give at least 60,000 characters, so cutting the
        // file in half removes real content.
        for (int i = 0; i < 200; ++i)
            db.add_result(id, QStringLiteral("Titre %1").arg(i),
                          QStringLiteral("https://site.fr/%1").arg(i), QString(300, 'x'));
    }
    return read_file(DB_PATH);
}

int start(QApplication &app)
{
    // The zero timer fires only once an event loop runs; a direct quit() before that would have no
    // effect.
    return run_application(
        app, [](MainWindow &) { QTimer::singleShot(0, qApp, &QCoreApplication::quit); });
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sound_file_starts_without_a_box();
    void bad_database_shows_one_error_box_data();
    void bad_database_shows_one_error_box();
};

void TestStartup::sound_file_starts_without_a_box()
{
    TempWorkdir workdir;
    const QByteArray before = sound_database();
    DialogCloser catcher;
    QCOMPARE(start(*qApp), 0);
    QCOMPARE(catcher.boxes.size(), 0);
    // Every table the window needs is there, and what was stored before is still there.
    DatabaseManager db(DB_PATH);
    QCOMPARE(db.list_results(1000).size(), 200);
}

void TestStartup::bad_database_shows_one_error_box_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reason");

    QTest::newRow("text file") << "text"
                               << "Erreur : file is not a database";
    QTest::newRow("truncated database") << "truncated"
                                        << "Erreur : database disk image is malformed";
    QTest::newRow("read-only file") << "read-only"
                                    << "Erreur : attempt to write a readonly database";
    QTest::newRow("path is a folder") << "folder"
                                      << "Erreur : unable to open database file";
    QTest::newRow("searches table of another program")
        << "foreign searches"
        << "Erreur : la table « searches » de ce fichier n'a pas les colonnes que le programme "
           "écrit (query, created_at manquante(s))";
    QTest::newRow("collected e-mails of an older layout")
        << "old collected_emails"
        << "Erreur : la table « collected_emails » de ce fichier n'a pas les colonnes que le "
           "programme écrit (source_domain manquante(s))";
    // Only the beginning of the message is listed, since the check uses contains() and accepts
    // whatever follows.
    QTest::newRow("folder cannot be created")
        << "blocked"
        << "Erreur : Impossible de créer le dossier de la base de données : ";
}

void TestStartup::bad_database_shows_one_error_box()
{
    QFETCH(QString, fault);
    QFETCH(QString, reason);
    TempWorkdir workdir;

    // Path whose bytes are compared with content at the end; an empty path skips that comparison.
    QString kept = DB_PATH;
    QByteArray content;
    if (fault == "text") {
        QVERIFY(QDir().mkpath("data"));
        content = QByteArray("Nom;Téléphone\nCamille;06 12 34 56 78\n").repeated(100);
        write_file(DB_PATH, content);
    } else if (fault == "truncated") {
        content = sound_database();
        // The first half keeps the SQLite header, so the file is still recognised as a database
        // but lacks pages.
        content.truncate(content.size() / 2);
        write_file(DB_PATH, content);
    } else if (fault == "read-only") {
        content = sound_database();
    } else if (fault == "foreign searches" || fault == "old collected_emails") {
        QVERIFY(QDir().mkpath("data"));
        raw_sqlite::execute(DB_PATH,
                            fault == "foreign searches"
                                ? QStringLiteral("CREATE TABLE searches (id INTEGER PRIMARY KEY,"
                                                 " label TEXT)")
                                : QStringLiteral("CREATE TABLE collected_emails (id INTEGER "
                                                 "PRIMARY KEY, email TEXT UNIQUE, source_url "
                                                 "TEXT, created_at TEXT NOT NULL)"));
        content = read_file(DB_PATH);
    } else if (fault == "folder") {
        // Creates a folder at the database path itself, which leaves no bytes to compare.
        QVERIFY(QDir().mkpath(DB_PATH));
        kept.clear();
    } else {
        // Handles "blocked": a plain file takes the name of the parent folder, so that folder
        // cannot be created.
        kept = QFileInfo(DB_PATH).path();
        content = "pas un dossier";
        write_file(kept, content);
    }

    int status = 0;
    DialogCloser catcher;
    {
        // Both guards stay empty for the other faults. They must outlive start(), and the block
        // releases them before the file is read back.
        std::optional<ReadOnlyFile> read_only;
        std::optional<FilePermissionsEnforced> enforced;
        if (fault == "read-only") {
            read_only.emplace(DB_PATH);
            enforced.emplace();
            // Some users, such as root, can write despite the permission bits, and the expected
            // error would then not occur.
            if (!FilePermissionsEnforced::write_refused(DB_PATH))
                QSKIP("file permissions cannot be enforced for this user");
        }
        status = start(*qApp);
    }

    QVERIFY(status != 0);
    // Must precede first(), which needs a non-empty list; a failed QCOMPARE leaves the function.
    QCOMPARE(catcher.boxes.size(), 1);
    const DialogCloser::SeenBox &box = catcher.boxes.first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, APP_NAME);
    QVERIFY2(box.text.startsWith(QStringLiteral("%1 n'a pas pu démarrer.").arg(APP_NAME)),
             qPrintable(box.text));
    const QString file = QDir::toNativeSeparators(QFileInfo(DB_PATH).absoluteFilePath());
    QVERIFY2(box.text.contains(QStringLiteral("Fichier de données : ") + file),
             qPrintable(box.text));
    QVERIFY2(box.text.contains(reason), qPrintable(box.text));
    if (!kept.isEmpty())
        QCOMPARE(read_file(kept), content);
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
