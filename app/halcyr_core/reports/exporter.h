#pragma once

#include "config.h"
#include "database/removal_request_row.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// The export folder cannot be created or an export file cannot be written.
class ExportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Writes export files (UTF-8, no byte-order mark) into one folder, named
// "{prefix}_YYYYMMDD_HHMMSS.txt" or "suivi_demandes_YYYYMMDD_HHMMSS.html" after the
// moment of the export; an export in the same second replaces the earlier file.
class TextExporter
{
public:
#ifdef Q_OS_WIN
    static inline const QString LINE_TERMINATOR = QStringLiteral("\r\n");
#else
    static inline const QString LINE_TERMINATOR = QStringLiteral("\n");
#endif

    // Creates the folder and its missing parents; throws ExportError when it cannot.
    explicit TextExporter(const QString &export_dir = EXPORT_DIR);

    const QString &export_dir() const
    {
        return m_export_dir;
    }
    QString footer() const;

    // Appends the footer unless the text already names the brand; every line break is
    // written as LINE_TERMINATOR. Returns the path of the written file.
    QString export_named_text(const QString &prefix, const QString &text,
                              const QDateTime &moment = QDateTime::currentDateTime()) const;
    // One address per line, in the order given, then the footer.
    QString export_emails(const QStringList &emails,
                          const QDateTime &moment = QDateTime::currentDateTime()) const;
    // A one-line HTML table of the requests: id, status, URL, e-mail, data and notes.
    QString export_tracking_html(const QList<RemovalRequestRow> &rows,
                                 const QDateTime &moment = QDateTime::currentDateTime()) const;

    // The text with & < > " ' replaced by their HTML references.
    static QString escape_html(const QString &text);

private:
    QString file_path(const QString &prefix, const QDateTime &moment,
                      const QString &extension) const;
    static void write_file(const QString &path, const QByteArray &content);

    QString m_export_dir;
};
