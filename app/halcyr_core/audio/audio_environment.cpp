#include "audio/audio_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// The folder that holds the program's `app` folder: three levels above the audio module's
// own folder (app/halcyr_core/audio) in the tree the program was built from. Empty when that
// tree is gone, as for a copy installed elsewhere, which finds its sounds beside the
// executable instead.
QString program_root()
{
    const QString root
        = QDir::cleanPath(QStringLiteral(OMBRELIS_AUDIO_MODULE_DIR) + QStringLiteral("/../../.."));
    if (QFileInfo(QDir(root).filePath(QStringLiteral("app"))).isDir())
        return root;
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
    environment.root_dir = program_root();
    return environment;
}
