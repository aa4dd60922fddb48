#include "fraud/pasted_fraud_lines.h"

#include <QLocale>

#include <algorithm>
#include <stdexcept>

namespace {

// Any Unicode decimal digit, including those outside the Basic Multilingual Plane.
bool has_digit(const QString &text)
{
    const QList<uint> points = text.toUcs4();
    return std::any_of(points.cbegin(), points.cend(),
                       [](uint c) { return QChar::isDigit(char32_t(c)); });
}

QString host_of(const QString &line)
{
    QString host = line;
    host.remove(QStringLiteral("https://"));
    host.remove(QStringLiteral("http://"));
    const qsizetype slash = host.indexOf(u'/');
    if (slash >= 0)
        host.truncate(slash);
    return host;
}

} // namespace

void PastedFraudLines::check_character_count(qsizetype character_count)
{
    if (character_count > MAX_CHARACTERS)
        throw std::length_error(
            QStringLiteral("La liste collée est trop longue : %1 caractères au plus.")
                .arg(QLocale(QLocale::French).toString(MAX_CHARACTERS))
                .toStdString());
}

QStringList PastedFraudLines::lines(const QString &text)
{
    check_character_count(text.size());
    const QStringList lines = text.split(u'\n');
    const auto filled = std::count_if(lines.cbegin(), lines.cend(), [](const QString &line) {
        return !line.trimmed().isEmpty();
    });
    if (filled > MAX_LINES)
        throw std::length_error(
            QStringLiteral("La liste collée compte trop de lignes : %1 lignes au plus.")
                .arg(QLocale(QLocale::French).toString(MAX_LINES))
                .toStdString());
    return lines;
}

PastedFraudLines::Routed PastedFraudLines::route(const QStringList &lines)
{
    Routed routed;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.contains(u'@'))
            routed.emails.append(line);
        else if (has_digit(line))
            routed.phones.append(line);
        else
            routed.domains.append(host_of(line));
    }
    return routed;
}
