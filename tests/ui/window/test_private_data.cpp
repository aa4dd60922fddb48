// What the program keeps of the person is readable by its owner only: the folders it
// creates are 0700, its files 0600, and what an earlier version left wider is narrowed at
// start. Checked on the mode bits, and, when the tests run as root, as another user.
#include "config.h"
#include "privacy/identity_store.h"
#include "support/desktop_opener.h"
#include "support/dialog_closer.h"
#include "support/window_fixture.h"
#include "ui/window/main_window.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The permission bits of `path`, as any user sees them.
int mode_of(const QString &path)
{
    // The `struct` keyword is needed because stat is also the name of the function called below.
    struct stat info
    {
    };
    // -1 equals no expected mode, so a missing file fails the comparison instead of passing
    // unseen.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // Drops the file type and keeps the set-id and sticky bits: a regular file's 0100600 becomes
    // 0600.
    return static_cast<int>(info.st_mode & 07777);
}

QString octal(int mode)
{
    return QString::number(mode, 8);
}

void write_file(const QString &path, const QByteArray &content, int mode)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // Set after the write, so that a read-only mode such as 0444 can be given to a file with
    // content; chmod also ignores the umask, so 0666 is exact. A failed QVERIFY here marks the
    // test as failed but returns only from this helper.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0);
}

// Whether the user "nobody" can read `path` (only root can change to that user).
bool nobody_reads(const QString &path)
{
    QProcess cat;
    // Clearing the groups matters: those inherited from root could otherwise grant reading through
    // the group bits.
    cat.start(QStringLiteral("setpriv"),
              {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
               QStringLiteral("--clear-groups"), QStringLiteral("cat"), path});
    // False also when setpriv cannot start or times out, so a false result proves something only
    // beside a file known to be readable.
    return cat.waitForFinished(10000) && cat.exitStatus() == QProcess::NormalExit
        && cat.exitCode() == 0;
}

bool can_be_another_user()
{
    return ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
}

} // namespace

class TestPrivateData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void the_files_of_a_fresh_start_an_export_and_an_identity_are_the_owners_only();
    void wider_rights_left_by_an_earlier_version_are_narrowed_at_start();
};

void TestPrivateData::the_files_of_a_fresh_start_an_export_and_an_identity_are_the_owners_only()
{
    WindowFixture fixture;
    MainWindow &window = fixture.window;
    scan_events(window).email_found(QStringLiteral("dpo@site.fr"),
                                    QStringLiteral("https://site.fr/contact"),
                                    QStringLiteral("site.fr"));
    QVERIFY(writes_stored(window));
    DesktopOpener file_manager({QStringLiteral("file")});
    DialogCloser boxes(QStringLiteral("📂 Ouvrir le dossier"));
    button(window, QStringLiteral("📄 Export emails"))->click();
    // On failure this leaves the test, so first() below is never called on an empty list.
    QTRY_COMPARE(boxes.seen().size(), 1);
    // Section 1 to the end keeps everything after the first bar, even if the path has a bar
    // itself.
    const QString exported
        = QDir::fromNativeSeparators(boxes.seen().first().section(QLatin1Char('|'), 1));
    IdentityStore().save({QStringLiteral("Jean"), QStringLiteral("Dupont"),
                          QStringLiteral("jean.dupont@exemple.fr"), QStringLiteral("1 rue A")});

    const QList<std::pair<QString, int>> expected = {
        {QStringLiteral("data"), 0700}, {EXPORT_DIR, 0700}, {DB_PATH, 0600},
        {IDENTITY_PATH, 0600},          {exported, 0600},
    };
    for (const auto &[path, mode] : expected)
        QVERIFY2(mode_of(path) == mode,
                 qPrintable(path + QStringLiteral(" : ") + octal(mode_of(path))));

    // Without root or setpriv the test ends here, having checked the mode bits alone.
    if (!can_be_another_user())
        return;
    // Another user who could reach the files would still not read them.
    QVERIFY(::chmod(QFile::encodeName(fixture.workdir.path()).constData(), 0755) == 0);
    // The control file: unless "nobody" can read it, the refusals checked below could come from a
    // closed folder or a failing setpriv.
    write_file(QStringLiteral("public.txt"), "lisible", 0644);
    QVERIFY(nobody_reads(fixture.workdir.file(QStringLiteral("public.txt"))));
    // The folders are opened on purpose, which leaves each file's own mode as the barrier under
    // test.
    QVERIFY(::chmod("data", 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(EXPORT_DIR).constData(), 0755) == 0);
    for (const QString &file : {DB_PATH, IDENTITY_PATH, exported})
        QVERIFY2(!nobody_reads(QDir::current().absoluteFilePath(file)), qPrintable(file));
}

void TestPrivateData::wider_rights_left_by_an_earlier_version_are_narrowed_at_start()
{
    TempWorkdir workdir;
    QVERIFY(QDir().mkpath(EXPORT_DIR));
    QVERIFY(QDir().mkpath(QStringLiteral("logs")));
    for (const QString &folder : {QStringLiteral("data"), EXPORT_DIR, QStringLiteral("logs")})
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    // These files must exist with their wide modes before the window is built, because its start
    // is what narrows them.
    write_file(IDENTITY_PATH, "[identity]\nfirst_name=Jean\n", 0644);
    write_file(EXPORT_DIR + QStringLiteral("/emails_collectes_20260101_120000.txt"), "a@b.fr\n",
               0664);
    write_file(WRITES_LOG_PATH, "ancienne ligne\n", 0666);
    // A write-protected file stays write-protected.
    write_file(EXPORT_DIR + QStringLiteral("/rapport.txt"), "rapport\n", 0444);

    // Declared before the window, which holds a pointer to it, so it is destroyed after it.
    RecordingAudio audio(workdir.path());
    auto window = std::make_unique<MainWindow>(&audio, OfflineHttpClient::make());
    // The owner's bits stay and the others go: 0664 gives 0600, while 0444 gives 0400 and gains no
    // write bit. The database was not written above; it is created by the start itself.
    const QList<std::pair<QString, int>> expected = {
        {QStringLiteral("data"), 0700},
        {EXPORT_DIR, 0700},
        {QStringLiteral("logs"), 0700},
        {DB_PATH, 0600},
        {IDENTITY_PATH, 0600},
        {EXPORT_DIR + QStringLiteral("/emails_collectes_20260101_120000.txt"), 0600},
        {EXPORT_DIR + QStringLiteral("/rapport.txt"), 0400},
        {WRITES_LOG_PATH, 0600},
    };
    for (const auto &[path, mode] : expected)
        QVERIFY2(mode_of(path) == mode,
                 qPrintable(path + QStringLiteral(" : ") + octal(mode_of(path))));
}

QTEST_MAIN(TestPrivateData)
#include "test_private_data.moc"
