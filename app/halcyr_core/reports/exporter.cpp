#include "reports/exporter.h"

#include "location/private_files.h"

#include <QDir>
#include <QSaveFile>

TextExporter::TextExporter(const QString &export_dir) : m_export_dir(export_dir)
{
    if (!private_files::make_folder(m_export_dir))
        throw ExportError(QStringLiteral("Impossible de créer le dossier d'export : %1")
                              .arg(QDir::toNativeSeparators(m_export_dir))
                              .toStdString());
}

QString TextExporter::footer() const
{
    return QStringLiteral("\n\n---\n") + BRAND_NAME + u'\n' + BRAND_SLOGAN + u'\n' + BRAND_SITE
        + u'\n';
}

QString TextExporter::export_named_text(const QString &prefix, const QString &text,
                                        const QDateTime &moment) const
{
    const QString path = file_path(prefix, moment, QStringLiteral(".txt"));
    QString content = text;
    if (!content.contains(BRAND_NAME))
        content += footer();
    if (LINE_TERMINATOR != QLatin1String("\n"))
        content.replace(u'\n', LINE_TERMINATOR);
    write_file(path, content.toUtf8());
    return path;
}

QString TextExporter::export_emails(const QStringList &emails, const QDateTime &moment) const
{
    return export_named_text(QStringLiteral("emails_collectes"), emails.join(u'\n'), moment);
}

QString TextExporter::export_tracking_html(const QList<RemovalRequestRow> &rows,
                                           const QDateTime &moment) const
{
    QString html = QStringLiteral(
        "<html><head><meta charset='utf-8'><title>Suivi Ombrelis Pro</title></head><body>"
        "<h1>Ombrelis Pro - Suivi demandes</h1><table border='1'><tr><th>ID</th><th>Statut</th>"
        "<th>URL</th><th>Email</th><th>Données</th><th>Notes</th></tr>");
    for (const RemovalRequestRow &row : rows) {
        html += QStringLiteral("<tr><td>") + QString::number(row.id) + QStringLiteral("</td><td>")
            + escape_html(row.status) + QStringLiteral("</td><td>") + escape_html(row.url)
            + QStringLiteral("</td><td>") + escape_html(row.contact_email)
            + QStringLiteral("</td><td>") + escape_html(row.personal_data)
            + QStringLiteral("</td><td>") + escape_html(row.notes) + QStringLiteral("</td></tr>");
    }
    html += QStringLiteral("</table><p>") + BRAND_NAME + QStringLiteral("<br>") + BRAND_SLOGAN
        + QStringLiteral("<br>") + BRAND_SITE + QStringLiteral("</p></body></html>");

    const QString path
        = file_path(QStringLiteral("suivi_demandes"), moment, QStringLiteral(".html"));
    write_file(path, html.toUtf8());
    return path;
}

QString TextExporter::escape_html(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            escaped += QLatin1String("&amp;");
            break;
        case '<':
            escaped += QLatin1String("&lt;");
            break;
        case '>':
            escaped += QLatin1String("&gt;");
            break;
        case '"':
            escaped += QLatin1String("&quot;");
            break;
        case '\'':
            escaped += QLatin1String("&#x27;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString TextExporter::file_path(const QString &prefix, const QDateTime &moment,
                                const QString &extension) const
{
    return QDir(m_export_dir)
        .filePath(prefix + u'_' + moment.toString(QStringLiteral("yyyyMMdd_HHmmss")) + extension);
}

void TextExporter::write_file(const QString &path, const QByteArray &content)
{
    // Written beside the target and renamed over it, so a failed export never leaves a
    // truncated file behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !private_files::make_private(file)
        || file.write(content) != content.size() || !file.commit())
        throw ExportError(QStringLiteral("Impossible d'écrire le fichier d'export %1 : %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString())
                              .toStdString());
}
