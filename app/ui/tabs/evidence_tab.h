#pragma once

#include "database/removal_request_row.h"
#include "exposure/evidence_row.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;
class QTableWidget;
class WindowContext;

// The "🎯 Preuves" tab: the stored pages that show the current search term, last seen
// first, with the page opened in the desktop's browser, a removal request prepared from the
// chosen page, the pages read again, and the chosen pages' dossier (PDF) and archived records
// (WARC) written into the export folder. Page text is shown as plain text only.
class EvidenceTab : public QWidget
{
    Q_OBJECT

public:
    // Takes the URLs to read again.
    using VerifyHook = std::function<void(const QStringList &urls)>;

    explicit EvidenceTab(WindowContext &context, QWidget *parent = nullptr);

    // Reads the evidence of the current term again. Throws SqliteError.
    void refresh();
    // What "🔁 Vérifier maintenant" hands its URLs to; the button is enabled with a hook and
    // at least one row.
    void set_verify_hook(VerifyHook hook);

    const QList<EvidenceRow> &rows() const { return m_rows; }
    // The URLs of the selected rows, or of every row when none is selected, in table order.
    QStringList chosen_urls() const;

Q_SIGNALS:
    // "🧹 Préparer la demande RGPD" on the current row.
    void request_asked(const EvidenceRow &row);
    // A dossier was written at `path`, holding `requests`.
    void dossier_made(const QList<RemovalRequestRow> &requests, const QString &path);

protected:
    // The table's resizes fit its page column again.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The page column as wide as its URLs, up to a third of the table.
    void fit_page_column();
    void open_page();
    void verify_now();
    void write_dossier();
    void export_archive();
    // Keeps `written` as the current term's dossier (or archive export) and shows the export
    // box of it and of the other piece last written for the term, when it is still there.
    void show_pieces(const QString &written, bool dossier);
    void update_buttons();
    // The chosen row: the selected one.
    const EvidenceRow *current_row() const;

    WindowContext &m_context;
    QList<EvidenceRow> m_rows;
    VerifyHook m_verify;
    QTableWidget *m_table = nullptr;
    QPushButton *m_open = nullptr;
    QPushButton *m_prepare = nullptr;
    QPushButton *m_verify_button = nullptr;
    QPushButton *m_dossier = nullptr;
    QPushButton *m_export_archive = nullptr;
    // The dossier and the archive export last written, and for which term.
    QString m_pieces_term;
    QString m_dossier_path;
    QString m_archive_path;
};
