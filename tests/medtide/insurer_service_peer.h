// An insurer's HTTP service on loopback for the length of one test: every
// POST is recorded (path, content type, body) and answered by the test's
// handler, which may also make the service slow. Stopping cuts a slow answer
// short, so that a test never waits for it.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace medtide::testing {

class InsurerServicePeer {
  public:
    struct Request {
        std::string path, content_type, body;
    };
    struct Answer {
        std::string body;
        int status = 200;
        int delay_ms = 0;
        std::string type = "text/xml; charset=utf-8";
    };
    using Handler = std::function<Answer(const Request&)>;

    InsurerServicePeer() {
        server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
            Request seen{req.path, req.get_header_value("Content-Type"), req.body};
            Handler handler;
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(seen);
                handler = handler_;
            }
            const Answer answer = handler ? handler(seen) : Answer{"", 404};
            for (int waited = 0; waited < answer.delay_ms && !stopping_; waited += 10) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            res.status = answer.status;
            res.set_content(answer.body, answer.type);
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~InsurerServicePeer() {
        stopping_ = true;
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }
    InsurerServicePeer(const InsurerServicePeer&) = delete;
    InsurerServicePeer& operator=(const InsurerServicePeer&) = delete;

    void answer(Handler handler) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }
    // The same answer to every request.
    void answer(const std::string& body, int status = 200, int delay_ms = 0) {
        answer([=](const Request&) { return Answer{body, status, delay_ms}; });
    }
    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::string url(const std::string& path = "") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    Handler handler_;
    std::vector<Request> requests_;
};

}  // namespace medtide::testing
