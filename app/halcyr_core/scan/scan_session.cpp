#include "scan/scan_session.h"

#include "contacts/contact_finder.h"
#include "scan/email_scan_worker.h"

#include <QCoreApplication>

ScanSession::ScanSession(QObject *parent) : QObject(parent), m_scheduler(this), m_events(this)
{
    connect(&m_scheduler, &SliceScheduler::chain_ended, this, &ScanSession::report_idle);
}

ScanSession::~ScanSession()
{
    stop_and_wait(QDeadlineTimer(CLOSE_WAIT_MS));
}

bool ScanSession::start(const QStringList &urls, std::shared_ptr<const ContactFinder> finder,
                        std::shared_ptr<const TermForms> term,
                        std::shared_ptr<const ApiSources> sources,
                        QSet<QString> pages_with_evidence)
{
    if (busy())
        return false;
    launch(urls, std::move(finder), std::move(term), std::move(sources),
           std::move(pages_with_evidence));
    return true;
}

bool ScanSession::start_follow_up(const QStringList &urls,
                                  std::shared_ptr<const ContactFinder> finder,
                                  std::shared_ptr<const TermForms> term)
{
    if (m_thread)
        return false;
    launch(urls, std::move(finder), std::move(term), {}, {});
    return true;
}

void ScanSession::launch(const QStringList &urls, std::shared_ptr<const ContactFinder> finder,
                         std::shared_ptr<const TermForms> term,
                         std::shared_ptr<const ApiSources> sources,
                         QSet<QString> pages_with_evidence)
{
    auto *thread = new QThread;
    m_thread = thread;
    m_worker = std::make_unique<EmailScanWorker>(urls, std::move(finder));
    if (term) {
        m_worker->set_term(std::move(term));
        m_worker->set_pages_with_evidence(std::move(pages_with_evidence));
    }
    if (sources)
        m_worker->set_sources(std::move(sources));
    m_worker->moveToThread(thread);
    connect(thread, &QThread::started, m_worker.get(), &EmailScanWorker::run);
    // Every event of the worker becomes one task of the scheduler's queue, which keeps
    // their order among themselves and with everything else it runs.
    m_worker->events().repeat_on(m_events, *this, [this](SliceScheduler::Task task) {
        m_scheduler.enqueue(std::move(task));
    });
    connect(&m_worker->events(), &ScanEvents::finished, thread, &QThread::quit,
            Qt::QueuedConnection);
    connect(
        thread, &QThread::finished, this,
        [this] { m_scheduler.enqueue([this] { thread_finished(); }); }, Qt::QueuedConnection);
    thread->start();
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
    // The worker's last events are still posted to this object.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    m_scheduler.drain(deadline);
}

void ScanSession::thread_finished()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread.data();
        m_worker.reset();
    }
    m_thread = nullptr;
    report_idle();
    Q_EMIT thread_ended();
}

void ScanSession::report_idle()
{
    // The chain and the thread end in either order: the later of the two is the end.
    if (!busy())
        Q_EMIT idle();
}
