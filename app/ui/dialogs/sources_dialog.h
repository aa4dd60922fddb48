#pragma once

#include "sources/api_source.h"
#include "sources/source_probe.h"

#include <QDialog>
#include <QMap>

#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class WindowContext;

// "⚙ Sources": which of the ten engines a search uses, each one's reading (by the scan's client
// or in the built-in browser) and last outcome; the API
// sources, each with its key (or, for SearXNG, the instance address), its switch and
// "Tester"; and the RFC 3161 timestamping service. The switches and addresses are kept in
// the data folder's settings when it closes; a key goes to the keyring (or, without one,
// stays in memory for this run) as soon as it is entered. Shown without a nested event loop
// (open()).
class SourcesDialog : public QDialog
{
    Q_OBJECT

public:
    static inline const QString NO_KEYRING = QStringLiteral(
        "⚠ Aucun trousseau système disponible : la clé sera gardée pour cette session seulement.");
    // What a stored key shows in its field.
    static inline const QString STORED_KEY = QStringLiteral("••••");
    // An engine's reading choices, in the order of its combo box.
    static inline const QString DIRECT_READING = QStringLiteral("lecture : directe");
    static inline const QString BROWSER_READING = QStringLiteral("lecture : navigateur");

    SourcesDialog(WindowContext &context, SourceProbe::Transport transport,
                  QWidget *parent = nullptr);

    // Puts the current choices, keys and engine outcomes into the dialog.
    void load();
    // Keeps what was entered (keys, addresses, switches) and closes; with a timestamping
    // address that is not https, it stays open and says so.
    void done(int result) override;

Q_SIGNALS:
    // "🧽 Effacer les cookies du navigateur" was clicked.
    void browser_cookies_clear_requested();

private:
    struct SourceRow
    {
        QCheckBox *on = nullptr;
        QLineEdit *field = nullptr; // the key, or the SearXNG address
        QPushButton *remove = nullptr; // keyed sources only
        QPushButton *test = nullptr;
        QLabel *result = nullptr;
    };

    WindowContext &m_context;
    SourceProbe m_probe;
    QMap<QString, QCheckBox *> m_engines;
    QMap<QString, QComboBox *> m_engine_readings;
    QMap<QString, QLabel *> m_engine_states;
    QMap<ApiSource::Id, SourceRow> m_sources;
    QLineEdit *m_timestamp = nullptr;
    QLabel *m_notice = nullptr;

    void add_engines(QGridLayout &grid);
    void add_source(QGridLayout &grid, int row, ApiSource::Id id);
    void commit_field(ApiSource::Id id);
    void remove_key(ApiSource::Id id);
    void test_source(ApiSource::Id id);
    void show_key_state(ApiSource::Id id);
    void show_notice(const QString &text);
    // The timestamping address entered, or nothing when it is neither empty nor https.
    std::optional<QString> timestamp_entered() const;
};
