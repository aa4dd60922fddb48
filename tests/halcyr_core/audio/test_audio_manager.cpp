/*
 * Checks how an AudioManager finds its sound folder, logs that search, loads effects and plays
 * them by name. Each test builds a temporary folder tree, describes it as an AudioEnvironment and
 * constructs a manager from it. Construction does the search, the log and the loading, so files
 * and environment must be complete beforehand. Results are read from the manager's public members,
 * from the log on disk, or from a subclass that notes effects instead of sounding them. Only the
 * last test reads the real application environment and plays the shipped sounds.
 */
#include "audio/audio_manager.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Records what would have been played instead of playing it.
class RecordingAudio : public AudioManager
{
public:
    using AudioManager::AudioManager;
    // File names in the order they were played, without their folder. A call that plays nothing
    // leaves no entry, so silence shows as an empty list.
    QStringList played;

protected:
    // Keeps every platform on the effect path so that the effect played can be observed.
    bool play_file(const QString &) override { return false; }
    // The effects themselves are real and loaded from the tree; only the final step of sounding
    // them is replaced.
    void play_effect(QSoundEffect &effect) override { played.append(effect.source().fileName()); }
};

// A whole WAV file of two silent samples (8 kHz, mono, 16 bits): what the test's sound
// files hold unless a test says otherwise.
QByteArray tiny_wav()
{
    // 48 bytes in all: a 44-byte header and 4 bytes of samples. Tests that cut the array short
    // rely on the sizes in the header matching this length exactly.
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, while RIFF numbers are little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    constexpr quint32 DATA_BYTES = 4;
    // writeRawData adds no length prefix, which the stream operators would put before a string.
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes of the file: 48 - 8 = 40, which is 36 + 4.
    out << quint32(36 + DATA_BYTES);
    out.writeRawData("WAVEfmt ", 8);
    // The fields of the 16-byte format block: PCM, one channel, 8000 samples a second, 8000 * 2 =
    // 16000 bytes a second, 2 bytes per sample frame, 16 bits per sample.
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << DATA_BYTES << qint16(0) << qint16(0);
    return wav;
}

// A throw-away folder tree: "cwd" is the working directory and "bin/ombrelis_pro" the
// executable unless a test says otherwise; nothing else exists until a test creates it.
class Tree
{
public:
    // By default a failed QVERIFY returns only from the function it stands in, here the
    // constructor. The failure is recorded, but the calling test carries on. The same holds for
    // the checks in add_file.
    Tree()
    {
        QVERIFY(m_root.isValid());
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("cwd")));
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("bin")));
    }

    QString path(const QString &relative) const
    {
        // An empty name stays empty instead of becoming the root of the tree, so a test can leave
        // root_dir or bundle_dir unset. Other names are joined without being normalised, which the
        // tests with ".." in their paths depend on.
        return relative.isEmpty() ? QString() : m_root.filePath(relative);
    }

    void add_file(const QString &relative, const QByteArray &content = tiny_wav()) const
    {
        const QString target = path(relative);
        // Creates the parent folders too, so naming a file is enough to make its sound folder
        // exist.
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
    }

    // Every file gets the tiny WAV content, even notes.txt, so in the search tests only the file
    // names differ.
    void add_files(const QStringList &relatives) const
    {
        for (const QString &relative : relatives)
            add_file(relative);
    }

    // Seen from "cwd", the default argv0 leads to "bin", the executable's own folder, and so adds
    // no further base to the search. The executable is only named, never created. Fields not set
    // here keep their defaults.
    AudioEnvironment environment(const QString &argv0 = QStringLiteral("../bin/ombrelis_pro"),
                                 const QString &root_dir = QString()) const
    {
        AudioEnvironment environment;
        environment.working_dir = path(QStringLiteral("cwd"));
        environment.executable_path = path(QStringLiteral("bin/ombrelis_pro"));
        environment.argv0 = argv0;
        environment.root_dir = path(root_dir);
        return environment;
    }

private:
    QTemporaryDir m_root;
};

// Gives an empty list when the file cannot be opened, so callers check for that before they use
// first() or last().
QStringList read_lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Text ending in a newline splits into one empty element too many: "a\nb\n" gives "a", "b" and
    // "". Dropping it makes last() the last line written, while blank lines further up are kept.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList all_sound_files()
{
    QStringList files;
    for (const AudioManager::SoundFile &sound : AudioManager::SOUND_NAMES)
        files.append(sound.file);
    // Several names can share a file: "typing" and "typing_soft" both stand for typing_soft.wav.
    files.removeDuplicates();
    return files;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself: it fills
// the table of rows with which its namesake is then run, once per row. Each run builds a fresh
// Tree, so no test sees another's files or logs.
class TestAudioManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sound_dir_search_data();
    void sound_dir_search();
    void candidate_bases_data();
    void candidate_bases();
    void diagnostic_lines();
    void diagnostic_without_sound_folder();
    void diagnostic_falls_back_to_working_dir_data();
    void diagnostic_falls_back_to_working_dir();
    void diagnostic_failure_is_silent();
    void effects_loaded_for_present_files();
    void cut_off_files_get_no_effect();
    void play_maps_names_to_files_data();
    void play_maps_names_to_files();
    void named_operations_play_their_sound();
    void disabled_manager_is_silent();
    void application_environment_finds_shipped_sounds();
};

void TestAudioManager::sound_dir_search_data()
{
    // All paths in the rows are relative to the root of the tree, except argv0, which is handed
    // over unchanged.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("argv0");
    QTest::addColumn<QString>("root_dir");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("installed");

    const QString argv0 = QStringLiteral("../bin/ombrelis_pro");
    QTest::newRow("installed folder when no base qualifies")
        << QStringList {"usr/share/ombrelis-pro/sounds/scan.wav"} << argv0 << QString()
        << "usr/share/ombrelis-pro/sounds" << QStringList {"usr/share/ombrelis-pro/sounds"};
    // The program root is the last of the bases, yet its folder still wins over an installed
    // folder that also holds a known file.
    QTest::newRow("every base before the installed folders")
        << QStringList {"share/sounds/scan.wav", "install/sounds/tab.wav"} << argv0 << "install"
        << "install/sounds" << QStringList {"share/sounds"};
    // "first" exists but has no known file and "missing" does not exist. "second" is therefore the
    // first match, and "third" is not reached.
    QTest::newRow("installed folders in order, one without a known file passed over")
        << QStringList {"first/notes.txt", "second/alert.wav", "third/scan.wav"} << argv0
        << QString() << "second" << QStringList {"first", "missing", "second", "third"};
    QTest::newRow("sounds folder holding only scan.wav")
        << QStringList {"cwd/sounds/scan.wav"} << argv0 << QString() << "cwd/sounds"
        << QStringList();
    // typing.wav does not count as a known file, although "typing" is a known name, because the
    // table gives that name the file typing_soft.wav.
    QTest::newRow("app/assets/sounds without a known file is passed over")
        << QStringList {"cwd/app/assets/sounds/notes.txt", "cwd/app/assets/sounds/typing.wav",
                        "cwd/sounds/scan.wav"}
        << argv0 << QString() << "cwd/sounds" << QStringList();
    // All three folders lie under the first base, "cwd". The one below _internal must therefore be
    // tried before assets/sounds and sounds of the same base.
    QTest::newRow("relative folders in order within a base")
        << QStringList {"cwd/sounds/click.wav", "cwd/assets/sounds/click.wav",
                        "cwd/_internal/app/assets/sounds/click.wav"}
        << argv0 << QString() << "cwd/_internal/app/assets/sounds" << QStringList();
    // The order of the bases outranks the order of the folders within them: "cwd/sounds" wins
    // although app/assets/sounds is the earlier folder name.
    QTest::newRow("working directory before executable folder")
        << QStringList {"bin/app/assets/sounds/tab.wav", "cwd/sounds/tab.wav"} << argv0 << QString()
        << "cwd/sounds" << QStringList();
    QTest::newRow("executable folder") << QStringList {"bin/assets/sounds/alert.wav"} << argv0
                                       << QString() << "bin/assets/sounds" << QStringList();
    QTest::newRow("installed copy: app/assets/sounds beside the executable")
        << QStringList {"src/app/assets/sounds/startup.wav", "bin/app/assets/sounds/scan.wav"}
        << argv0 << "src"
        << "bin/app/assets/sounds" << QStringList();
    QTest::newRow("executable's _internal folder")
        << QStringList {"bin/_internal/sounds/repair.wav"} << argv0 << QString()
        << "bin/_internal/sounds" << QStringList();
    // A relative argv0 is resolved against the working directory: "../tools/ombrelis" from "cwd"
    // gives the folder "tools".
    QTest::newRow("folder of the first argument")
        << QStringList {"tools/sounds/success.wav"} << QStringLiteral("../tools/ombrelis")
        << QString() << "tools/sounds" << QStringList();
    QTest::newRow("program root") << QStringList {"install/app/assets/sounds/startup.wav"} << argv0
                                  << "install"
                                  << "install/app/assets/sounds" << QStringList();
    // Neither file is in the table, and listing the same folder as installed does not help. The
    // result is then a fixed path that need not exist.
    QTest::newRow("nothing qualifies: fallback under the executable folder")
        << QStringList {"cwd/sounds/typing.wav", "cwd/sounds/startup.mp3"} << argv0 << QString()
        << "bin/_internal/app/assets/sounds" << QStringList {"cwd/sounds"};
}

void TestAudioManager::sound_dir_search()
{
    QFETCH(QStringList, files);
    QFETCH(QString, argv0);
    QFETCH(QString, root_dir);
    QFETCH(QString, expected);
    QFETCH(QStringList, installed);

    Tree tree;
    tree.add_files(files);
    AudioEnvironment environment = tree.environment(argv0, root_dir);
    for (const QString &folder : installed)
        environment.installed_sound_dirs.append(tree.path(folder));
    const AudioManager audio(true, 0.9, environment);

    // The folder stored during construction and a fresh search must agree. The log that
    // construction writes in between must not change the outcome.
    QCOMPARE(audio.sound_dir, tree.path(expected));
    QCOMPARE(audio.find_sound_dir(), tree.path(expected));
}

void TestAudioManager::candidate_bases_data()
{
    QTest::addColumn<QString>("working_dir");
    QTest::addColumn<QString>("argv0");
    QTest::addColumn<QString>("bundle_dir");
    QTest::addColumn<QString>("root_dir");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("working directory equal to executable folder")
        << "bin"
        << "./ombrelis_pro" << QString() << QString() << QStringList {"bin", "bin/_internal"};
    // Shows the full order: working directory, executable folder, folder of the first argument,
    // bundle, program root, each followed by its _internal folder.
    QTest::newRow("all candidates distinct")
        << "cwd"
        << "../tools/ombrelis"
        << "bundle"
        << "install" << QStringList {"cwd",     "cwd/_internal",    "bin",    "bin/_internal",
                                     "tools",   "tools/_internal",  "bundle", "bundle/_internal",
                                     "install", "install/_internal"};
    QTest::newRow("no argument: working directory again")
        << "cwd" << QString() << QString() << QString()
        << QStringList {"cwd", "cwd/_internal", "bin", "bin/_internal"};
    QTest::newRow("bare program name resolves to the working directory")
        << "cwd"
        << "ombrelis_pro" << QString() << QString()
        << QStringList {"cwd", "cwd/_internal", "bin", "bin/_internal"};
    // Duplicates are recognised only after normalising: from "cwd", "../cwd/./x/../ombrelis_pro"
    // lies in "cwd", and "bin/../cwd" is "cwd" again, so neither adds an entry.
    QTest::newRow("unnormalised duplicates")
        << "cwd"
        << "../cwd/./x/../ombrelis_pro" << QString() << "bin/../cwd"
        << QStringList {"cwd", "cwd/_internal", "bin", "bin/_internal"};
    // Duplicates are dropped one entry at a time, not base by base. The root "cwd/_internal" is
    // already listed, but its own _internal folder is new and stays.
    QTest::newRow("root is an _internal folder already listed")
        << "cwd"
        << "../bin/ombrelis_pro" << QString() << "cwd/_internal"
        << QStringList {"cwd", "cwd/_internal", "bin", "bin/_internal", "cwd/_internal/_internal"};
}

void TestAudioManager::candidate_bases()
{
    QFETCH(QString, working_dir);
    QFETCH(QString, argv0);
    QFETCH(QString, bundle_dir);
    QFETCH(QString, root_dir);
    QFETCH(QStringList, expected);

    Tree tree;
    AudioEnvironment environment = tree.environment(argv0, root_dir);
    environment.working_dir = tree.path(working_dir);
    environment.bundle_dir = tree.path(bundle_dir);
    const AudioManager audio(true, 0.9, environment);

    // Folders such as "tools", "bundle" and "install" are never created here, so the list must
    // hold candidates whether or not they exist. QCOMPARE also checks their order.
    QStringList expected_paths;
    for (const QString &relative : expected)
        expected_paths.append(tree.path(relative));
    QCOMPARE(audio.candidate_bases(), expected_paths);
}

void TestAudioManager::diagnostic_lines()
{
    Tree tree;
    // The content is no WAV file, which does not matter here: the folder is chosen by file name,
    // and the log shows only the size.
    tree.add_file(QStringLiteral("cwd/sounds/scan.wav"), QByteArray(1234, 'x'));
    QVERIFY(QDir().mkpath(tree.path(QStringLiteral("cwd/sounds/old"))));
    // An earlier, longer log must be replaced, not overwritten in place.
    tree.add_file(QStringLiteral("bin/logs/audio_paths.log"), QByteArray(20000, '#'));

    AudioEnvironment environment = tree.environment();
    // The detour through ".." must be gone in the log, which is expected to show plain
    // "share/sounds".
    environment.installed_sound_dirs = {tree.path(QStringLiteral("share/../share/sounds"))};
    const AudioManager audio(true, 0.9, environment);

    const QString native_cwd = QDir::toNativeSeparators(tree.path(QStringLiteral("cwd")));
    const QString native_bin = QDir::toNativeSeparators(tree.path(QStringLiteral("bin")));
    const QString sep = QDir::separator();
    QStringList lines = read_lines(tree.path(QStringLiteral("bin/logs/audio_paths.log")));
    // 20 fixed lines plus one for each of the two entries in the sound folder. A mismatch ends the
    // test here, before the lines are accessed by index.
    QVERIFY2(lines.size() == 22, qPrintable(lines.join(QLatin1Char('|'))));

    QVERIFY(lines[1].startsWith(QStringLiteral("platform=")));
    QVERIFY(lines[1].size() > QStringLiteral("platform=").size());
    // The platform text differs between machines. Once it is known not to be empty, it is replaced
    // by a fixed value so that the whole block can be compared at once.
    lines[1] = QStringLiteral("platform=");
    const QStringList expected = {
        QStringLiteral("Ombrelis Audio Diagnostic RC3"),
        QStringLiteral("platform="),
        QStringLiteral("executable=") + native_bin + sep + QStringLiteral("ombrelis_pro"),
        QStringLiteral("cwd=") + native_cwd,
        QStringLiteral("argv0=") + QDir::toNativeSeparators(QStringLiteral("../bin/ombrelis_pro")),
        QStringLiteral("bundle_dir="),
        QStringLiteral("sound_dir=") + native_cwd + sep + QStringLiteral("sounds"),
        QStringLiteral("playsound_available=")
            + (AudioManager::PLAYSOUND_AVAILABLE ? QStringLiteral("True")
                                                 : QStringLiteral("False")),
        QStringLiteral("qt_available=True"),
        QString(),
        QStringLiteral("candidate bases:"),
        QStringLiteral("- ") + native_cwd,
        QStringLiteral("- ") + native_cwd + sep + QStringLiteral("_internal"),
        QStringLiteral("- ") + native_bin,
        QStringLiteral("- ") + native_bin + sep + QStringLiteral("_internal"),
        QString(),
        QStringLiteral("installed sound folders:"),
        QStringLiteral("- ") + QDir::toNativeSeparators(tree.path(QStringLiteral("share/sounds"))),
        QString(),
        QStringLiteral("files in sound_dir:"),
    };
    QCOMPARE(lines.mid(0, 20), expected);
    // Files and subfolders alike, in the unsorted order of the listing.
    QStringList listing = lines.mid(20);
    // Sorting puts "- old" before "- scan.wav", so the indexes below are fixed.
    listing.sort();
    QCOMPARE(listing[1], QStringLiteral("- scan.wav (1234 bytes)"));
    // The size reported for a folder depends on the file system, so any number is accepted.
    QVERIFY2(
        QRegularExpression(QStringLiteral("^- old \\(\\d+ bytes\\)$")).match(listing[0]).hasMatch(),
        qPrintable(listing[0]));
    // The working directory is only the second choice for the log and stays untouched when the
    // executable folder can be written to.
    QVERIFY(!QFileInfo::exists(tree.path(QStringLiteral("cwd/logs"))));
}

void TestAudioManager::diagnostic_without_sound_folder()
{
    Tree tree;
    RecordingAudio audio(true, 0.9, tree.environment());

    const QString fallback = tree.path(QStringLiteral("bin/_internal/app/assets/sounds"));
    QCOMPARE(audio.sound_dir, fallback);
    const QStringList lines = read_lines(tree.path(QStringLiteral("bin/logs/audio_paths.log")));
    QVERIFY(lines.contains(QStringLiteral("sound_dir=") + QDir::toNativeSeparators(fallback)));
    // With no folder to list, a single line takes the place of the file entries.
    QCOMPARE(
        lines.mid(lines.size() - 2),
        (QStringList {QStringLiteral("files in sound_dir:"), QStringLiteral("sound_dir missing")}));

    // Without files there are no effects, and playing any known name must then do nothing.
    QVERIFY(audio.effects.empty());
    for (const AudioManager::SoundFile &sound : AudioManager::SOUND_NAMES)
        audio.play(sound.name);
    QVERIFY(audio.played.isEmpty());
}

void TestAudioManager::diagnostic_falls_back_to_working_dir_data()
{
    QTest::addColumn<QString>("case_name");
    // Four reasons why the log cannot or must not go beside the executable. In each case it is
    // expected under "cwd/logs" instead.
    QTest::newRow("executable folder does not exist") << "missing";
    QTest::newRow("a file stands where the logs folder goes") << "blocked";
    QTest::newRow("read-only executable folder") << "read-only";
    QTest::newRow("installed copy: never beside the executable") << "installed";
}

void TestAudioManager::diagnostic_falls_back_to_working_dir()
{
    QFETCH(QString, case_name);

    Tree tree;
    AudioEnvironment environment = tree.environment();
    const QString bin = tree.path(QStringLiteral("bin"));
    // "gone" is never created, and the manager must not create it either, as checked at the end.
    if (case_name == QLatin1String("missing"))
        environment.executable_path = tree.path(QStringLiteral("gone/ombrelis_pro"));
    // A plain file named "logs" prevents a folder of that name from being made.
    if (case_name == QLatin1String("blocked"))
        tree.add_file(QStringLiteral("bin/logs"));
    if (case_name == QLatin1String("installed"))
        environment.installed = true;
    if (case_name == QLatin1String("read-only")) {
        QVERIFY(QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner));
        // Some users, such as root, can write despite the permissions. The row would then prove
        // nothing, so it is skipped after the probe is removed and the permissions are restored.
        QFile probe(QDir(bin).filePath(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.close();
            probe.remove();
            QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this user may write to read-only folders");
        }
    }

    const AudioManager audio(true, 0.9, environment);
    // Done before the checks, because a failed check returns at once and would leave the folder
    // read-only. In the other rows it changes nothing that matters.
    QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QStringList lines = read_lines(tree.path(QStringLiteral("cwd/logs/audio_paths.log")));
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.first(), QStringLiteral("Ombrelis Audio Diagnostic RC3"));
    QCOMPARE(lines.last(), QStringLiteral("sound_dir missing"));
    QVERIFY(!QFileInfo::exists(tree.path(QStringLiteral("gone"))));
    QVERIFY(!QFileInfo(tree.path(QStringLiteral("bin/logs/audio_paths.log"))).exists());
}

void TestAudioManager::diagnostic_failure_is_silent()
{
    // Neither place for the log exists. Construction and a later call must still return, and
    // neither folder may be created as a side effect.
    Tree tree;
    AudioEnvironment environment = tree.environment();
    environment.working_dir = tree.path(QStringLiteral("no-cwd"));
    environment.executable_path = tree.path(QStringLiteral("no-bin/ombrelis_pro"));

    RecordingAudio audio(true, 0.9, environment);
    audio.scan();

    QVERIFY(audio.played.isEmpty());
    QVERIFY(!QFileInfo::exists(tree.path(QStringLiteral("no-cwd"))));
    QVERIFY(!QFileInfo::exists(tree.path(QStringLiteral("no-bin"))));
}

void TestAudioManager::effects_loaded_for_present_files()
{
    Tree tree;
    // bonus.wav is not in the table and gets no effect. The other two files give three effects,
    // since typing_soft.wav serves two names.
    tree.add_files({"cwd/sounds/scan.wav", "cwd/sounds/typing_soft.wav", "cwd/sounds/bonus.wav"});
    const AudioManager audio(true, 0.4, tree.environment());

    QStringList names;
    for (const auto &[name, effect] : audio.effects) {
        names.append(name);
        QCOMPARE(
            effect->source(),
            QUrl::fromLocalFile(
                QDir(audio.sound_dir)
                    .filePath(name == QLatin1String("scan") ? "scan.wav" : "typing_soft.wav")));
        QCOMPARE(effect->volume(), 0.4f);
    }
    // The names are compared as iterated, so the effects must come in sorted order.
    QCOMPARE(names, (QStringList {"scan", "typing", "typing_soft"}));
}

// Qt would keep loading a cut-off file for good, and block when the other effects are
// destroyed; such files stay silent and the manager's destruction returns.
void TestAudioManager::cut_off_files_get_no_effect()
{
    const QByteArray wav = tiny_wav();
    Tree tree;
    tree.add_file(QStringLiteral("cwd/sounds/scan.wav"), wav);
    // One byte short: the header announces 4 bytes of samples, but only 3 follow.
    tree.add_file(QStringLiteral("cwd/sounds/click.wav"), wav.left(wav.size() - 1));
    // Ends right after "WAVE", before the format and data blocks.
    tree.add_file(QStringLiteral("cwd/sounds/tab.wav"), wav.left(12));
    // Complete in length, but marked as another kind of RIFF file. The copy is needed because
    // replace() changes the array in place.
    tree.add_file(QStringLiteral("cwd/sounds/alert.wav"), QByteArray(wav).replace("WAVE", "AVI "));
    auto audio = std::make_unique<AudioManager>(true, 0.9, tree.environment());

    QCOMPARE(audio->effects.size(), std::size_t(1));
    QSoundEffect &scan = *audio->effects.at(QStringLiteral("scan"));
    // Runs the event loop until the one good file has finished loading, whether it ends ready or
    // in error.
    QTRY_VERIFY(scan.status() != QSoundEffect::Loading);
    // Destroying the manager is itself the check: it passes by returning.
    audio.reset();
}

void TestAudioManager::play_maps_names_to_files_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("sound name") << "success" << QStringList {"success.wav"};
    QTest::newRow("file name") << "success.wav" << QStringList {"success.wav"};
    // Removing the ending only once would leave "scan.wav", which is not a name in the table.
    QTest::newRow("every .wav removed") << "scan.wav.wav" << QStringList {"scan.wav"};
    QTest::newRow("typing") << "typing" << QStringList {"typing_soft.wav"};
    QTest::newRow("typing_soft") << "typing_soft" << QStringList {"typing_soft.wav"};
    QTest::newRow("typing_soft.wav") << "typing_soft.wav" << QStringList {"typing_soft.wav"};
    QTest::newRow("file outside the table") << "bonus.wav" << QStringList {};
    QTest::newRow("name outside the table") << "bonus" << QStringList {};
    QTest::newRow("case matters") << "Success" << QStringList {};
}

void TestAudioManager::play_maps_names_to_files()
{
    QFETCH(QString, name);
    QFETCH(QStringList, expected);

    Tree tree;
    // bonus.wav is put on disk as well, so that its silence comes from the table and not from a
    // missing file.
    for (const QString &file : all_sound_files() + QStringList {"bonus.wav"})
        tree.add_file(QStringLiteral("cwd/sounds/") + file);
    RecordingAudio audio(true, 0.9, tree.environment());

    audio.play(name);
    // Comparing the whole list also proves that one call plays the sound no more than once.
    QCOMPARE(audio.played, expected);
}

void TestAudioManager::named_operations_play_their_sound()
{
    Tree tree;
    for (const QString &file : all_sound_files())
        tree.add_file(QStringLiteral("cwd/sounds/") + file);
    RecordingAudio audio(true, 0.9, tree.environment());

    audio.startup();
    audio.click();
    audio.tab();
    audio.scan();
    audio.success();
    audio.alert();
    audio.repair();
    audio.typing();
    audio.typing_soft();
    // "typing" and "typing_soft" are separate operations with the same file, hence the repeated
    // last entry.
    QCOMPARE(audio.played,
             (QStringList {"startup.wav", "click.wav", "tab.wav", "scan.wav", "success.wav",
                           "alert.wav", "repair.wav", "typing_soft.wav", "typing_soft.wav"}));
}

void TestAudioManager::disabled_manager_is_silent()
{
    Tree tree;
    tree.add_file(QStringLiteral("cwd/sounds/scan.wav"));

    RecordingAudio muted(false, 0.9, tree.environment());
    muted.scan();
    QVERIFY(muted.played.isEmpty());
    // A disabled manager still loads its effects; only playing is held back.
    QCOMPARE(muted.effects.size(), std::size_t(1));

    RecordingAudio audio(true, 0.9, tree.environment());
    audio.set_enabled(false);
    QVERIFY(!audio.enabled);
    audio.scan();
    audio.play(QStringLiteral("scan.wav"));
    QVERIFY(audio.played.isEmpty());
    // Calls made while disabled are dropped, not queued: after enabling, only the new call appears
    // in the list.
    audio.set_enabled(true);
    audio.scan();
    QCOMPARE(audio.played, QStringList {"scan.wav"});
}

void TestAudioManager::application_environment_finds_shipped_sounds()
{
    const AudioEnvironment environment = AudioEnvironment::from_application();
    QCOMPARE(environment.working_dir, QDir::currentPath());
    QCOMPARE(environment.executable_path, QCoreApplication::applicationFilePath());
    QCOMPARE(environment.argv0, QCoreApplication::arguments().value(0));
    QVERIFY(environment.bundle_dir.isEmpty());
    QVERIFY(!environment.root_dir.isEmpty());
    QVERIFY(!environment.installed);
    QVERIFY2(!environment.installed_sound_dirs.isEmpty()
                 && environment.installed_sound_dirs.first().endsWith(
                     QStringLiteral("/share/ombrelis-pro/sounds")),
             qPrintable(environment.installed_sound_dirs.join(QLatin1Char('|'))));
#ifndef Q_OS_WIN
    QCOMPARE(environment.installed_sound_dirs.last(),
             QStringLiteral("/usr/share/ombrelis-pro/sounds"));
#endif

    // Keep the log and the search away from the build tree: only the root is real.
    Tree tree;
    AudioEnvironment isolated = tree.environment();
    isolated.root_dir = environment.root_dir;
    // A plain AudioManager, so the real playing code runs. The tree holds no sounds, so the search
    // passes over "cwd" and "bin" and reaches the real program root.
    AudioManager audio(true, 0.9, isolated);

    QCOMPARE(audio.sound_dir, QDir(environment.root_dir).filePath("app/assets/sounds"));
    // Every name needs an effect, so this fails if a shipped file is absent or is turned away as
    // cut off.
    for (const AudioManager::SoundFile &sound : AudioManager::SOUND_NAMES)
        QVERIFY2(audio.effects.count(sound.name) == 1, qPrintable(sound.name));

    // The real effects, on whatever sound system this machine has (often none): every call
    // returns, and so does the destruction of the playing effects.
    for (const AudioManager::SoundFile &sound : AudioManager::SOUND_NAMES)
        audio.play(sound.name);
    // Gives events queued by the play calls a chance to run before the wait below.
    QCoreApplication::processEvents();

    // Qt Multimedia 6.4 deadlocks at exit if a file is still being decoded then (its sample
    // cache holds its lock while it waits for its loading thread, which needs that lock), so
    // the last real files are let finish. The program itself exits long after its loads.
    for (const auto &[name, effect] : audio.effects)
        QTRY_VERIFY2(effect->status() != QSoundEffect::Loading, qPrintable(name));
}

// Starts a QCoreApplication without a GUI, which the application path, the arguments and the event
// loop used above need. The .moc file is included because the Q_OBJECT class is defined in a
// source file, not in a header.
QTEST_GUILESS_MAIN(TestAudioManager)
#include "test_audio_manager.moc"
