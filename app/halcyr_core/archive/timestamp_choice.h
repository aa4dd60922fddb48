#pragma once

#include "archive/timestamp_service.h"

#include <memory>
#include <mutex>

// The timestamp service the person chose, or none (then nothing is sent anywhere): set on
// one thread, read on those that archive. Safe from several threads.
class TimestampChoice
{
public:
    void set(std::shared_ptr<const TimestampService> service)
    {
        const std::lock_guard lock(m_mutex);
        m_service = std::move(service);
    }
    std::shared_ptr<const TimestampService> current() const
    {
        const std::lock_guard lock(m_mutex);
        return m_service;
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const TimestampService> m_service;
};
