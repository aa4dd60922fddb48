#include "audio/audio_manager.h"

#include "location/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSoundEffect>
#include <QSysInfo>
#include <QTextStream>
#include <QUrl>
#include <QtEndian>

#ifdef Q_OS_WIN
#include <mmsystem.h>
#include <windows.h>
#endif

namespace {

const QString INTERNAL_DIR = QStringLiteral("_internal");
const QString FALLBACK_SOUND_DIR = QStringLiteral("_internal/app/assets/sounds");
const QString LOG_DIR = QStringLiteral("logs");
const QString LOG_FILE = QStringLiteral("audio_paths.log");

QString true_false(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString platform_description()
{
    return QStringLiteral("%1 %2 (%3, %4)")
        .arg(QSysInfo::kernelType(), QSysInfo::kernelVersion(), QSysInfo::prettyProductName(),
             QSysInfo::currentCpuArchitecture());
}

bool holds_known_sound(const QString &folder)
{
    const QDir dir(folder);
    for (const AudioManager::SoundFile &sound : AudioManager::SOUND_NAMES) {
        if (QFileInfo(dir.filePath(sound.file)).isFile())
            return true;
    }
    return false;
}

// Whether the file holds a whole RIFF WAVE file: its header, and as many bytes as the
// header announces.
bool is_whole_wav(const QString &path)
{
    constexpr qint64 SMALLEST_WAV = 44;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < SMALLEST_WAV)
        return false;
    const QByteArray header = file.read(12);
    if (!header.startsWith("RIFF") || header.mid(8, 4) != "WAVE")
        return false;
    const quint32 riff_size = qFromLittleEndian<quint32>(header.constData() + 4);
    return file.size() >= qint64(riff_size) + 8;
}

} // namespace

#ifdef Q_OS_WIN
const bool AudioManager::PLAYSOUND_AVAILABLE = true;
#else
const bool AudioManager::PLAYSOUND_AVAILABLE = false;
#endif
const bool AudioManager::QT_AVAILABLE = true;

AudioManager::AudioManager(bool enabled, double volume, const AudioEnvironment &environment)
    : environment(environment), enabled(enabled), volume(volume), sound_dir(find_sound_dir())
{
    write_diagnostic();
    load_qt_effects();
}

AudioManager::~AudioManager() = default;

QString AudioManager::resolved(const QString &path) const
{
    return QDir::cleanPath(QDir(environment.working_dir).absoluteFilePath(path));
}

QString AudioManager::executable_dir() const
{
    return resolved(QFileInfo(resolved(environment.executable_path)).path());
}

QStringList AudioManager::candidate_bases() const
{
    QStringList candidates = {
        environment.working_dir,
        executable_dir(),
        environment.argv0.isEmpty() ? environment.working_dir
                                    : resolved(QFileInfo(environment.argv0).path()),
    };
    if (!environment.bundle_dir.isEmpty())
        candidates.append(environment.bundle_dir);
    if (!environment.root_dir.isEmpty())
        candidates.append(environment.root_dir);

#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity path_case = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity path_case = Qt::CaseSensitive;
#endif
    QStringList bases;
    for (const QString &candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        for (const QString &entry : {candidate, QDir(candidate).filePath(INTERNAL_DIR)}) {
            const QString base = resolved(entry);
            if (!bases.contains(base, path_case))
                bases.append(base);
        }
    }
    return bases;
}

QString AudioManager::find_sound_dir() const
{
    for (const QString &base : candidate_bases()) {
        for (const QString &subdir : SOUND_SUBDIRS) {
            const QString folder = QDir(base).filePath(subdir);
            if (QFileInfo(folder).isDir() && holds_known_sound(folder))
                return folder;
        }
    }
    for (const QString &folder : environment.installed_sound_dirs) {
        if (QFileInfo(folder).isDir() && holds_known_sound(folder))
            return resolved(folder);
    }
    return QDir(executable_dir()).filePath(FALLBACK_SOUND_DIR);
}

void AudioManager::write_diagnostic() const
{
    QStringList targets = {executable_dir(), resolved(environment.working_dir)};
    if (environment.installed)
        targets.removeFirst();
    for (const QString &target : targets) {
        if (write_diagnostic_to(target))
            return;
    }
}

bool AudioManager::write_diagnostic_to(const QString &target) const
{
    QDir dir(target);
    if (!dir.exists())
        return false;
    if (!private_files::make_folder(dir.filePath(LOG_DIR)))
        return false;
    const QString path = dir.filePath(LOG_DIR + QLatin1Char('/') + LOG_FILE);
    QFile file(path);
    if (!private_files::make_file(path)
        || !file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;

    QTextStream out(&file);
    const auto line = [&out](const QString &text) { out << text << '\n'; };
    const auto native = [](const QString &path) { return QDir::toNativeSeparators(path); };

    line(QStringLiteral("Ombrelis Audio Diagnostic RC3"));
    line(QStringLiteral("platform=") + platform_description());
    line(QStringLiteral("executable=") + native(environment.executable_path));
    line(QStringLiteral("cwd=") + native(environment.working_dir));
    line(QStringLiteral("argv0=") + native(environment.argv0));
    line(QStringLiteral("bundle_dir=") + native(environment.bundle_dir));
    line(QStringLiteral("sound_dir=") + native(sound_dir));
    line(QStringLiteral("playsound_available=") + true_false(PLAYSOUND_AVAILABLE));
    line(QStringLiteral("qt_available=") + true_false(QT_AVAILABLE));
    line(QString());
    line(QStringLiteral("candidate bases:"));
    for (const QString &base : candidate_bases())
        line(QStringLiteral("- ") + native(base));
    line(QString());
    line(QStringLiteral("installed sound folders:"));
    for (const QString &folder : environment.installed_sound_dirs)
        line(QStringLiteral("- ") + native(resolved(folder)));
    line(QString());
    line(QStringLiteral("files in sound_dir:"));
    const QDir sounds(sound_dir);
    if (sounds.exists()) {
        const QFileInfoList entries = sounds.entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo &entry : entries)
            line(QStringLiteral("- %1 (%2 bytes)").arg(entry.fileName()).arg(entry.size()));
    } else {
        line(QStringLiteral("sound_dir missing"));
    }

    out.flush();
    const bool written = out.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

void AudioManager::load_qt_effects()
{
    if (!QT_AVAILABLE)
        return;
    const QDir dir(sound_dir);
    for (const SoundFile &sound : SOUND_NAMES) {
        const QFileInfo file(dir.filePath(sound.file));
        // Qt Multimedia 6.4 never ends the load of a cut-off file, and then blocks for good
        // when any other loaded effect is destroyed, at the latest at exit: such a file is
        // left silent.
        if (!file.isFile() || !is_whole_wav(file.absoluteFilePath()))
            continue;
        auto effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
        effect->setVolume(static_cast<float>(volume));
        effects[sound.name] = std::move(effect);
    }
}

void AudioManager::set_enabled(bool value)
{
    enabled = value;
}

QString AudioManager::sound_key(const QString &name)
{
    return QString(name).remove(QStringLiteral(".wav"));
}

QString AudioManager::sound_file(const QString &name)
{
    const QString key = sound_key(name);
    for (const SoundFile &sound : SOUND_NAMES) {
        if (sound.name == key)
            return sound.file;
    }
    return name;
}

void AudioManager::play(const QString &name)
{
    if (!enabled)
        return;
    const QString key = sound_key(name);
    if (PLAYSOUND_AVAILABLE) {
        const QFileInfo file(QDir(sound_dir).filePath(sound_file(name)));
        if (file.isFile() && play_file(file.absoluteFilePath()))
            return;
    }
    const auto effect = effects.find(key);
    if (effect != effects.end())
        play_effect(*effect->second);
}

bool AudioManager::play_file(const QString &path)
{
#ifdef Q_OS_WIN
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    return PlaySoundW(native.c_str(), nullptr, SND_FILENAME | SND_ASYNC) != FALSE;
#else
    Q_UNUSED(path);
    return false;
#endif
}

void AudioManager::play_effect(QSoundEffect &effect)
{
    effect.play();
}

void AudioManager::startup()
{
    play(QStringLiteral("startup"));
}

void AudioManager::click()
{
    play(QStringLiteral("click"));
}

void AudioManager::tab()
{
    play(QStringLiteral("tab"));
}

void AudioManager::scan()
{
    play(QStringLiteral("scan"));
}

void AudioManager::success()
{
    play(QStringLiteral("success"));
}

void AudioManager::alert()
{
    play(QStringLiteral("alert"));
}

void AudioManager::repair()
{
    play(QStringLiteral("repair"));
}

void AudioManager::typing()
{
    play(QStringLiteral("typing"));
}

void AudioManager::typing_soft()
{
    play(QStringLiteral("typing_soft"));
}
