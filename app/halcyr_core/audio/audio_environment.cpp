#include "audio/audio_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

bool holds_app_folder(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(QStringLiteral("app"))).isDir();
}

// A build run in place finds its sounds in the source tree it was built from; an installed
// copy keeps its `app` folder beside the folder of the executable.
QString program_root(const QString &executable_path)
{
    const QString source_root = QStringLiteral(OMBRELIS_SOURCE_DIR);
    if (holds_app_folder(source_root))
        return QDir::cleanPath(source_root);
    const QString installed_root =
        QDir::cleanPath(QFileInfo(executable_path).absolutePath() + QStringLiteral("/.."));
    if (holds_app_folder(installed_root))
        return installed_root;
    return {};
}

} // namespace

AudioEnvironment AudioEnvironment::from_application()
{
    AudioEnvironment environment;
    environment.working_dir = QDir::currentPath();
    environment.executable_path = QCoreApplication::applicationFilePath();
    environment.argv0 = QCoreApplication::arguments().value(0);
    // This program is never shipped as a self-unpacking bundle.
    environment.bundle_dir = QString();
    environment.root_dir = program_root(environment.executable_path);
    return environment;
}
