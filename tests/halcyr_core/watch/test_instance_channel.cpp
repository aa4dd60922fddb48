// The hand-over between the window and a `--watch` process, both played in this process by
// two channels on the same data folder (the asking side, which blocks, on a thread of its
// own): a window that takes the watch, nobody to take it, a watch that holds the folder
// until it ends, folders that never meet, a name left over by a crash, and peers that send
// what the protocol does not know.

#include "watch/instance_channel.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <future>
#include <memory>
#include <stdexcept>

#ifndef Q_OS_WIN
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#endif

namespace {

constexpr int ASK_TIMEOUT_MS = 10000;

// What a `--watch` process started now would be told, asked from another thread since the
// asking side waits for an answer the channel under test gives on this one's event loop.
std::future<bool> ask_from_another_process(const QString &folder)
{
    return std::async(std::launch::async, [folder] {
        InstanceChannel asker(folder);
        return asker.ask_window_to_watch(ASK_TIMEOUT_MS);
    });
}

// The asking side's answer, once this thread's event loop has let the channel give it;
// false when it never came.
bool answer(std::future<bool> &asked)
{
    const bool came = QTest::qWaitFor(
        [&] { return asked.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        ASK_TIMEOUT_MS * 2);
    return came && asked.get();
}

} // namespace

class TestInstanceChannel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void the_window_takes_the_watch();
    void with_nobody_listening_the_watch_side_runs_it_at_once();
    void a_running_watch_holds_the_folder_until_it_ends();
    void a_second_holder_is_refused();
    void spellings_of_one_folder_share_a_name_and_folders_never_meet();
    void a_name_left_by_a_crash_is_taken_over();
    void unknown_words_are_ignored_and_long_lines_dropped();

private:
    // The sockets' own folder, as the session's runtime folder would be.
    QTemporaryDir m_runtime;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString folder() const { return m_folder->path(); }
};

void TestInstanceChannel::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TestInstanceChannel::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestInstanceChannel::the_window_takes_the_watch()
{
    InstanceChannel window(folder());
    window.listen_as_window();
    QSignalSpy requested(&window, &InstanceChannel::watch_requested);

    auto asked = ask_from_another_process(folder());
    QVERIFY(answer(asked));
    QCOMPARE(requested.count(), 1);

    // The window keeps listening for the next one.
    auto again = ask_from_another_process(folder());
    QVERIFY(answer(again));
    QCOMPARE(requested.count(), 2);
}

void TestInstanceChannel::with_nobody_listening_the_watch_side_runs_it_at_once()
{
    InstanceChannel watch(folder());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!watch.ask_window_to_watch(ASK_TIMEOUT_MS));
    // Refused at once, not after the time-out.
    QVERIFY2(clock.elapsed() < ASK_TIMEOUT_MS / 2, qPrintable(QString::number(clock.elapsed())));

    InstanceChannel window(folder());
    QVERIFY(!window.watch_running());
}

void TestInstanceChannel::a_running_watch_holds_the_folder_until_it_ends()
{
    auto watch = std::make_unique<InstanceChannel>(folder());
    watch->listen_as_watch();

    InstanceChannel window(folder());
    QSignalSpy ended(&window, &InstanceChannel::watch_ended);
    QVERIFY(window.watch_running());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, window.listen_as_window());

    // A second `--watch` started meanwhile has nothing to do either, and the watch goes on.
    QSignalSpy requested(watch.get(), &InstanceChannel::watch_requested);
    auto asked = ask_from_another_process(folder());
    QVERIFY(answer(asked));
    QCOMPARE(requested.count(), 0);
    QCOMPARE(ended.count(), 0);

    watch.reset();
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.count(), 1);
    QVERIFY(!window.watch_running());
    window.listen_as_window();
}

void TestInstanceChannel::a_second_holder_is_refused()
{
    InstanceChannel first(folder());
    first.listen_as_window();
    InstanceChannel second(folder());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, second.listen_as_watch());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, second.listen_as_window());
}

void TestInstanceChannel::spellings_of_one_folder_share_a_name_and_folders_never_meet()
{
    QVERIFY(QDir(folder()).mkdir("sub"));
    const QString name = InstanceChannel::server_name_for(folder());
#ifndef Q_OS_WIN
    // In the user's own runtime folder, where no other account can take it.
    QCOMPARE(QFileInfo(name).absolutePath(), QFileInfo(m_runtime.path()).absoluteFilePath());
#endif
    QCOMPARE(InstanceChannel::server_name_for(folder() + "/sub/.."), name);
    QCOMPARE(InstanceChannel::server_name_for(folder() + "/./"), name);
    QVERIFY(InstanceChannel::server_name_for(folder() + "/sub") != name);

    QTemporaryDir other_folder;
    QVERIFY(other_folder.isValid());
    QVERIFY(InstanceChannel::server_name_for(other_folder.path()) != name);

    InstanceChannel window(folder());
    window.listen_as_window();
    QSignalSpy requested(&window, &InstanceChannel::watch_requested);

    InstanceChannel other(other_folder.path());
    QVERIFY(!other.watch_running());
    QVERIFY(!other.ask_window_to_watch(ASK_TIMEOUT_MS));
    other.listen_as_watch();
    QCOMPARE(requested.count(), 0);
}

void TestInstanceChannel::a_name_left_by_a_crash_is_taken_over()
{
#ifdef Q_OS_WIN
    QSKIP("a named pipe ends with its process");
#else
    // What a process killed while listening leaves: the socket file, and nobody behind it.
    const QByteArray path = InstanceChannel::server_name_for(folder()).toLocal8Bit();
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    QVERIFY(size_t(path.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(path)));
    {
        QLocalServer plain;
        QVERIFY(!plain.listen(QString::fromLocal8Bit(path)));
    }

    InstanceChannel window(folder());
    QVERIFY(!window.watch_running());
    InstanceChannel watch(folder());
    QVERIFY(!watch.ask_window_to_watch(ASK_TIMEOUT_MS));

    window.listen_as_window();
    QSignalSpy requested(&window, &InstanceChannel::watch_requested);
    auto asked = ask_from_another_process(folder());
    QVERIFY(answer(asked));
    QCOMPARE(requested.count(), 1);
#endif
}

void TestInstanceChannel::unknown_words_are_ignored_and_long_lines_dropped()
{
    InstanceChannel window(folder());
    window.listen_as_window();
    QSignalSpy requested(&window, &InstanceChannel::watch_requested);

    QLocalSocket chatty;
    chatty.connectToServer(InstanceChannel::server_name_for(folder()));
    QVERIFY(chatty.waitForConnected(5000));
    chatty.write("scan\nWATCH\nwatch now\n");
    QLocalSocket flooding;
    flooding.connectToServer(InstanceChannel::server_name_for(folder()));
    QVERIFY(flooding.waitForConnected(5000));
    flooding.write(QByteArray(4096, 'x') + "watch\n");
    QSignalSpy dropped(&flooding, &QLocalSocket::disconnected);
    QVERIFY(dropped.wait(5000));

    QCOMPARE(requested.count(), 0);
    QCOMPARE(chatty.state(), QLocalSocket::ConnectedState);
    QCOMPARE(chatty.bytesAvailable(), 0);

    // The window still serves the next one.
    auto asked = ask_from_another_process(folder());
    QVERIFY(answer(asked));
    QCOMPARE(requested.count(), 1);
}

QTEST_GUILESS_MAIN(TestInstanceChannel)
#include "test_instance_channel.moc"
