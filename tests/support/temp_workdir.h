#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Moves the process into a fresh temporary folder for the lifetime of the object and
// moves it back afterwards; the folder and everything written in it are removed.
class TempWorkdir
{
public:
    TempWorkdir() : previous_(QDir::currentPath())
    {
        QVERIFY2(dir_.isValid(), "cannot create a temporary folder");
        QDir::setCurrent(dir_.path());
    }
    ~TempWorkdir() { QDir::setCurrent(previous_); }

    TempWorkdir(const TempWorkdir &) = delete;
    TempWorkdir &operator=(const TempWorkdir &) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString &relative) const { return dir_.filePath(relative); }

private:
    QString previous_;
    QTemporaryDir dir_;
};
