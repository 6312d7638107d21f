/*
 * Runs a scripted HTTP payment platform for the desks' load run and reads its booking log back.
 * run_peer waits on a listening socket and a control pipe, and hands each accepted connection to a
 * detached thread that calls Platform::serve. serve reads one form-encoded request and routes it
 * by path to pay, query, reverse, refund or query_refund. Under one mutex, each payment, reversal
 * or refund is written as one line to an append-only log and kept in memory, and a fault drawn per
 * request can withhold or delay the answer. read_peer_log parses that log into a PeerRecord, which
 * the Platform constructor also replays when a platform is restarted on the same log.
 */
#include "desk_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

namespace desks {
namespace {

struct Request {
    std::string method, path;
    std::map<std::string, std::string> form;
};

// Returns -1 for a non-hex character so that form_decoded can leave a malformed escape as it
// stands.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes form text: "a+b%41" becomes "a bA", while a '%' without two hex digits after it, as in a
// trailing "%4", is copied literally.
std::string form_decoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
                   hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// One request of a connection (the desks send one per connection); false
// when the connection ends before a whole request arrived.
bool read_request(int fd, Request& request) {
    // Bytes read past the blank line are body bytes already; they are kept and counted against
    // Content-Length below.
    std::string data;
    char buffer[4096];
    std::size_t header_end = std::string::npos;
    while ((header_end = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string head = data.substr(0, header_end);
    std::size_t length = 0;
    std::istringstream lines(head);
    std::string line;
    std::getline(lines, line);
    std::istringstream first(line);
    std::string target;
    first >> request.method >> target;
    // The query string is dropped, so "/x/ping.do?t=1" is routed as "/x/ping.do".
    request.path = target.substr(0, target.find('?'));
    while (std::getline(lines, line)) {
        std::string lower;
        for (char c : line) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The header name is matched in any case, and its value is parsed from just past the 15
        // characters of "content-length:". With no such header the length stays 0 and only the
        // bytes already read form the body.
        if (lower.rfind("content-length:", 0) == 0) length = std::strtoul(line.c_str() + 15, nullptr, 10);
    }
    std::string body = data.substr(header_end + 4);
    while (body.size() < length) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        body.append(buffer, static_cast<std::size_t>(n));
    }
    std::size_t at = 0;
    // Splits the body into pairs: "a=1&b" gives a="1" and b="", and a name given twice keeps its
    // last value.
    while (at < body.size()) {
        std::size_t end = body.find('&', at);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(at, end - at);
        const std::size_t eq = pair.find('=');
        request.form[form_decoded(pair.substr(0, eq))] =
            eq == std::string::npos ? "" : form_decoded(pair.substr(eq + 1));
        at = end + 1;
    }
    return true;
}

// Every answer has status 200 and closes the connection. MSG_NOSIGNAL turns a desk that hung up
// into a send error instead of a SIGPIPE, and such an error ends the send quietly.
void answer(int fd, const std::string& body, const char* type = "text/xml; charset=utf-8") {
    const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: " + std::string(type) +
                                 "\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\nConnection: close\r\n\r\n" + body;
    std::size_t sent = 0;
    while (sent < response.size()) {
        const ssize_t n = ::send(fd, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

// Converts an amount to cents: "12.30" gives 1230, "-5" gives 500 because the sign is dropped, and
// unparsable text gives 0, which pay and refund both refuse.
long cents_of(const std::string& amount) {
    return std::lround(std::fabs(std::strtod(amount.c_str(), nullptr)) * 100);
}

// Formats cents as an amount: 1230 gives "12.30" and 5 gives "0.05".
std::string amount_of(long cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld.%02ld", cents / 100, cents % 100);
    return text;
}

std::string field(const Request& r, const char* name) {
    const auto it = r.form.find(name);
    return it == r.form.end() ? std::string() : it->second;
}

class Platform {
  public:
    // Failing to open the log ends the process with status 3. Replaying the log restores each
    // order's amount and reversal, and adds each refund to the refunded sum of its order.
    Platform(const std::string& log_path, const PeerFaults& faults)
        : faults_(faults), random_(faults.seed) {
        log_ = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (log_ < 0) std::_Exit(3);
        // A platform restarted on the same log keeps what it booked.
        const PeerRecord before = read_peer_log(log_path);
        for (const auto& [serial, p] : before.payments) {
            paid_[serial] = {p.cents, p.reversed, 0};
        }
        for (const auto& [serial, r] : before.refunds) {
            refunds_[serial] = r;
            paid_[r.order].refunded += r.cents;
        }
    }

    void serve(int fd) {
        Request request;
        if (read_request(fd, request)) handle(fd, request);
        ::close(fd);
    }

  private:
    enum class Fault { none, drop_before, drop_after, slow };

    struct Paid {
        long cents = 0;
        bool reversed = false;
        long refunded = 0;
    };

    // Runs with mutex_ held, because payments_ and random_ are shared. The counted faults match
    // the running number of payment requests since this process started, bad or repeated ones
    // included. Otherwise one uniform draw is compared against cumulative probabilities: with
    // drop_before 0.1, drop_after 0.05 and slow 0.05, a draw of 0.12 gives drop_after. Refunds
    // only get the probabilistic faults.
    Fault draw(bool payment) {
        if (payment) {
            ++payments_;
            if (payments_ == faults_.drop_before_nth) return Fault::drop_before;
            if (payments_ == faults_.drop_after_nth) return Fault::drop_after;
            if (payments_ == faults_.slow_nth) return Fault::slow;
        }
        const double r = std::uniform_real_distribution<double>(0, 1)(random_);
        if (r < faults_.drop_before) return Fault::drop_before;
        if (r < faults_.drop_before + faults_.drop_after) return Fault::drop_after;
        if (r < faults_.drop_before + faults_.drop_after + faults_.slow) return Fault::slow;
        return Fault::none;
    }

    // Callers hold mutex_. The whole line goes out in one write to an O_APPEND file, and a short
    // write ends the process with status 4.
    void record(const std::string& line) {
        const std::string text = line + "\n";
        if (::write(log_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            std::_Exit(4);
        }
    }

    // A payment's or refund's answer after the booking, as the fault drawn
    // for it says.
    void deliver(int fd, Fault fault, const std::string& body, const std::string& serial,
                 const std::string& barcode = "") {
        // The booking is already made and nothing is sent, so the desk sees the connection close
        // without an answer.
        if (fault == Fault::drop_after) {
            std::lock_guard lock(mutex_);
            record("FAULT drop-after " + serial);
            return;
        }
        // The fault is logged under the lock, but the sleep happens outside it, so other
        // connections are served while this answer is late.
        if (fault == Fault::slow) {
            {
                std::lock_guard lock(mutex_);
                record("FAULT slow " + serial + (barcode.empty() ? "" : " " + barcode));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(faults_.slow_ms));
        }
        answer(fd, body);
    }

    // The platform order id is "PT" followed by the serial, and refund strips that prefix back off
    // to find the order.
    static std::string paid_answer(const std::string& serial, long cents, const char* message) {
        return "<Resp><RespCode>10000</RespCode><TradeType>MICROPAY</TradeType><HisOrderId>" +
               serial + "</HisOrderId><TotalFee>" + amount_of(cents) + "</TotalFee><OrderId>PT" +
               serial + "</OrderId><TransactionId>QD" + serial +
               "</TransactionId><RespMessage>" + message + "</RespMessage></Resp>";
    }

    // Routing goes by path suffix, so any path prefix reaches the same service, and an unknown
    // path gets RespCode -3.
    void handle(int fd, const Request& r) {
        const std::string& p = r.path;
        if (p.ends_with("/ping.do")) return answer(fd, "SUCCESS", "text/plain");
        if (p.ends_with("/payFaceToFace.do")) return pay(fd, r);
        if (p.ends_with("/orderDetail.do")) return query(fd, r);
        if (p.ends_with("/reverseOrder.do")) return reverse(fd, r);
        if (p.ends_with("/refundHisOrder.do")) return refund(fd, r);
        if (p.ends_with("/queryRefundOrder.do")) return query_refund(fd, r);
        answer(fd, "<Resp><RespCode>-3</RespCode><RespMessage>unknown service</RespMessage></Resp>");
    }

    // The fault is drawn before the order is checked, so even a bad request takes a payment count.
    // A drop_before fault returns with nothing booked and no answer.
    void pay(int fd, const Request& r) {
        const std::string serial = field(r, "hisOrderId");
        const long cents = cents_of(field(r, "totalFee"));
        std::unique_lock lock(mutex_);
        const Fault fault = draw(true);
        if (fault == Fault::drop_before) return record("FAULT drop-before " + serial);
        auto it = paid_.find(serial);
        if (serial.empty() || cents <= 0) {
            lock.unlock();
            return answer(fd, "<Resp><RespCode>-1</RespCode><RespMessage>bad order</RespMessage></Resp>");
        }
        // The same order sent again is the same payment: the payer is charged once.
        if (it == paid_.end()) {
            record("PAY " + serial + " " + std::to_string(cents));
            it = paid_.emplace(serial, Paid{cents, false, 0}).first;
        }
        // The answer carries the amount first booked for the order, not the amount in a request
        // that repeats it.
        const long booked = it->second.cents;
        lock.unlock();
        deliver(fd, fault, paid_answer(serial, booked, "支付成功"), serial, field(r, "authCode"));
    }

    // An unknown or reversed order is reported as NOTPAY.
    void query(int fd, const Request& r) {
        const std::string serial = field(r, "hisOrderId");
        std::unique_lock lock(mutex_);
        const auto it = paid_.find(serial);
        const bool live = it != paid_.end() && !it->second.reversed;
        const long cents = live ? it->second.cents : 0;
        lock.unlock();
        if (live) {
            std::string body = paid_answer(serial, cents, "交易成功");
            // Inserts the trade state just before the closing "</Resp>", which is 7 characters
            // long.
            body.insert(body.size() - 7, "<TradeResult>1</TradeResult><TradeState>SUCCESS</TradeState>");
            return answer(fd, body);
        }
        answer(fd, "<Resp><RespCode>10000</RespCode><HisOrderId>" + serial +
                       "</HisOrderId><TradeResult>0</TradeResult><TradeState>NOTPAY</TradeState>"
                       "<RespMessage>订单未支付</RespMessage></Resp>");
    }

    // Reversing an unknown order or one already reversed still answers success, with no log line.
    // Only a paid order with nothing refunded is marked reversed.
    void reverse(int fd, const Request& r) {
        const std::string serial = field(r, "hisOrderId");
        std::unique_lock lock(mutex_);
        const auto it = paid_.find(serial);
        if (it != paid_.end() && !it->second.reversed) {
            if (it->second.refunded > 0) {
                lock.unlock();
                return answer(fd, "<Resp><RespCode>-1</RespCode><RespMessage>已退款订单不能撤销</RespMessage></Resp>");
            }
            record("REVERSE " + serial);
            it->second.reversed = true;
        }
        lock.unlock();
        answer(fd, "<Resp><RespCode>10000</RespCode><HisOrderId>" + serial +
                       "</HisOrderId><RespMessage>撤销成功</RespMessage></Resp>");
    }

    // The order is found from the "PT" platform id, and any other prefix gives an empty order. A
    // refund serial booked already is answered again with its booked amount before any check, so a
    // retried refund is booked only once.
    void refund(int fd, const Request& r) {
        const std::string refund_serial = field(r, "hisRefundId");
        const std::string platform_serial = field(r, "orderId");
        const std::string order =
            platform_serial.rfind("PT", 0) == 0 ? platform_serial.substr(2) : std::string();
        const long cents = cents_of(field(r, "refundFee"));
        std::unique_lock lock(mutex_);
        const Fault fault = draw(false);
        if (fault == Fault::drop_before) return record("FAULT drop-before " + refund_serial);
        if (const auto done = refunds_.find(refund_serial); done != refunds_.end()) {
            lock.unlock();
            return deliver(fd, fault, refunded_answer(refund_serial, done->second.cents),
                           refund_serial);
        }
        const auto it = paid_.find(order);
        std::string refusal;
        if (refund_serial.empty() || it == paid_.end() || it->second.reversed) {
            refusal = "原订单不存在";
        } else if (cents <= 0 || it->second.refunded + cents > it->second.cents) {
            refusal = "退款金额超过可退金额";
        }
        if (!refusal.empty()) {
            lock.unlock();
            return answer(fd, "<Resp><RespCode>0</RespCode><RespMessage>" + refusal +
                                  "</RespMessage></Resp>");
        }
        record("REFUND " + refund_serial + " " + order + " " + std::to_string(cents));
        it->second.refunded += cents;
        // The new refund is kept with one booking, matching what read_peer_log would count for its
        // single REFUND line.
        refunds_[refund_serial] = {order, cents, 1};
        lock.unlock();
        deliver(fd, fault, refunded_answer(refund_serial, cents), refund_serial);
    }

    static std::string refunded_answer(const std::string& refund_serial, long cents) {
        return "<Resp><RespCode>10000</RespCode><HisOrderId>" + refund_serial +
               "</HisOrderId><TotalFee>" + amount_of(cents) + "</TotalFee><OrderId>RF" +
               refund_serial + "</OrderId><TransactionId>RQ" + refund_serial +
               "</TransactionId><OrderState>1</OrderState><RespMessage>退款成功</RespMessage></Resp>";
    }

    // Only looks at the refunds booked in this platform, including those replayed from the log:
    // state 1 if found, 0 otherwise.
    void query_refund(int fd, const Request& r) {
        const std::string refund_serial = field(r, "hisRefundId");
        std::unique_lock lock(mutex_);
        const bool done = refunds_.count(refund_serial) != 0;
        lock.unlock();
        answer(fd, std::string("<Resp><RespCode>10000</RespCode><OrderState>") +
                       (done ? "1" : "0") + "</OrderState><RespMessage>" +
                       (done ? "退款成功" : "无此退款") + "</RespMessage></Resp>");
    }

    PeerFaults faults_;
    std::mt19937 random_;
    int log_ = -1;
    int payments_ = 0;
    // Guards random_, payments_, paid_, refunds_ and the writes to the log.
    std::mutex mutex_;
    std::map<std::string, Paid> paid_;
    std::map<std::string, PeerRecord::Refund> refunds_;
};

}  // namespace

// A failed poll is retried. A control pipe that reports end of file or an error ends the process
// with status 0, while a byte read from it is just consumed. Each accepted connection gets its own
// detached thread.
void run_peer(int listen_fd, int control_fd, const std::string& log_path,
              const PeerFaults& faults) {
    // Leaked on purpose: connection threads may still answer while the
    // process exits.
    auto* platform = new Platform(log_path, faults);
    pollfd fds[2] = {{listen_fd, POLLIN, 0}, {control_fd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents != 0) {
            char c;
            if (::read(control_fd, &c, 1) <= 0) std::_Exit(0);
        }
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept(listen_fd, nullptr, nullptr);
            if (fd >= 0) std::thread([platform, fd] { platform->serve(fd); }).detach();
        }
    }
}

// A missing log gives an empty record. Repeated PAY or REFUND lines for one serial add to its
// bookings count, and the amount read from the last such line is the one kept.
PeerRecord read_peer_log(const std::string& log_path) {
    PeerRecord record;
    std::ifstream in(log_path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, serial;
        words >> kind >> serial;
        if (kind == "PAY") {
            auto& p = record.payments[serial];
            words >> p.cents;
            ++p.bookings;
        } else if (kind == "REVERSE") {
            record.payments[serial].reversed = true;
        } else if (kind == "FAULT") {
            ++record.faults[serial];
        } else if (kind == "REFUND") {
            auto& r = record.refunds[serial];
            words >> r.order >> r.cents;
            ++r.bookings;
        }
    }
    return record;
}

}  // namespace desks
