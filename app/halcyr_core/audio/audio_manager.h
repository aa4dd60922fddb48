#pragma once

#include "audio/audio_environment.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class QSoundEffect;

// Plays the application's short sound effects by name. Playback never blocks and never
// reports an error: a missing file or a failing sound system simply means silence.
// Construction finds the sound folder, writes logs/audio_paths.log and preloads the
// effects; all calls come from the GUI thread, after the Qt application object exists.
class AudioManager
{
public:
    struct SoundFile
    {
        QString name;
        QString file;
    };
    // "typing" and "typing_soft" share one file.
    static inline const QList<SoundFile> SOUND_NAMES = {
        {QStringLiteral("startup"), QStringLiteral("startup.wav")},
        {QStringLiteral("click"), QStringLiteral("click.wav")},
        {QStringLiteral("tab"), QStringLiteral("tab.wav")},
        {QStringLiteral("scan"), QStringLiteral("scan.wav")},
        {QStringLiteral("success"), QStringLiteral("success.wav")},
        {QStringLiteral("alert"), QStringLiteral("alert.wav")},
        {QStringLiteral("repair"), QStringLiteral("repair.wav")},
        {QStringLiteral("typing"), QStringLiteral("typing_soft.wav")},
        {QStringLiteral("typing_soft"), QStringLiteral("typing_soft.wav")},
    };
    // The folders searched under each candidate base, in order; the environment's installed
    // sound folders come after every base.
    static inline const QStringList SOUND_SUBDIRS = {
        QStringLiteral("app/assets/sounds"),
        QStringLiteral("_internal/app/assets/sounds"),
        QStringLiteral("assets/sounds"),
        QStringLiteral("sounds"),
    };
    static const bool PLAYSOUND_AVAILABLE;
    static const bool QT_AVAILABLE;

    explicit AudioManager(bool enabled = true, double volume = 0.9,
                          const AudioEnvironment &environment
                          = AudioEnvironment::from_application());
    virtual ~AudioManager();

    AudioManager(const AudioManager &) = delete;
    AudioManager &operator=(const AudioManager &) = delete;

    const AudioEnvironment environment;
    bool enabled;
    // Applied to the Qt effects only.
    const double volume;
    // Fixed at construction; may not exist.
    const QString sound_dir;
    // Sound name -> preloaded effect, for each name whose file exists in `sound_dir` and is
    // a whole WAV file.
    std::map<QString, std::unique_ptr<QSoundEffect>> effects;

    // Absolute folders to search, in order, without duplicates.
    QStringList candidate_bases() const;
    QString find_sound_dir() const;
    // Writes logs/audio_paths.log beside the executable (never for an installed copy), or
    // else under the working directory; silent when neither can be written.
    void write_diagnostic() const;
    void load_qt_effects();

    virtual void set_enabled(bool enabled);
    // `name` is a sound name or a file name ("success" or "success.wav").
    virtual void play(const QString &name);

    void startup();
    void click();
    void tab();
    void scan();
    void success();
    void alert();
    void repair();
    void typing();
    void typing_soft();

    // The table key of a sound or file name: the name without any ".wav".
    static QString sound_key(const QString &name);
    // The file played for `name`: the table's file for its key, else `name` unchanged.
    static QString sound_file(const QString &name);

protected:
    // Hands a WAV file to the Windows sound call; false when that call is unavailable or fails.
    virtual bool play_file(const QString &path);
    virtual void play_effect(QSoundEffect &effect);

private:
    QString executable_dir() const;
    QString resolved(const QString &path) const;
    bool write_diagnostic_to(const QString &target) const;
};
