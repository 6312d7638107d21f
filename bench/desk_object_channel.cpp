#include "desk_object_channel.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace desks {
namespace {

namespace fs = std::filesystem;

using Hook = void (*)(const char* entry, const char* request, void* user);
using SetHook = void (*)(const char* entry, Hook hook, void* user);
using Push = void (*)(const char* entry, const char* reply, int result);

struct Channel {
    int log = -1;
    std::string log_path;
    ObjectChannelFaults faults;
    Push push = nullptr;
};
Channel g_channel;

// The value of "key" in the library's one-line JSON request (ASCII: the
// library escapes everything else), or "".
std::string member(const std::string& request, const std::string& key) {
    const std::string head = "\"" + key + "\":\"";
    const auto at = request.find(head);
    if (at == std::string::npos) return {};
    const auto from = at + head.size();
    const auto end = request.find('"', from);
    return end == std::string::npos ? std::string() : request.substr(from, end - from);
}

void record(const std::string& line) {
    const std::string text = line + "\n";
    // One write of the whole line: lines of desks writing at once never mix.
    if (::write(g_channel.log, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        std::_Exit(11);
    }
}

// What the channel booked so far: the rank of a payment among all payments,
// the payment of an order, the refunds of it.
struct Booked {
    int rank = 0;
    long paid = -1;
    long refunded = 0;
};
Booked booked(const std::string& order) {
    Booked b;
    std::ifstream in(g_channel.log_path);
    std::string line;
    int payments = 0;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string kind, serial, of;
        w >> kind >> serial;
        if (kind == "PAY") {
            ++payments;
            if (serial == order && b.paid < 0) {
                b.rank = payments;
                w >> b.paid;
            }
        } else if (kind == "REFUND") {
            long cents = 0;
            w >> of >> cents;
            if (of == order) b.refunded += cents;
        }
    }
    return b;
}

void answer(const std::string& reply) {
    g_channel.push("yjPay", reply.c_str(), 0);
}

void far_side(const char*, const char* text, void*) {
    const std::string request = text != nullptr ? text : "";
    if (!member(request, "service").empty()) {
        // The desks' payments are answered at once: no order is left
        // waiting for a query or a close.
        answer(R"({"errorcode":"3001","message":"no such order"})");
        return;
    }
    const std::string refund = member(request, "mchRefundNo");
    if (!refund.empty()) {
        const std::string platform_order = member(request, "payOrderId");
        const std::string order =
            platform_order.rfind("YJ", 0) == 0 ? platform_order.substr(2) : "";
        const std::string amount = member(request, "refundAmount");
        const long cents = std::atol(amount.c_str());
        const Booked b = booked(order);
        if (b.paid < 0 || b.refunded + cents > b.paid || cents <= 0) {
            answer(R"({"errorcode":"2001","message":"refund refused"})");
            return;
        }
        record("REFUND " + refund + " " + order + " " + std::to_string(cents));
        answer(R"({"errorcode":"0000","message":"","entity":{"status":2,"refundOrderId":"YR)" +
               refund + R"(","mchRefundNo":")" + refund + R"(","refundAmount":")" + amount +
               R"("}})");
        return;
    }
    const std::string order = member(request, "mchOrderNo");
    const std::string amount = member(request, "amount");
    record("PAY " + order + " " + std::to_string(std::atol(amount.c_str())));
    const int rank = booked(order).rank;
    if (g_channel.faults.drop_after_nth > 0 && rank == g_channel.faults.drop_after_nth) {
        record("FAULT drop-after " + order);
        answer("!throw");
        return;
    }
    if (g_channel.faults.slow_nth > 0 && rank == g_channel.faults.slow_nth) {
        record("FAULT slow " + order + " " + member(request, "authCode"));
        std::this_thread::sleep_for(std::chrono::milliseconds(g_channel.faults.slow_ms));
    }
    answer(R"({"errorcode":"0000","message":"","entity":{"status":2,"payOrderId":"YJ)" + order +
           R"(","channelOrder":"C)" + order + R"(","mchOrderNo":")" + order + R"(","amount":")" +
           amount + R"("}})");
}

}  // namespace

bool install_object_channel(const std::string& library, const std::string& host_dir,
                            const std::string& log_path, const ObjectChannelFaults& faults,
                            std::string& why) {
    const fs::path folder = fs::path(host_dir) / "yjclient";
    const fs::path target = folder / fs::path(library).filename();
    std::error_code error;
    fs::create_directories(folder, error);
    // A desk started again after a kill copies it afresh: the one killed
    // may have died in the middle of the copy.
    fs::copy_file(library, target, fs::copy_options::overwrite_existing, error);
    if (error) {
        why = "cannot place the channel's library: " + error.message();
        return false;
    }
    // Kept loaded for the desk's life: the payment library's own handle is
    // the same copy.
    void* handle = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        why = dlerror();
        return false;
    }
    const auto set_hook = reinterpret_cast<SetHook>(dlsym(handle, "fake_script_set_hook"));
    g_channel.push = reinterpret_cast<Push>(dlsym(handle, "fake_script_push"));
    g_channel.log = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    g_channel.log_path = log_path;
    g_channel.faults = faults;
    if (set_hook == nullptr || g_channel.push == nullptr || g_channel.log < 0) {
        why = "the channel's library has no script, or its log cannot be opened";
        return false;
    }
    set_hook("yjPay", far_side, nullptr);
    return true;
}

}  // namespace desks
