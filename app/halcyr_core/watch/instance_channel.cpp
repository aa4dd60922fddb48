#include "watch/instance_channel.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <stdexcept>

namespace {

// The line protocol: the asking process sends WATCH; the window answers TAKEN, a process
// already watching answers WATCHING. Anything else is ignored, and a peer that sends a
// longer line than any of these is dropped.
const QByteArray WATCH = QByteArrayLiteral("watch");
const QByteArray TAKEN = QByteArrayLiteral("ok");
const QByteArray WATCHING = QByteArrayLiteral("watching");
constexpr qint64 LONGEST_LINE = 16;

QString folder_key(const QString &data_folder)
{
    const QFileInfo info(data_folder);
    QString path = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    path = QDir::cleanPath(path);
#ifdef Q_OS_WIN
    path = path.toLower();
#endif
    return path;
}

// The answer line the `--watch` side reads, or an empty one on time-out or a closed socket.
QByteArray read_line(QLocalSocket &socket, int timeout_ms)
{
    QDeadlineTimer deadline(timeout_ms);
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > LONGEST_LINE || deadline.hasExpired()
            || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return {};
    }
    const QByteArray line = socket.readLine(LONGEST_LINE + 1);
    return line.endsWith('\n') ? line.trimmed() : QByteArray();
}

} // namespace

InstanceChannel::InstanceChannel(const QString &data_folder, QObject *parent)
    : QObject(parent), m_name(server_name_for(data_folder))
{
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::server_name_for(const QString &data_folder)
{
    const QByteArray hash
        = QCryptographicHash::hash(folder_key(data_folder).toUtf8(), QCryptographicHash::Sha256)
              .toHex()
              .left(24);
    const QString name = QStringLiteral("ombrelis-pro-%1").arg(QString::fromLatin1(hash));
#ifdef Q_OS_WIN
    return name;
#else
    // In the user's own runtime folder rather than the shared temporary one, so that no other
    // account can take the name or answer on it.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
#endif
}

void InstanceChannel::listen_as_window()
{
    listen(Role::Window);
}

void InstanceChannel::listen_as_watch()
{
    listen(Role::Watch);
}

bool InstanceChannel::someone_listens() const
{
    // A local connection is made or refused at once, so this asks without waiting.
    QLocalSocket probe;
    probe.connectToServer(m_name);
    const bool answers = probe.state() != QLocalSocket::UnconnectedState;
    probe.abort();
    return answers;
}

void InstanceChannel::listen(Role role)
{
    if (m_server != nullptr)
        throw std::logic_error("InstanceChannel écoute déjà");
    if (someone_listens())
        throw std::runtime_error("un autre processus utilise ce dossier de données");
    auto *server = new QLocalServer(this);
    if (!server->listen(m_name)) {
        // Nobody answered: the name is left over by a process that ended without closing it.
        QLocalServer::removeServer(m_name);
        if (!server->listen(m_name)) {
            const QString why = server->errorString();
            delete server;
            throw std::runtime_error(
                QStringLiteral("impossible d'écouter sur %1 : %2").arg(m_name, why).toStdString());
        }
    }
    m_role = role;
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::on_new_connection);
}

void InstanceChannel::on_new_connection()
{
    while (QLocalSocket *peer = m_server->nextPendingConnection()) {
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { on_peer_readable(peer); });
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        on_peer_readable(peer);
    }
}

void InstanceChannel::on_peer_readable(QLocalSocket *peer)
{
    while (peer->canReadLine()) {
        const QByteArray line = peer->readLine(LONGEST_LINE + 1);
        if (!line.endsWith('\n')) {
            peer->abort();
            return;
        }
        if (line.trimmed() != WATCH)
            continue;
        peer->write((m_role == Role::Window ? TAKEN : WATCHING) + '\n');
        peer->flush();
        if (m_role == Role::Window)
            Q_EMIT watch_requested();
    }
    if (peer->bytesAvailable() > LONGEST_LINE)
        peer->abort();
}

bool InstanceChannel::watch_running()
{
    if (m_holder != nullptr)
        return true;
    auto *holder = new QLocalSocket(this);
    holder->connectToServer(m_name);
    if (holder->state() == QLocalSocket::UnconnectedState) {
        delete holder;
        return false;
    }
    m_holder = holder;
    // The holder never writes to this side: whatever comes is dropped.
    connect(m_holder, &QLocalSocket::readyRead, m_holder, [holder] { holder->readAll(); });
    connect(m_holder, &QLocalSocket::stateChanged, this,
            [this](QLocalSocket::LocalSocketState state) {
                if (state != QLocalSocket::UnconnectedState)
                    return;
                m_holder->deleteLater();
                m_holder = nullptr;
                Q_EMIT watch_ended();
            });
    return true;
}

bool InstanceChannel::ask_window_to_watch(int timeout_ms)
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeout_ms))
        return false;
    socket.write(WATCH + '\n');
    if (!socket.waitForBytesWritten(timeout_ms))
        return false;
    const QByteArray answer = read_line(socket, timeout_ms);
    return answer == TAKEN || answer == WATCHING;
}
