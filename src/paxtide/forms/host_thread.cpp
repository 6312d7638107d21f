/*
 * Lets code running on a payment worker thread borrow the host thread for user-interface and
 * database work. A worker records itself in a thread-local pointer. on_host_thread runs the
 * function inline when that pointer is null; otherwise it queues a Call on the worker's deque and
 * blocks until the host thread runs it from serve or join. run_calls releases the mutex while each
 * call runs and sets done under it afterwards. The body's exception is stored when it escapes and
 * rethrown by join. The beginEndFlag pair guards TJyxx.beginEndFlag with one function-local mutex.
 */
#include "paxtide/forms/host_thread.h"

#include "paxtide/context/transaction_context.h"
#include "paxtide/hospital/payment_log.h"
#include "ui/prompts.h"

namespace paxtide::channels {
namespace {

// The worker this thread is, if it is one.
thread_local WorkerThread* current_worker = nullptr;

// A function-local static is built on first use, so it never depends on the order in which globals
// are initialised.
std::mutex& flag_mutex() {
    static std::mutex m;
    return m;
}

}  // namespace

void on_host_thread(const std::function<void()>& fn) {
    // The host thread, and any thread not started by WorkerThread::start, has a null pointer here,
    // so fn runs directly.
    if (current_worker == nullptr) {
        fn();
        return;
    }
    current_worker->hand_over(fn);
}

ui::ModalResult host_message_box(std::string_view text, std::string_view caption) {
    ui::ModalResult answer = ui::mrNone;
    // Capturing answer by reference works because on_host_thread returns only after fn has run,
    // either inline or at the end of hand_over's wait.
    on_host_thread([&] { answer = ui::message_box(text, caption); });
    return answer;
}

void host_execute_sql(db::Query& query, std::string_view sql) {
    on_host_thread([&] { ExecuteSQL(query, sql); });
}

std::string beginEndFlag() {
    std::lock_guard lock(flag_mutex());
    return TJyxx.beginEndFlag;
}

void set_beginEndFlag(std::string_view value) {
    std::lock_guard lock(flag_mutex());
    TJyxx.beginEndFlag = std::string(value);
}

WorkerThread::WorkerThread(std::function<void()> body) : body_(std::move(body)) {}

WorkerThread::~WorkerThread() {
    try {
        if (started_) join();
    } catch (...) {
        // An exception of the body nobody asked for any more: the thread is
        // joined either way.
    }
}

void WorkerThread::start() {
    // A second start is a no-op, so the body runs at most once.
    if (started_) return;
    started_ = true;
    thread_ = std::thread([this] {
        // Set before the body so that every on_host_thread call the body makes is handed over.
        current_worker = this;
        std::exception_ptr error;
        try {
            body_();
        } catch (...) {
            error = std::current_exception();
        }
        current_worker = nullptr;
        // finished_ is written under the mutex and followed by notify_all, so a serve or join
        // waiting on the predicate wakes and sees it.
        std::lock_guard lock(mutex_);
        error_ = error;
        finished_ = true;
        changed_.notify_all();
    });
}

bool WorkerThread::finished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

void WorkerThread::hand_over(const std::function<void()>& fn) {
    // The Call lives on the worker's stack and the queue holds only its address; the pointer stays
    // valid because this function does not return before done is set.
    Call call{&fn, false, nullptr};
    std::unique_lock lock(mutex_);
    calls_.push_back(&call);
    changed_.notify_all();
    // The wait releases the mutex, so the host thread can pop and run the call; the predicate
    // filters out wake-ups meant for other waiters.
    changed_.wait(lock, [&] { return call.done; });
    if (call.error) std::rethrow_exception(call.error);
}

// Precondition: lock is held on entry and is held again on return.
void WorkerThread::run_calls(std::unique_lock<std::mutex>& lock) {
    while (!calls_.empty()) {
        Call* call = calls_.front();
        calls_.pop_front();
        // The worker waits for this call, so the host thread has the context
        // and the connection to itself while it runs.
        lock.unlock();
        try {
            (*call->fn)();
        } catch (...) {
            call->error = std::current_exception();
        }
        // The lock is taken again before done is set, because the worker reads done under the
        // mutex in its wait predicate.
        lock.lock();
        call->done = true;
        changed_.notify_all();
    }
}

bool WorkerThread::serve(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // No wait when work is already queued, the worker has finished, or wait is zero; serve(0ms)
    // only runs the calls queued so far.
    if (calls_.empty() && !finished_ && wait.count() > 0) {
        changed_.wait_for(lock, wait, [&] { return finished_ || !calls_.empty(); });
    }
    run_calls(lock);
    return finished_;
}

void WorkerThread::join() {
    if (!started_) return;
    {
        std::unique_lock lock(mutex_);
        // Loops because a worker may hand over several calls, one after another, before it
        // finishes.
        for (;;) {
            run_calls(lock);
            if (finished_) break;
            changed_.wait(lock, [&] { return finished_ || !calls_.empty(); });
        }
    }
    // Joined outside the lock because the thread's last step takes mutex_.
    if (thread_.joinable()) thread_.join();
    std::exception_ptr error;
    {
        std::lock_guard lock(mutex_);
        // The swap leaves error_ empty, so a later join does not rethrow the same exception.
        std::swap(error, error_);
    }
    if (error) std::rethrow_exception(error);
}

}  // namespace paxtide::channels
