#pragma once

#include <QString>
#include <QStringList>

// Where the running program stands: the inputs of the sound-folder search and of the
// audio diagnostic. The default comes from the running application; tests build their
// own over temporary folders.
struct AudioEnvironment
{
    QString working_dir;
    // The running executable as the process reports it (not resolved).
    QString executable_path;
    // The first program argument; empty when there is none.
    QString argv0;
    // The folder a self-unpacking bundle unpacked into; empty when not run from one.
    QString bundle_dir;
    // The folder that holds the program's `app` folder; empty when it cannot be determined.
    QString root_dir;
    // Sound folders of an installed copy, tried after every base: the one under the
    // executable's prefix, then the system's.
    QStringList installed_sound_dirs;
    // Run from an installed prefix: the executable's folder belongs to the system, so the
    // log goes under the working directory (the user's data folder) only.
    bool installed = false;

    // Needs the Qt application object.
    static AudioEnvironment from_application();
};
