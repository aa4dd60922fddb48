#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// Keeps one process at a time writing a data folder: a local socket named after the folder
// (its absolute path, hashed) that the process in charge listens on.
//
// The window listens with listen_as_window(); a `--watch` process started meanwhile calls
// ask_window_to_watch(), the window emits watch_requested() and runs the watch itself, and
// the asking process ends. With no window, the `--watch` process runs the watch and listens
// with listen_as_watch() while it does; a window started then finds watch_running() true and
// is told by watch_ended() when that process lets the folder go.
//
// The window's side never blocks (it reacts to the socket's signals); the `--watch` side,
// which has no window, waits for its answer.
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    explicit InstanceChannel(const QString &data_folder, QObject *parent = nullptr);
    ~InstanceChannel() override;

    // The socket's name for `data_folder`: the same for every spelling of the same folder,
    // another for any other folder.
    static QString server_name_for(const QString &data_folder);
    QString server_name() const { return m_name; }

    // The window's side. Throws std::runtime_error when another process holds the folder.
    void listen_as_window();
    // Another process holds the folder now (a watch, or a window on the same folder);
    // watch_ended() follows once it lets it go.
    bool watch_running();

    // The `--watch` side. True when another process took the watch (a window, or a watch
    // already running): this one has nothing to do. False when nobody answered within
    // `timeout_ms`.
    bool ask_window_to_watch(int timeout_ms);
    // Holds the folder while this process watches. Throws std::runtime_error when another
    // process holds it.
    void listen_as_watch();

Q_SIGNALS:
    // A `--watch` process asked the window to run the watch.
    void watch_requested();
    // The process that held the folder when watch_running() said so has let it go.
    void watch_ended();

private:
    enum class Role { Window, Watch };

    void listen(Role role);
    void on_new_connection();
    void on_peer_readable(QLocalSocket *peer);
    bool someone_listens() const;

    QString m_name;
    Role m_role = Role::Window;
    QLocalServer *m_server = nullptr;
    // The connection to the process in charge, while watch_running() waits for its end.
    QLocalSocket *m_holder = nullptr;
};
