/*
 * Callers hand over due syncs through post, which queues them under mutex_; the worker takes one
 * at a time and calls it with no lock held, so a sync may post more or lock its own channel.
 * Destruction drops what is still queued, then waits for finished_ before joining.
 */
#include "platform/AudioSyncThread.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <chrono>

AudioSyncThread::AudioSyncThread() : thread_([this] { run(); }) {}

AudioSyncThread::~AudioSyncThread()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    const bool onMainThread =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    std::unique_lock lock(mutex_);
    while (!finished_) {
        if (onMainThread) {
            // Released while events run: a handler that calls post would otherwise deadlock on
            // mutex_.
            lock.unlock();
            QCoreApplication::processEvents();
            lock.lock();
        }
        // The 5 ms limit brings the main thread back to its events even when nobody notifies.
        wake_.wait_for(lock, std::chrono::milliseconds(5));
    }
    lock.unlock();
    thread_.join();
}

void AudioSyncThread::post(std::vector<DueSync> &&due)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        for (DueSync &sync : due)
            queue_.push_back(std::move(sync));
    }
    wake_.notify_all();
}

void AudioSyncThread::run()
{
    std::unique_lock lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            break;
        DueSync due = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        bool stillSet = false;
        // The weak pointer yields nothing once the stream is freed, so stillSet stays false.
        if (const std::shared_ptr<AudioChannel> channel = due.channel.lock()) {
            std::lock_guard channelLock(channel->mutex);
            stillSet = std::any_of(channel->syncs.begin(), channel->syncs.end(),
                                   [&](const AudioChannel::Sync &sync) { return sync.id == due.sync; });
        }
        if (stillSet)
            due.proc(due.sync, due.handle, 0);
        lock.lock();
    }
    finished_ = true;
    wake_.notify_all();
}
