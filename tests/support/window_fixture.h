#pragma once

#include "support/audio_doubles.h"
#include "support/offline_http_client.h"
#include "support/temp_workdir.h"
#include "ui/window/main_window.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QtTest>

#include <memory>
#include <source_location>
#include <stdexcept>

// A main window on a fresh temporary working folder, where it creates its database, with an
// audio manager that plays nothing and records what it is asked (muted unless `sound`).
// Without a transport the window's scans are offline: every GET fails at once.
struct WindowFixture
{
    explicit WindowFixture(std::shared_ptr<HttpClient> http = OfflineHttpClient::make(),
                           bool sound = false)
        : audio(workdir.path(), sound), window(&audio, std::move(http))
    {
    }

    TempWorkdir workdir;
    RecordingAudio audio;
    MainWindow window;
};

// The child of `root` of type T named `name`. A missing one fails the running test at the
// caller's line and ends it with an exception, as the test cannot go on without it.
template<class T>
T *widget(QObject &root, const char *name,
          std::source_location where = std::source_location::current())
{
    if (T *found = root.findChild<T *>(QLatin1String(name)))
        return found;
    const QByteArray message = QByteArray("no ") + T::staticMetaObject.className() + " named \""
        + name + "\" under " + root.metaObject()->className();
    QTest::qFail(message.constData(), where.file_name(), static_cast<int>(where.line()));
    throw std::logic_error(message.constData());
}

// Waits until the window's database writer has run every write handed to it (the contacts'
// and the search's writes are stored behind the GUI thread); false after 10 s.
inline bool writes_stored(const MainWindow &window)
{
    const bool stored = QTest::qWaitFor([&] { return window.writes_stored(); }, 10000);
    // What the writer reported on its way (failures) was posted before it turned idle.
    QCoreApplication::processEvents();
    return stored;
}

// The window's scan events, through which a test reports what a scan would have found.
inline ScanEvents &scan_events(MainWindow &window)
{
    return window.findChild<ScanSession *>(QStringLiteral("scan_session"))->events();
}

// The push button of `root` showing `text`, or null.
inline QPushButton *button(QObject &root, const QString &text)
{
    const QList<QPushButton *> buttons = root.findChildren<QPushButton *>();
    for (QPushButton *candidate : buttons) {
        if (candidate->text() == text)
            return candidate;
    }
    return nullptr;
}
