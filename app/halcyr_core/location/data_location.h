#pragma once

#include <QString>

// Where the program keeps its data/ and logs/ folders. Run from an installed prefix, that is
// the user's own data folder whatever folder it was started from; run from the build tree, or
// with a file named `portable` beside the executable, it is the working folder, so the
// relative paths of config.h keep meaning what they always did.
class DataLocation
{
public:
    enum class Layout { BuildTree, Portable, Installed };

    // What the choice is made from; tests build their own over temporary folders.
    struct Inputs
    {
        // Absolute folder of the running executable.
        QString executable_dir;
        // $XDG_DATA_HOME as set (empty when unset); a relative value is ignored.
        QString xdg_data_home;
        QString home;
        // %LOCALAPPDATA% (Windows only).
        QString local_app_data;

        // Needs the Qt application object.
        static Inputs from_process();
    };

    explicit DataLocation(const Inputs &inputs);

    Layout layout() const { return m_layout; }
    // The user's data folder when installed; empty otherwise (the working folder is kept).
    QString data_folder() const { return m_data_folder; }

    // Installed: creates the data folder and makes it the working folder. Does nothing
    // otherwise. Throws std::runtime_error, in French, when either step fails.
    void apply() const;

    // The layout the executable in `executable_dir` runs from.
    static Layout layout_of(const QString &executable_dir);
    // <prefix>/share/ombrelis-pro for an executable in <prefix>/bin: the installed data
    // files. Exists only when the program runs from an installed prefix.
    static QString shared_data_dir(const QString &executable_dir);

private:
    Layout m_layout;
    QString m_data_folder;
};
