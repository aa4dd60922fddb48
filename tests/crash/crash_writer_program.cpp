// Fills a database writer's queue and writes it out until it is killed.
//
//     crash_writer_program FIRST COUNT
//
// Posts COUNT operations at once, each storing one collected e-mail numbered from FIRST on
// (the writer commits them together, as the window's writes are), and prints "queued" once
// they are all posted. Each operation's outcome prints "written <n>" once its transaction
// has committed, so that what the parent read was on the disk before the kill. Exits when
// everything is written.
#include "config.h"
#include "database/database_manager.h"
#include "database/database_writer.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FIRST COUNT\n", argv[0]);
        return EXIT_FAILURE;
    }
    const int first = QByteArray(argv[1]).toInt();
    const int count = QByteArray(argv[2]).toInt();

    const auto db = std::make_shared<DatabaseManager>(DB_PATH);
    DatabaseWriter writer;
    QObject::connect(&writer, &DatabaseWriter::failed, [](const QString &what, const QString &why) {
        std::fprintf(stderr, "%s : %s\n", qPrintable(what), qPrintable(why));
        std::_Exit(EXIT_FAILURE);
    });
    QObject::connect(&writer, &DatabaseWriter::drained, &app, [&] {
        if (writer.idle())
            QCoreApplication::quit();
    });
    for (int n = first; n < first + count; ++n) {
        writer.post(
            QStringLiteral("Enregistrement du contact"),
            [db, n] {
                db->add_collected_email(QStringLiteral("contact%1@site.fr").arg(n),
                                        QStringLiteral("http://site%1.fr/").arg(n),
                                        QStringLiteral("site%1.fr").arg(n));
            },
            [n](bool written) {
                if (written) {
                    std::printf("written %d\n", n);
                    std::fflush(stdout);
                }
            });
    }
    std::printf("queued\n");
    std::fflush(stdout);
    return QCoreApplication::exec() == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
