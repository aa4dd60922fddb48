#include "ui/scan_session.h"

#include "contacts/contact_finder.h"
#include "scan/email_scan_worker.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <exception>

namespace {

constexpr int MAX_URLS = 80;
constexpr int POOL_THREADS = 3;

QString failure_text(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("erreur inconnue");
    }
}

} // namespace

ScanSession::ScanSession(QObject *parent) : QObject(parent) { }

ScanSession::~ScanSession()
{
    stop_and_wait(QDeadlineTimer(CLOSE_WAIT_MS));
}

bool ScanSession::start(const QStringList &urls, std::shared_ptr<const ContactFinder> finder)
{
    if (busy())
        return false;
    auto *thread = new QThread;
    m_thread = thread;
    m_worker = std::make_unique<EmailScanWorker>(urls, std::move(finder), MAX_URLS, POOL_THREADS);
    m_worker->moveToThread(thread);
    connect(thread, &QThread::started, m_worker.get(), &EmailScanWorker::run);
    connect_worker(m_worker.get());
    connect(m_worker.get(), &EmailScanWorker::finished, thread, &QThread::quit,
            Qt::QueuedConnection);
    connect(
        thread, &QThread::finished, this, [this] { enqueue([this] { thread_finished(); }); },
        Qt::QueuedConnection);
    thread->start();
    return true;
}

// The worker's `signal` becomes one queued event, which emits this object's `own` with the
// same values.
template<typename... Args>
void ScanSession::relay(EmailScanWorker *worker, void (EmailScanWorker::*signal)(Args...),
                        void (ScanSession::*own)(Args...))
{
    connect(
        worker, signal, this,
        [this, own](Args... values) { enqueue([=, this] { (this->*own)(values...); }); },
        Qt::QueuedConnection);
}

// Every signal of the worker becomes one queued event; the queue keeps their order.
void ScanSession::connect_worker(EmailScanWorker *worker)
{
    relay(worker, &EmailScanWorker::progress, &ScanSession::progress);
    relay(worker, &EmailScanWorker::eta, &ScanSession::eta);
    relay(worker, &EmailScanWorker::percent, &ScanSession::percent);
    relay(worker, &EmailScanWorker::domain_summary, &ScanSession::domain_summary);
    relay(worker, &EmailScanWorker::email_found, &ScanSession::email_found);
    relay(worker, &EmailScanWorker::phone_found, &ScanSession::phone_found);
    relay(worker, &EmailScanWorker::address_found, &ScanSession::address_found);
    relay(worker, &EmailScanWorker::engine_updated, &ScanSession::engine_updated);
    relay(worker, &EmailScanWorker::scan_tally, &ScanSession::scan_tally);
    relay(worker, &EmailScanWorker::finished, &ScanSession::finished);
}

void ScanSession::stop()
{
    if (m_worker)
        m_worker->stop();
}

void ScanSession::stop_and_wait(QDeadlineTimer deadline)
{
    if (m_thread) {
        m_worker->stop();
        m_thread->quit();
        if (m_thread->wait(deadline)) {
            delete m_thread.data();
            m_worker.reset();
        } else {
            // Destroying a running thread would abort the program.
            (void)m_worker.release();
        }
        m_thread = nullptr;
    }
    // The worker's last signals are still posted to this object.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    drain();
}

void ScanSession::run_end_chain(QList<std::function<Step()>> steps)
{
    const bool already_running = m_end_running;
    m_end_running = true;
    for (std::function<Step()> &step : steps)
        m_chain.push_back(std::move(step));
    if (already_running)
        return;
    m_queue.push_front({[this] { run_chain_step(); }, true});
    schedule();
}

void ScanSession::run_chain_step()
{
    Step next = Step::Failed;
    try {
        next = m_chain.front()();
    } catch (...) {
        Q_EMIT event_failed(failure_text(std::current_exception()));
    }
    if (next == Step::Done)
        m_chain.pop_front();
    if (next == Step::Failed)
        m_chain.clear();
    if (!m_chain.empty()) {
        m_queue.push_front({[this] { run_chain_step(); }, true});
        return;
    }
    m_end_running = false;
    Q_EMIT over();
}

void ScanSession::request_refresh(std::function<void()> task)
{
    m_refresh = std::move(task);
    schedule();
}

void ScanSession::enqueue(std::function<void()> event)
{
    m_queue.push_back({std::move(event), false});
    schedule();
}

void ScanSession::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(this, &ScanSession::run_slice, Qt::QueuedConnection);
}

void ScanSession::run_slice()
{
    m_scheduled = false;
    QElapsedTimer slice;
    slice.start();
    while (!m_queue.empty() && slice.elapsed() < SLICE_MS) {
        const Task task = std::move(m_queue.front());
        m_queue.pop_front();
        run_task(task.run);
        if (task.ends_turn)
            break;
    }
    if (m_refresh)
        run_task(std::exchange(m_refresh, {}));
    if (!m_queue.empty())
        schedule();
}

void ScanSession::run_task(const std::function<void()> &task)
{
    try {
        task();
    } catch (...) {
        Q_EMIT event_failed(failure_text(std::current_exception()));
    }
}

void ScanSession::drain()
{
    while (!m_queue.empty() || m_refresh) {
        while (!m_queue.empty()) {
            const Task task = std::move(m_queue.front());
            m_queue.pop_front();
            run_task(task.run);
        }
        if (m_refresh)
            run_task(std::exchange(m_refresh, {}));
    }
}

void ScanSession::thread_finished()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread.data();
        m_worker.reset();
    }
    m_thread = nullptr;
    Q_EMIT thread_ended();
}
