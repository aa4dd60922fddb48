#pragma once

#include <QString>

#include <utility>

// How a scan ended: every URL handled, stopped on request, or cut short by a failure that
// was not one URL's own (a URL whose crawl fails is only that URL's error line).
class ScanOutcome
{
public:
    enum class Kind { Completed, Stopped, Failed };

    ScanOutcome() = default;
    static ScanOutcome completed() { return ScanOutcome(Kind::Completed, {}); }
    static ScanOutcome stopped() { return ScanOutcome(Kind::Stopped, {}); }
    static ScanOutcome failed(const QString &message) { return ScanOutcome(Kind::Failed, message); }

    Kind kind() const { return m_kind; }
    // What failed, in French; empty unless the scan failed.
    const QString &message() const { return m_message; }

    bool operator==(const ScanOutcome &) const = default;

private:
    ScanOutcome(Kind kind, QString message) : m_kind(kind), m_message(std::move(message)) { }

    Kind m_kind = Kind::Completed;
    QString m_message;
};
