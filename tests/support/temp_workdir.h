#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Moves the process into a fresh temporary folder for the lifetime of the object and
// moves it back afterwards; the folder and everything written in it are removed.
class TempWorkdir
{
public:
    TempWorkdir() : m_previous(QDir::currentPath())
    {
        QVERIFY2(m_dir.isValid(), "cannot create a temporary folder");
        QDir::setCurrent(m_dir.path());
    }
    ~TempWorkdir() { QDir::setCurrent(m_previous); }

    TempWorkdir(const TempWorkdir &) = delete;
    TempWorkdir &operator=(const TempWorkdir &) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QString m_previous;
    QTemporaryDir m_dir;
};
