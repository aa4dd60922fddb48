#include "location/data_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

namespace {

// A throw-away folder tree in which tests lay out an installed prefix, a build tree or a
// portable copy; "home" and "cwd" exist from the start.
class Tree
{
public:
    Tree()
    {
        QVERIFY(m_root.isValid());
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("home")));
        QVERIFY(QDir(m_root.path()).mkpath(QStringLiteral("cwd")));
    }

    QString path(const QString &relative) const { return m_root.filePath(relative); }

    void add_files(const QStringList &relatives) const
    {
        for (const QString &relative : relatives) {
            QVERIFY(QDir().mkpath(QFileInfo(path(relative)).path()));
            QFile file(path(relative));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }

    DataLocation::Inputs inputs(const QString &executable_dir) const
    {
        DataLocation::Inputs inputs;
        inputs.executable_dir = path(executable_dir);
        inputs.home = path(QStringLiteral("home"));
        inputs.local_app_data = path(QStringLiteral("home/AppData/Local"));
        return inputs;
    }

private:
    QTemporaryDir m_root;
};

// Puts the working folder back whatever a test did to it.
class WorkdirGuard
{
public:
    WorkdirGuard() : m_previous(QDir::currentPath()) { }
    ~WorkdirGuard() { QDir::setCurrent(m_previous); }
    WorkdirGuard(const WorkdirGuard &) = delete;
    WorkdirGuard &operator=(const WorkdirGuard &) = delete;

private:
    QString m_previous;
};

// Sets or clears one environment variable for the lifetime of the object.
class EnvironmentGuard
{
public:
    EnvironmentGuard(const char *name, const QString &value)
        : m_name(name), m_was_set(qEnvironmentVariableIsSet(name)), m_previous(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    ~EnvironmentGuard()
    {
        if (m_was_set)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }
    EnvironmentGuard(const EnvironmentGuard &) = delete;
    EnvironmentGuard &operator=(const EnvironmentGuard &) = delete;

private:
    const char *m_name;
    bool m_was_set;
    QByteArray m_previous;
};

const QString SHARED_SOUND = QStringLiteral("usr/share/ombrelis-pro/sounds/scan.wav");

} // namespace

Q_DECLARE_METATYPE(DataLocation::Layout)

class TestDataLocation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choice_data();
    void choice();
    void installed_apply_creates_and_enters_the_data_folder();
    void working_folder_layouts_change_nothing_data();
    void working_folder_layouts_change_nothing();
    void apply_failure_throws_and_stays();
    void process_inputs_follow_the_environment();
};

void TestDataLocation::choice_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("executable_dir");
    // Relative to the tree when it starts with "tree:", else taken as it is.
    QTest::addColumn<QString>("xdg_data_home");
    QTest::addColumn<DataLocation::Layout>("layout");
    QTest::addColumn<QString>("data_folder");

    using Layout = DataLocation::Layout;
#ifdef Q_OS_WIN
    const QString user_folder = QStringLiteral("home/AppData/Local/Ombrelis Pro");
    const QString xdg_folder = user_folder;
#else
    const QString user_folder = QStringLiteral("home/.local/share/ombrelis-pro");
    const QString xdg_folder = QStringLiteral("xdg/ombrelis-pro");
#endif
    QTest::newRow("installed, XDG_DATA_HOME unset")
        << QStringList {SHARED_SOUND} << "usr/bin" << QString() << Layout::Installed << user_folder;
    QTest::newRow("installed, XDG_DATA_HOME set") << QStringList {SHARED_SOUND} << "usr/bin"
                                                  << "tree:xdg" << Layout::Installed << xdg_folder;
    QTest::newRow("installed, relative XDG_DATA_HOME ignored")
        << QStringList {SHARED_SOUND} << "usr/bin"
        << "relative/data" << Layout::Installed << user_folder;
    QTest::newRow("installed, portable file in the working folder only")
        << QStringList {SHARED_SOUND, "cwd/portable"} << "usr/bin" << QString() << Layout::Installed
        << user_folder;
    QTest::newRow("installed, portable file beside the executable")
        << QStringList {SHARED_SOUND, "usr/bin/portable"} << "usr/bin"
        << "tree:xdg" << Layout::Portable << QString();
    QTest::newRow("build tree") << QStringList {"src/app/assets/sounds/scan.wav"} << "build/app"
                                << "tree:xdg" << Layout::BuildTree << QString();
    QTest::newRow("build tree with a portable file")
        << QStringList {"build/app/portable"} << "build/app" << QString() << Layout::Portable
        << QString();
    QTest::newRow("a prefix whose share folder is another program's")
        << QStringList {"usr/share/other/sounds/scan.wav"} << "usr/bin" << QString()
        << Layout::BuildTree << QString();
}

void TestDataLocation::choice()
{
    QFETCH(QStringList, files);
    QFETCH(QString, executable_dir);
    QFETCH(QString, xdg_data_home);
    QFETCH(DataLocation::Layout, layout);
    QFETCH(QString, data_folder);

    Tree tree;
    tree.add_files(files);
    DataLocation::Inputs inputs = tree.inputs(executable_dir);
    inputs.xdg_data_home = xdg_data_home.startsWith(QStringLiteral("tree:"))
        ? tree.path(xdg_data_home.mid(5))
        : xdg_data_home;
    const DataLocation location(inputs);

    QCOMPARE(location.layout(), layout);
    QCOMPARE(DataLocation::layout_of(inputs.executable_dir), layout);
    QCOMPARE(location.data_folder(), data_folder.isEmpty() ? QString() : tree.path(data_folder));
}

void TestDataLocation::installed_apply_creates_and_enters_the_data_folder()
{
    Tree tree;
    tree.add_files({SHARED_SOUND});
    WorkdirGuard guard;
    QVERIFY(QDir::setCurrent(tree.path(QStringLiteral("cwd"))));

    const DataLocation location(tree.inputs(QStringLiteral("usr/bin")));
    location.apply();

    QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(),
             QFileInfo(location.data_folder()).canonicalFilePath());
    QVERIFY(QDir(tree.path(QStringLiteral("cwd"))).isEmpty());
    // The folder is its owner's alone.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QCOMPARE(QFileInfo(location.data_folder()).permissions() & (others | owner), owner);
    // Applying again, the folder existing, is no failure, and narrows wider rights.
    QVERIFY(QFile::setPermissions(location.data_folder(),
                                  owner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::ExeOther));
    location.apply();
    QCOMPARE(QFileInfo(location.data_folder()).permissions() & (others | owner), owner);
}

void TestDataLocation::working_folder_layouts_change_nothing_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("executable_dir");
    QTest::newRow("build tree") << QStringList() << "build/app";
    QTest::newRow("portable") << QStringList {SHARED_SOUND, "usr/bin/portable"} << "usr/bin";
}

void TestDataLocation::working_folder_layouts_change_nothing()
{
    QFETCH(QStringList, files);
    QFETCH(QString, executable_dir);

    Tree tree;
    tree.add_files(files);
    WorkdirGuard guard;
    QVERIFY(QDir::setCurrent(tree.path(QStringLiteral("cwd"))));

    DataLocation(tree.inputs(executable_dir)).apply();

    QCOMPARE(QDir::currentPath(), QDir(tree.path(QStringLiteral("cwd"))).canonicalPath());
    QVERIFY(QDir(tree.path(QStringLiteral("home"))).isEmpty());
}

void TestDataLocation::apply_failure_throws_and_stays()
{
    Tree tree;
    tree.add_files({SHARED_SOUND});
    const DataLocation location(tree.inputs(QStringLiteral("usr/bin")));
    // A file stands where the data folder goes.
    tree.add_files({QDir(tree.path(QString())).relativeFilePath(location.data_folder())});
    WorkdirGuard guard;
    QVERIFY(QDir::setCurrent(tree.path(QStringLiteral("cwd"))));

    QVERIFY_THROWS_EXCEPTION(std::runtime_error, location.apply());
    QCOMPARE(QDir::currentPath(), QDir(tree.path(QStringLiteral("cwd"))).canonicalPath());
}

void TestDataLocation::process_inputs_follow_the_environment()
{
    const QTemporaryDir home;
    QVERIFY(home.isValid());
    const EnvironmentGuard home_guard("HOME", home.path());
    {
        const EnvironmentGuard xdg_guard("XDG_DATA_HOME", QString());
        const DataLocation::Inputs inputs = DataLocation::Inputs::from_process();
        QCOMPARE(inputs.executable_dir, QCoreApplication::applicationDirPath());
        QVERIFY(inputs.xdg_data_home.isEmpty());
#ifndef Q_OS_WIN
        QCOMPARE(inputs.home, home.path());
#endif
    }
    const EnvironmentGuard xdg_guard("XDG_DATA_HOME", home.filePath(QStringLiteral("xdg")));
    QCOMPARE(DataLocation::Inputs::from_process().xdg_data_home,
             home.filePath(QStringLiteral("xdg")));
    // The tests run from the build tree.
    QCOMPARE(DataLocation::layout_of(QCoreApplication::applicationDirPath()),
             DataLocation::Layout::BuildTree);
}

QTEST_GUILESS_MAIN(TestDataLocation)
#include "test_data_location.moc"
