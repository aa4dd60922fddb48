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
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        changed_ = syscall(SYS_capset, &header_, reduced) == 0;
#endif
    }
    ~FilePermissionsEnforced()
    {
#ifdef Q_OS_LINUX
        if (changed_)
            syscall(SYS_capset, &header_, saved_);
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
    __user_cap_header_struct header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool changed_ = false;
#endif
};

// Makes `path` read-only for its owner, group and others, and gives its permissions back
// when destroyed.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString &path) : file_(path), saved_(file_.permissions())
    {
        file_.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup
                             | QFileDevice::ReadOther);
    }
    ~ReadOnlyFile() { file_.setPermissions(saved_); }
    ReadOnlyFile(const ReadOnlyFile &) = delete;
    ReadOnlyFile &operator=(const ReadOnlyFile &) = delete;

private:
    QFile file_;
    QFileDevice::Permissions saved_;
};
