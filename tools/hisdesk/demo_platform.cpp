#include "demo_platform.h"

#include <httplib.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace hisdesk {
namespace {

constexpr const char* kBase = "/Hos-faceToface/pay/";
constexpr const char* kOrderId = "PT20261214000001";
constexpr const char* kTransactionId = "4200000001202612140001";
constexpr const char* kVmOrderId = "VM20261214000001";
constexpr const char* kVmChannelId = "4200000001202612140002";

std::string reply(const std::string& code, const std::string& message,
                  const std::string& more = "") {
    return std::string("<Resp><TotalFee>12.50</TotalFee><TransactionId>") + kTransactionId +
           "</TransactionId><RespCode>" + code + "</RespCode><RespMessage>" + message +
           "</RespMessage><OrderId>" + kOrderId + "</OrderId>" + more + "</Resp>";
}

}  // namespace

struct DemoPlatform::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    mutable std::mutex mutex;
    std::vector<Request> requests;
    int order_queries = 0;

    // The platform's answer to one request: HTTP status, body, and a short
    // note of it for the demo's output.
    void answer(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        const std::string path = req.path;
        std::string body, note;
        if (path == std::string(kBase) + "ping.do") {
            body = note = "SUCCESS";
        } else if (path == std::string(kBase) + "payFaceToFace.do") {
            body = reply("20000", "用户支付中");
            note = "RespCode 20000 用户支付中 (payer still paying)";
        } else if (path == std::string(kBase) + "orderDetail.do") {
            // The payer finishes between the first and the second query.
            if (++order_queries == 1) {
                body = reply("10000", "用户支付中",
                             "<TradeResult>-1</TradeResult><TradeState>USERPAYING</TradeState>");
                note = "TradeResult -1 USERPAYING (still waiting)";
            } else {
                // SUCCESS is the WeChat state; an Alipay order would say
                // TRADE_SUCCESS.
                body = reply("10000", "支付成功",
                             "<TradeResult>1</TradeResult><TradeState>SUCCESS</TradeState>");
                note = "TradeResult 1 SUCCESS (paid)";
            }
        } else if (path == "/qroUP/zhifu/pay") {
            // The VM platform: a GET whose query string carries the order,
            // paid at once.
            body = std::string("{\"result\":\"success\",\"faildes\":\"支付成功\",\"id\":\"") +
                   kVmOrderId + "\",\"channel_id\":\"" + kVmChannelId + "\"}";
            note = "result success 支付成功 (paid)";
        } else {
            res.status = 404;
            note = "404: not a path of this platform";
        }
        if (!body.empty()) res.set_content(body, "text/xml; charset=utf-8");
        const std::chrono::duration<double> since = std::chrono::steady_clock::now() - started;
        requests.push_back({req.method, path, since.count(), note});
    }
};

DemoPlatform::DemoPlatform() : impl_(std::make_unique<Impl>()) {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        impl_->answer(req, res);
    };
    impl_->server.Get(".*", handle);
    impl_->server.Post(".*", handle);
    impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) throw std::runtime_error("cannot listen on 127.0.0.1");
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // Bounded: a server that never starts must not hang the demo.
    for (int i = 0; i < 5000 && !impl_->server.is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!impl_->server.is_running()) {
        impl_->server.stop();
        impl_->thread.join();
        throw std::runtime_error("the loopback platform did not start");
    }
}

DemoPlatform::~DemoPlatform() {
    impl_->server.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

std::string DemoPlatform::url() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

std::vector<DemoPlatform::Request> DemoPlatform::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

}  // namespace hisdesk
