#include "ui/window_context.h"

#include "exposure/evidence_store.h"
#include "text/code_point_order.h"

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

WindowContext::WindowContext(AudioManager &audio, const QString &database_path)
    : m_audio(audio),
      m_db(database_path),
      m_memory(m_db),
      m_entity_memory(m_db),
      m_tracker(m_db),
      m_scan_news(m_db)
{
}

void WindowContext::stamp_later(const QString &url, const ArchivedRecord &record)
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
                m_writer.post(
                    QStringLiteral("Horodatage non noté (%1)").arg(url),
                    [db = &m_db, url, record] { EvidenceStore(*db).record_stamp(url, record); });
            },
            Qt::QueuedConnection);
    });
}

void WindowContext::archive_page(const QString &url, const WireExchange &exchange)
{
    const ArchivedRecord record = m_archive->append(url, exchange);
    EvidenceStore(m_db).record_archived(url, record);
    stamp_later(url, record);
}

QStringList WindowContext::urls() const
{
    QStringList list;
    list.reserve(m_search.current_results.size());
    for (const SearchResult &result : m_search.current_results)
        list.append(result.url);
    return list;
}

const CollectedContacts &WindowContext::collected() const
{
    if (!m_collected || !scan_busy()) {
        const SearchState::FoundContacts &found = m_search.found;
        m_collected
            = m_db.list_collected().merged_with(found.emails, found.phones, found.addresses);
    }
    return *m_collected;
}

void WindowContext::remember_collected(QStringList CollectedContacts::*list, const QString &value)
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

void WindowContext::show_status(const QString &message) const
{
    log(message);
    show_message(message);
}

bool WindowContext::guarded(const QString &what, const std::function<void()> &step) const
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
