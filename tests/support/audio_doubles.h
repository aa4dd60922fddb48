#pragma once

#include "audio/audio_manager.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

// An audio manager that never makes a sound and records what it is asked: it looks for its
// sounds in `folder` (a temporary one, which holds none) and writes its diagnostic log
// there, out of the build tree. It starts muted unless `enabled` is given.
class RecordingAudio : public AudioManager
{
public:
    explicit RecordingAudio(const QString &folder, bool enabled = false)
        : AudioManager(enabled, 0.9, environment_in(folder))
    {
    }

    // The sounds asked for, by name, in order, muted or not.
    QStringList played;
    // Every switch on or off, in order.
    QList<bool> enabled_calls;

    void play(const QString &name) override
    {
        played.append(name);
        AudioManager::play(name);
    }
    void set_enabled(bool value) override
    {
        enabled_calls.append(value);
        AudioManager::set_enabled(value);
    }

private:
    static AudioEnvironment environment_in(const QString &folder)
    {
        AudioEnvironment environment;
        environment.working_dir = folder;
        environment.executable_path = QDir(folder).filePath(QStringLiteral("ombrelis_pro"));
        return environment;
    }
};
