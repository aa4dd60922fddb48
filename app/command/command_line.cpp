#include "command/command_line.h"

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine line;
    const auto fail = [&line](const QString &error) {
        line.mode = Mode::Help;
        line.error = error;
        return line;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            line.mode = Mode::Help;
            return line;
        }
        if (argument == QLatin1String("--scan")) {
            if (line.mode != Mode::Window)
                return fail(QStringLiteral("--scan et --watch ne vont pas ensemble."));
            if (i + 1 >= arguments.size() || arguments.at(i + 1).trimmed().isEmpty())
                return fail(QStringLiteral("--scan attend l'identifiant à rechercher."));
            line.mode = Mode::Scan;
            line.term = arguments.at(++i).trimmed();
        } else if (argument == QLatin1String("--watch")) {
            if (line.mode != Mode::Window)
                return fail(QStringLiteral("--scan et --watch ne vont pas ensemble."));
            line.mode = Mode::Watch;
        } else if (argument == QLatin1String("--evidence")) {
            line.evidence = true;
        } else if (argument == QLatin1String("--if-due")) {
            line.if_due = true;
        } else {
            return fail(QStringLiteral("option inconnue : %1").arg(argument));
        }
    }
    if (line.if_due && line.mode != Mode::Watch)
        return fail(QStringLiteral("--if-due ne s'emploie qu'avec --watch."));
    if (line.evidence && line.mode != Mode::Window)
        return fail(QStringLiteral("--evidence ouvre la fenêtre : sans --scan ni --watch."));
    return line;
}

CommandLine CommandLine::parse(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return parse(arguments);
}

QString CommandLine::help()
{
    return QStringLiteral(
        "Utilisation : ombrelis-pro [option]\n"
        "Sans option, la fenêtre s'ouvre.\n"
        "\n"
        "  --scan \"IDENTIFIANT\"  Recherche l'identifiant et scanne les pages trouvées, sans\n"
        "                        fenêtre : les lignes de la console s'affichent ici. Sortie 0,\n"
        "                        ou 1 avec « ⚠ message » quand le scan a échoué.\n"
        "  --watch               Surveille une fois les identifiants choisis dans « 🔔\n"
        "                        Surveillance », sans fenêtre ; une fenêtre ouverte la fait\n"
        "                        elle-même.\n"
        "  --watch --if-due      Seulement si la dernière surveillance date de plus que la\n"
        "                        fréquence choisie.\n"
        "  --evidence            Ouvre la fenêtre sur « 🎯 Preuves ».\n"
        "  --help                Affiche cette aide.\n");
}
