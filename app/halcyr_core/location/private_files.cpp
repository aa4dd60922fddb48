#include "location/private_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include <utility>

namespace private_files {
namespace {

#ifndef Q_OS_WIN
// Only the owner's flags: the "user" ones say what the running user may do (root may write a
// write-protected file), and setting them would give the owner those rights.
constexpr QFile::Permissions PRIVATE_FOLDER
    = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions PRIVATE_FILE = QFile::ReadOwner | QFile::WriteOwner;

// Takes the group's and the others' rights away; the owner's stay as they are (a
// write-protected file stays so).
void narrow_one(const QFileInfo &entry)
{
    if (entry.isSymLink())
        return;
    constexpr QFile::Permissions OTHERS = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions current = entry.permissions();
    if ((current & OTHERS).toInt() != 0)
        QFile::setPermissions(entry.filePath(), current & PRIVATE_FOLDER);
}
#endif

} // namespace

bool make_folder(const QString &folder)
{
    const QString absolute = QFileInfo(folder).absoluteFilePath();
#ifndef Q_OS_WIN
    // Each missing folder is made private as soon as it exists.
    QStringList missing;
    for (QString on_way = absolute; !QFileInfo::exists(on_way);
         on_way = QFileInfo(on_way).absolutePath()) {
        missing.prepend(on_way);
        if (QFileInfo(on_way).isRoot())
            break;
    }
    for (const QString &one : std::as_const(missing)) {
        if (!QDir().mkdir(one) && !QFileInfo(one).isDir())
            return false;
        QFile::setPermissions(one, PRIVATE_FOLDER);
    }
    if (!QFileInfo(absolute).isDir())
        return false;
    narrow_one(QFileInfo(absolute));
    return true;
#else
    return QDir().mkpath(absolute);
#endif
}

bool make_file(const QString &file)
{
    QFile created(file);
    if (created.exists()) {
        narrow(file);
        return true;
    }
    if (!created.open(QIODevice::WriteOnly))
        return false;
    created.close();
#ifndef Q_OS_WIN
    return QFile::setPermissions(file, PRIVATE_FILE);
#else
    return true;
#endif
}

bool make_private(QFileDevice &file)
{
#ifndef Q_OS_WIN
    return file.setPermissions(PRIVATE_FILE);
#else
    Q_UNUSED(file);
    return true;
#endif
}

void narrow(const QString &path)
{
#ifndef Q_OS_WIN
    const QFileInfo top(path);
    if (!top.exists())
        return;
    narrow_one(top);
    if (!top.isDir() || top.isSymLink())
        return;
    QDirIterator entries(path,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        entries.next();
        narrow_one(entries.fileInfo());
    }
#else
    Q_UNUSED(path);
#endif
}

} // namespace private_files
