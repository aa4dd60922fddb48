#include "scan/scan_events.h"

namespace {

template<typename... Args>
void repeat(const ScanEvents &source, ScanEvents &target, QObject &context,
            const ScanEvents::Post &post, void (ScanEvents::*signal)(Args...))
{
    QObject::connect(
        &source, signal, &context,
        [&target, post, signal](Args... values) {
            post([&target, signal, values...] { Q_EMIT(target.*signal)(values...); });
        },
        Qt::QueuedConnection);
}

} // namespace

void ScanEvents::repeat_on(ScanEvents &target, QObject &context, Post post) const
{
    repeat(*this, target, context, post, &ScanEvents::progress);
    repeat(*this, target, context, post, &ScanEvents::eta);
    repeat(*this, target, context, post, &ScanEvents::percent);
    repeat(*this, target, context, post, &ScanEvents::domain_summary);
    repeat(*this, target, context, post, &ScanEvents::email_found);
    repeat(*this, target, context, post, &ScanEvents::phone_found);
    repeat(*this, target, context, post, &ScanEvents::address_found);
    repeat(*this, target, context, post, &ScanEvents::evidence_found);
    repeat(*this, target, context, post, &ScanEvents::page_found);
    repeat(*this, target, context, post, &ScanEvents::pages_without_term);
    repeat(*this, target, context, post, &ScanEvents::answer_kept);
    repeat(*this, target, context, post, &ScanEvents::engine_updated);
    repeat(*this, target, context, post, &ScanEvents::scan_tally);
    repeat(*this, target, context, post, &ScanEvents::finished);
}
