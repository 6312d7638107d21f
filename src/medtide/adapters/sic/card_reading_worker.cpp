#include "medtide/adapters/sic/card_reading_worker.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

#include "medtide/adapters/sic/sic_client.h"
#include "platform/window_message.h"

namespace medtide::adapters::sic {
namespace {

// The one worker of the process and its record. The thread of a reading that
// has ended is joined when the next one starts, or when the library is
// unloaded: a reading still running then holds the unload until the vendor
// library has answered, rather than running on in code that is gone.
class Worker {
  public:
    ~Worker() {
        std::thread finished;
        {
            std::lock_guard lock(mutex_);
            finished = std::move(thread_);
        }
        if (finished.joinable()) finished.join();
    }

    bool start(CardReadingStart start, std::string& why) {
        std::lock_guard lock(mutex_);
        if (record_.running || !claim_for_reading()) {
            why = std::string(kReadingInProgress);
            return false;
        }
        // The thread of the last reading has posted its message and ends
        // by itself; nothing else waits for it.
        if (thread_.joinable()) thread_.join();
        record_.running = true;
        record_.status = -1;
        record_.reply.clear();
        record_.message.clear();
        ++record_.number;
        try {
            thread_ = std::thread([this, s = std::move(start)] { run(s); });
        } catch (const std::exception& e) {
            record_.running = false;
            release_after_reading();
            why = e.what();
            return false;
        }
        return true;
    }

    AsyncCardReading last() const {
        std::lock_guard lock(mutex_);
        return record_;
    }

    bool wait(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return ended_.wait_for(lock, limit, [this] { return !record_.running; });
    }

  private:
    void run(const CardReadingStart& start) {
        std::string reply;
        std::string message;
        int32_t status = -1;
        try {
            CardReadCall call;
            call.mode = "1";
            call.request = start.request;
            call.folder = start.folder;
            call.log = [&start](std::string_view line) { start.log.write(line); };
            call.by_worker = true;
            status = Exe_ykt_readcard_dev_info(call, reply, message);
        } catch (const std::exception& e) {
            // A library without the entry point.
            message = e.what();
            start.log.write("异步读卡异常:" + message);
        } catch (...) {
            message = "异步读卡异常";
        }
        {
            std::lock_guard lock(mutex_);
            record_.status = status;
            record_.reply = std::move(reply);
            record_.message = std::move(message);
        }
        // The library is free before the host hears of it, so that the call
        // the host makes on the message finds it free.
        release_after_reading();
        bool posted = false;
        try {
            posted = platform::post_window_message(start.window, kCardReadMessage, 1,
                                                   static_cast<std::intptr_t>(status));
        } catch (...) {
            // The host's receiver failed; the outcome stays in the record.
        }
        if (!posted) start.log.write("异步读卡完成消息未能送达调用窗口");
        {
            std::lock_guard lock(mutex_);
            record_.running = false;
        }
        ended_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable ended_;
    std::thread thread_;
    AsyncCardReading record_;
};

Worker& worker() {
    static Worker w;
    return w;
}

}  // namespace

bool TYHDDJSDK_Thead_dll::Start(CardReadingStart start, std::string& why) {
    return worker().start(std::move(start), why);
}

AsyncCardReading TYHDDJSDK_Thead_dll::last() {
    return worker().last();
}

bool TYHDDJSDK_Thead_dll::wait(std::chrono::milliseconds limit) {
    return worker().wait(limit);
}

}  // namespace medtide::adapters::sic
