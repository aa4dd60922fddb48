#pragma once

#include <QString>

#include <utility>

// How a scan ended: every URL handled, stopped on request (with how many of its sources
// were analysed by then), or cut short by a failure that was not one URL's own (a URL whose
// crawl fails is only that URL's error line).
class ScanOutcome
{
public:
    enum class Kind { Completed, Stopped, Failed };

    ScanOutcome() = default;
    static ScanOutcome completed() { return ScanOutcome(Kind::Completed, {}); }
    static ScanOutcome stopped(int sources_done, int sources_total)
    {
        ScanOutcome outcome(Kind::Stopped, {});
        outcome.m_sources_done = sources_done;
        outcome.m_sources_total = sources_total;
        return outcome;
    }
    static ScanOutcome failed(const QString &message) { return ScanOutcome(Kind::Failed, message); }

    Kind kind() const { return m_kind; }
    // What failed, in French; empty unless the scan failed.
    const QString &message() const { return m_message; }
    // Sources analysed before the stop, of how many; 0 unless the scan was stopped.
    int sources_done() const { return m_sources_done; }
    int sources_total() const { return m_sources_total; }

    bool operator==(const ScanOutcome &) const = default;

private:
    ScanOutcome(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) { }

    Kind m_kind = Kind::Completed;
    QString m_message;
    int m_sources_done = 0;
    int m_sources_total = 0;
};
