#include "audio/audio_environment.h"

#include "location/data_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

// The folder that holds the program's `app` folder: three levels above the audio module's
// own folder (app/halcyr_core/audio) in the tree the program was built from. Empty when that
// tree is gone, as for a copy installed elsewhere, which finds its sounds beside the
// executable or under its prefix instead.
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
    const QString executable_dir = QCoreApplication::applicationDirPath();
    environment.installed
        = DataLocation::layout_of(executable_dir) == DataLocation::Layout::Installed;
    // An installed copy has no source tree of its own, even on the machine that built it.
    environment.root_dir = environment.installed ? QString() : program_root();
    environment.installed_sound_dirs = {
        QDir(DataLocation::shared_data_dir(executable_dir)).filePath(QStringLiteral("sounds")),
    };
#ifndef Q_OS_WIN
    environment.installed_sound_dirs.append(QStringLiteral("/usr/share/ombrelis-pro/sounds"));
    environment.installed_sound_dirs.removeDuplicates();
#endif
    return environment;
}
