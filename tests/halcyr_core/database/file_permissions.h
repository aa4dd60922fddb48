#pragma once

#include <QFile>
#include <QString>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// Root ignores file permissions; while this object lives, the calling thread (the one
// SQLite opens files on) loses that power, so a write-protected file is really one.
class FilePermissionsEnforced
{
public:
    FilePermissionsEnforced()
    {
#ifdef Q_OS_LINUX
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_changed = syscall(SYS_capset, &m_header, reduced) == 0;
#endif
    }
    ~FilePermissionsEnforced()
    {
#ifdef Q_OS_LINUX
        if (m_changed)
            syscall(SYS_capset, &m_header, m_saved);
#endif
    }
    FilePermissionsEnforced(const FilePermissionsEnforced &) = delete;
    FilePermissionsEnforced &operator=(const FilePermissionsEnforced &) = delete;

    // Whether `path` really cannot be opened for writing now (false for a user whose
    // rights cannot be reduced: the test must then be skipped).
    static bool write_refused(const QString &path)
    {
        QFile probe(path);
        if (!probe.open(QIODevice::ReadWrite))
            return true;
        probe.close();
        return false;
    }

private:
#ifdef Q_OS_LINUX
    __user_cap_header_struct m_header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_changed = false;
#endif
};

// Makes `path` read-only for its owner, group and others, and gives its permissions back
// when destroyed.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString &path) : m_file(path), m_saved(m_file.permissions())
    {
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup
                              | QFileDevice::ReadOther);
    }
    ~ReadOnlyFile() { m_file.setPermissions(m_saved); }
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

private:
    QFile m_file;
    QFileDevice::Permissions m_saved;
};
