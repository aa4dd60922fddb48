#pragma once

#include "database/database_writer.h"
#include "support/file_permissions.h"

#include <QDeadlineTimer>

#include <memory>
#include <optional>

// FilePermissionsEnforced on the thread of `writer` (a thread's rights are its own): while
// this object lives, the writer's operations meet a write-protected file as one.
class WriterPermissionsEnforced
{
public:
    explicit WriterPermissionsEnforced(DatabaseWriter &writer) : m_writer(writer)
    {
        m_writer.post(QStringLiteral("Droits réduits"), [held = m_held] { held->emplace(); });
        m_writer.drain(QDeadlineTimer(QDeadlineTimer::Forever));
    }
    ~WriterPermissionsEnforced()
    {
        m_writer.post(QStringLiteral("Droits rendus"), [held = m_held] { held->reset(); });
        m_writer.drain(QDeadlineTimer(QDeadlineTimer::Forever));
    }
    WriterPermissionsEnforced(const WriterPermissionsEnforced &) = delete;
    WriterPermissionsEnforced &operator=(const WriterPermissionsEnforced &) = delete;

private:
    DatabaseWriter &m_writer;
    std::shared_ptr<std::optional<FilePermissionsEnforced>> m_held
        = std::make_shared<std::optional<FilePermissionsEnforced>>();
};
