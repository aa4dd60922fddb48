#pragma once

#include <QString>
#include <QStringList>

// What the program was asked on its command line: the window (no option), one scan, a watch,
// or its help. Read before any Qt application exists, since a scan and a watch need no
// display.
struct CommandLine
{
    enum class Mode { Window, Scan, Watch, Help };

    Mode mode = Mode::Window;
    // The term of `--scan`.
    QString term;
    // `--watch --if-due`: a watch only when the last one is older than the frequency.
    bool if_due = false;
    // `--evidence`: the window opens on "🎯 Preuves" (a watch's notification asks it).
    bool evidence = false;
    // Why the line cannot be understood (the help follows it), empty when it can.
    QString error;

    // `arguments` without the program's name.
    static CommandLine parse(const QStringList &arguments);
    static CommandLine parse(int argc, char *argv[]);
    // The text of `--help`.
    static QString help();
};
