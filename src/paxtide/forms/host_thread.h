// Handing work between the host's user-interface thread and the one worker
// the payment library runs (the AHLEAN payment, which runs while the host
// thread only shows a waiting form).
//
// The rule that keeps this race-free: while a worker runs, the host thread
// touches neither the transaction context nor the database connection; the
// worker never touches the user interface. Whatever the worker must show (a
// message box, the simulation form, a statement whose failure is reported in
// a message box) goes through on_host_thread, which hands the call to the
// host thread and waits for it, so the two threads take turns. The host
// thread runs handed-over calls from the waiting form's timer and while it
// joins the worker.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "db/query.h"
#include "ui/modal_result.h"

namespace paxtide::channels {

// Runs fn on the host thread: at once when called there, otherwise handed to
// the host thread while the calling worker waits. Exceptions come back to the
// caller.
void on_host_thread(const std::function<void()>& fn);

// ui::message_box and ExecuteSQL through on_host_thread.
ui::ModalResult host_message_box(std::string_view text, std::string_view caption = {});
void host_execute_sql(db::Query& query, std::string_view sql);

// TJyxx.beginEndFlag, read and written under one lock: the host thread polls
// it while the worker moves it "0" -> "1" -> "2". Every access while a worker
// may run goes through these two.
std::string beginEndFlag();
void set_beginEndFlag(std::string_view value);

// One worker thread with its hand-over queue.
class WorkerThread {
  public:
    explicit WorkerThread(std::function<void()> body);
    // Joins (serving handed-over calls) if the worker still runs; never throws.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void start();
    bool started() const { return started_; }
    bool finished() const;

    // Host thread: runs the calls handed over so far; when none is waiting,
    // waits up to `wait` for the worker to finish or hand one over (and runs
    // it). Returns whether the worker has finished.
    bool serve(std::chrono::milliseconds wait);
    // Host thread: serves handed-over calls until the worker has finished and
    // joins it. An exception that escaped the body is rethrown here, once.
    void join();

  private:
    struct Call {
        const std::function<void()>* fn;
        bool done = false;
        std::exception_ptr error;
    };
    friend void on_host_thread(const std::function<void()>& fn);
    void hand_over(const std::function<void()>& fn);
    void run_calls(std::unique_lock<std::mutex>& lock);

    std::function<void()> body_;
    std::thread thread_;
    bool started_ = false;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Call*> calls_;
    bool finished_ = false;
    std::exception_ptr error_;
};

}  // namespace paxtide::channels
