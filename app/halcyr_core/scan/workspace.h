#pragma once

#include "archive/timestamp_choice.h"
#include "archive/warc_writer.h"
#include "config.h"
#include "database/collected_contacts.h"
#include "database/database_manager.h"
#include "database/database_writer.h"
#include "intelligence/domain_memory.h"
#include "intelligence/entity_memory.h"
#include "intelligence/scan_news.h"
#include "privacy/identity_store.h"
#include "privacy/removal_tracker.h"
#include "scan/search_state.h"
#include "sources/api_sources.h"
#include "sources/source_choices.h"
#include "sources/source_keyring.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

// What one data folder holds for a search and its scan, with or without a window: the
// database and the engines that keep what the scans found, the writer that runs the durable
// writes of a search and a scan on its own thread, the identity, the requests, the clock,
// the last search's state, and where its lines and messages go (the window's console and
// status bar, or a command's output). The database-backed engines create their tables when
// constructed. Owner's thread only, apart from the operations handed to the writer.
class Workspace
{
public:
    // Where the lines go, and whether a scan is under way.
    struct Outlets
    {
        // A line for the scan console.
        std::function<void(const QString &)> log;
        // A message for the status bar.
        std::function<void(const QString &)> message;
        // A scan, its queued events or its end-of-scan steps are still running.
        std::function<bool()> scan_busy;
    };

    explicit Workspace(const QString &database_path);

    void set_outlets(Outlets outlets) { m_outlets = std::move(outlets); }

    DatabaseManager &db() { return m_db; }
    DomainMemory &memory() { return m_memory; }
    EntityMemory &entity_memory() { return m_entity_memory; }
    IdentityStore &identity() { return m_identity; }
    RemovalTracker &tracker() { return m_tracker; }
    ScanNews &scan_news() { return m_scan_news; }
    // Runs the writes of a search and of a scan's contacts in order, off the GUI thread.
    DatabaseWriter &writer() { return *m_writer; }
    const DatabaseWriter &writer() const { return *m_writer; }
    // Waits for the writer until `deadline`, then drops what has not started. A write still
    // running then is left to end on its own: its thread is not joined, and this context,
    // which its operations use, must then be left to the process exit
    // (writer_left_running()). Returns how many writes were dropped or may not be committed.
    quint64 close_writer(QDeadlineTimer deadline);
    bool writer_left_running() const { return m_writer_left_running; }
    // The web archive of the evidence pages, written from the writer's and the re-reads'
    // threads.
    const std::shared_ptr<WarcWriter> &archive() const { return m_archive; }
    // The timestamp service chosen for the archived records (none by default: nothing is
    // sent), read by the threads that archive.
    const std::shared_ptr<TimestampChoice> &timestamps() const { return m_timestamps; }
    // Safe from any thread: has `record`, just archived and noted for `url`, dated by the
    // chosen service (none: nothing happens) on a thread of its own; the outcome is then
    // noted in the evidence of `url` by the writer.
    void stamp_later(const QString &url, const ArchivedRecord &record);
    // On the writer's thread: appends the page's exchange to the archive, notes the record
    // in the evidence of `url`, and has it dated. Throws ArchiveError, SqliteError.
    void archive_page(const QString &url, const WireExchange &exchange);

    QDate today() const { return m_today(); }
    void set_today(std::function<QDate()> today) { m_today = std::move(today); }

    SearchState &search() { return m_search; }
    const SearchState &search() const { return m_search; }

    // Which engines and API sources a search uses, as kept in SOURCES_PATH.
    SourceChoices &source_choices() { return m_source_choices; }
    // Writes the choices to SOURCES_PATH; throws std::runtime_error when it cannot.
    void save_source_choices() const;
    // The API keys of this run, by source: never written to any file. Those the keyring
    // holds arrive shortly after start; an empty key is one removed during this run.
    QMap<ApiSource::Id, QString> &source_keys() { return m_source_keys; }
    // Where the keys are kept between runs.
    SourceKeyring &keyring() { return m_keyring; }
    // The RFC 3161 timestamping service the user named (an https:// address), empty for
    // none.
    const QString &timestamp_service() const { return m_source_choices.timestamp_service; }
    // Where the keyed APIs answer; only tests point them elsewhere (a loopback server).
    ApiSources::Bases &source_bases() { return m_source_bases; }
    // The API sources the choices and keys give now.
    std::shared_ptr<const ApiSources> api_sources() const;
    // The URLs of the current results, in their order.
    QStringList urls() const;

    // The collected contacts: the stored ones and those of this run (the e-mails cut to
    // the first of a group message). Read from the database on every call, except while a
    // scan is busy: the lists read when it started are then kept up to date with what it
    // finds.
    const CollectedContacts &collected() const;
    // Forgets the lists read, so that the next call reads them again.
    void reset_collected() { m_collected.reset(); }
    void remember_collected(QStringList CollectedContacts::*list, const QString &value);

    // Each does nothing until the outlets are set.
    void log(const QString &message) const
    {
        if (m_outlets.log)
            m_outlets.log(message);
    }
    void show_message(const QString &message) const
    {
        if (m_outlets.message)
            m_outlets.message(message);
    }
    bool scan_busy() const { return m_outlets.scan_busy && m_outlets.scan_busy(); }
    // Logs `message` on the console and shows it in the status bar.
    void show_status(const QString &message) const;
    // Runs `step`; a failure is reported ("⚠ {what} : {error}") on the console and in the
    // status bar instead of reaching Qt's event loop. Returns whether the step succeeded.
    bool guarded(const QString &what, const std::function<void()> &step) const;

private:
    DatabaseManager m_db;
    DomainMemory m_memory;
    EntityMemory m_entity_memory;
    RemovalTracker m_tracker;
    ScanNews m_scan_news;
    IdentityStore m_identity;
    // Before the writer, whose operations hand them records: the dates asked of the timestamp
    // service, and what their outcomes are posted to (gone, they are dropped).
    const std::shared_ptr<TimestampChoice> m_timestamps = std::make_shared<TimestampChoice>();
    QObject m_stamp_outcomes;
    QThreadPool m_stamps;
    // After the engines its operations call: destroyed first, it runs what is queued.
    std::unique_ptr<DatabaseWriter> m_writer = std::make_unique<DatabaseWriter>();
    bool m_writer_left_running = false;
    const std::shared_ptr<WarcWriter> m_archive
        = std::make_shared<WarcWriter>(EVIDENCE_ARCHIVE_DIR);
    std::function<QDate()> m_today = &QDate::currentDate;
    SearchState m_search;
    SourceChoices m_source_choices;
    QMap<ApiSource::Id, QString> m_source_keys;
    SourceKeyring m_keyring;
    ApiSources::Bases m_source_bases;
    mutable std::optional<CollectedContacts> m_collected;
    Outlets m_outlets;
};
