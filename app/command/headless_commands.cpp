#include "command/headless_commands.h"

#include "config.h"
#include "scan/scan_command.h"
#include "scan/workspace.h"
#include "web/curl_http_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>

namespace {

void print(FILE *stream, const QString &line)
{
    std::fputs(qUtf8Printable(line + QLatin1Char('\n')), stream);
    std::fflush(stream);
}

int fail(const QString &message)
{
    print(stderr, QStringLiteral("⚠ %1").arg(message));
    return 1;
}

} // namespace

int run_scan_command(const QString &term, std::shared_ptr<HttpClient> http)
{
    std::optional<QString> error;
    try {
        Workspace workspace(DB_PATH);
        ScanCommand command(workspace, http ? std::move(http) : std::make_shared<CurlHttpClient>());
        workspace.set_outlets({[](const QString &line) { print(stdout, line); },
                               [](const QString &) {},
                               [&command] { return command.run().session().busy(); }});
        QObject::connect(&command, &ScanCommand::finished, &command,
                         [&error](const QString &failure) {
                             error = failure;
                             QCoreApplication::exit(0);
                         });
        command.start(term);
        QCoreApplication::exec();
        const quint64 lost = workspace.close_writer(QDeadlineTimer(ScanSession::CLOSE_WAIT_MS));
        if (lost > 0 && error && error->isEmpty())
            error = QStringLiteral("%1 enregistrement(s) abandonné(s) : le disque ne répond pas")
                        .arg(lost);
    } catch (const std::exception &failure) {
        return fail(QString::fromUtf8(failure.what()));
    }
    if (!error)
        return fail(QStringLiteral("scan interrompu"));
    return error->isEmpty() ? 0 : fail(*error);
}
