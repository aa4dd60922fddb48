#include "scan/workspace.h"

#include "config.h"
#include "exposure/evidence_store.h"
#include "location/private_files.h"
#include "sources/source_settings.h"
#include "text/code_point_order.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace {

void insert_sorted(QStringList &list, const QString &value)
{
    const auto at = std::lower_bound(list.begin(), list.end(), value, code_point_less);
    if (at == list.end() || *at != value)
        list.insert(at, value);
}

} // namespace

Workspace::Workspace(const QString &database_path)
    : m_db(database_path),
      m_memory(m_db),
      m_entity_memory(m_db),
      m_tracker(m_db),
      m_scan_news(m_db),
      m_source_choices(SourceSettings(SOURCES_PATH).load()),
      m_keyring(KEYRING_SERVICE)
{
    // Every write that fails is said once, whoever posted it, and counted for the end of the
    // scan under way.
    QObject::connect(m_writer.get(), &DatabaseWriter::failed, m_writer.get(),
                     [this](const QString &what, const QString &error) {
                         if (m_search.failed_writes++ == 0)
                             m_search.first_write_error = error;
                         show_status(QStringLiteral("⚠ %1 : %2").arg(what, error));
                     });
    // What an earlier version or another tool left readable by others.
    private_files::narrow(QFileInfo(database_path).absolutePath());
    private_files::narrow(QFileInfo(WRITES_LOG_PATH).absolutePath());
    // A key set or removed before the keyring answers is the one this run keeps.
    for (const ApiSource::Id id : ApiSource::ids()) {
        if (id == ApiSource::Id::Searxng)
            continue;
        m_keyring.read(id, [this, id](const SourceKeyring::Outcome &outcome) {
            if (outcome.kind == SourceKeyring::Outcome::Kind::Done && !m_source_keys.contains(id))
                m_source_keys.insert(id, outcome.key);
        });
    }
}

quint64 Workspace::close_writer(QDeadlineTimer deadline)
{
    if (m_writer->drain(deadline))
        return 0;
    // The batch under way is lost too when its commit does not come before the exit.
    const quint64 dropped = m_writer->discard() + m_writer->pending();
    // Joining it would wait for the disk; what it writes is whole or not at all either way.
    m_writer_left_running = !m_writer->idle();
    return dropped;
}

void Workspace::save_source_choices() const
{
    SourceSettings(SOURCES_PATH).save(m_source_choices);
}

std::shared_ptr<const ApiSources> Workspace::api_sources() const
{
    return std::make_shared<const ApiSources>(
        ApiSources::from(m_source_choices, m_source_keys, m_source_bases));
}

void Workspace::stamp_later(const QString &url, const ArchivedRecord &record)
{
    std::shared_ptr<const TimestampService> service = m_timestamps->current();
    if (!service)
        return;
    m_stamps.start([this, service = std::move(service), url, archived = record] {
        ArchivedRecord record = archived;
        try {
            record.stamp = service->stamp(record);
        } catch (const std::exception &error) {
            record.stamp_refusal = QString::fromUtf8(error.what());
        }
        QMetaObject::invokeMethod(
            &m_stamp_outcomes,
            [this, url, record] {
                m_writer->post(
                    QStringLiteral("Horodatage non noté (%1)").arg(url),
                    [db = &m_db, url, record] { EvidenceStore(*db).record_stamp(url, record); });
            },
            Qt::QueuedConnection);
    });
}

void Workspace::archive_page(const QString &url, const WireExchange &exchange)
{
    const ArchivedRecord record = m_archive->append(url, exchange);
    EvidenceStore(m_db).record_archived(url, record);
    stamp_later(url, record);
}

QStringList Workspace::urls() const
{
    QStringList list;
    list.reserve(m_search.current_results.size());
    for (const SearchResult &result : m_search.current_results)
        list.append(result.url);
    return list;
}

const CollectedContacts &Workspace::collected() const
{
    if (!m_collected || !scan_busy()) {
        const SearchState::FoundContacts &found = m_search.found;
        m_collected
            = m_db.list_collected().merged_with(found.emails, found.phones, found.addresses);
    }
    return *m_collected;
}

void Workspace::remember_collected(QStringList CollectedContacts::*list, const QString &value)
{
    if (!m_collected)
        return;
    // The e-mails hold the first ones only: the first of them and the new value are the
    // first of all.
    QStringList &values = (*m_collected).*list;
    insert_sorted(values, value);
    if (list == &CollectedContacts::emails && values.size() > CollectedContacts::GROUP_EMAIL_LIMIT)
        values.resize(CollectedContacts::GROUP_EMAIL_LIMIT);
}

void Workspace::show_status(const QString &message) const
{
    log(message);
    show_message(message);
}

bool Workspace::guarded(const QString &what, const std::function<void()> &step) const
{
    QString error_text;
    try {
        step();
        return true;
    } catch (const std::exception &error) {
        error_text = QString::fromUtf8(error.what());
    } catch (...) {
        error_text = QStringLiteral("erreur inconnue");
    }
    show_status(QStringLiteral("⚠ %1 : %2").arg(what, error_text));
    return false;
}
