// The JKZLDMF payment platform of the desks' load run, in a process of its
// own on loopback: it pays, reverses and refunds the orders the desks send
// it, answers their order queries from what it booked, and keeps its own
// record of every booking in a log file, one line each, written before it
// answers (so that a desk that never hears the answer cannot hide a booking):
//
//   PAY <order serial> <cents>
//   REVERSE <order serial>
//   REFUND <refund serial> <order serial refunded> <cents>
//   FAULT <drop-before|drop-after|slow> <serial> [<barcode>]   a fault it made
//
// The line of a late answer is written before the wait, with the payment's
// barcode, so that the run can kill the desk while it waits.
//
// On command (its settings) it drops connections before or after booking a
// payment or refund, and answers some of them slowly.
#pragma once

#include <map>
#include <string>

namespace desks {

struct PeerFaults {
    double drop_before = 0;  // share of payments/refunds dropped unbooked
    double drop_after = 0;   // share booked, then dropped without an answer
    double slow = 0;         // share booked, then answered after slow_ms
    int slow_ms = 0;
    unsigned seed = 1;
    // The n-th payment the platform receives (counted from 1; 0: none)
    // meets that fault whatever the shares draw: a short run then meets
    // each fault it asks for.
    int drop_before_nth = 0, drop_after_nth = 0, slow_nth = 0;
};

// Serves on the listening socket until control_fd reaches end of file (the
// run closes it) and then exits the process; never returns.
[[noreturn]] void run_peer(int listen_fd, int control_fd, const std::string& log_path,
                           const PeerFaults& faults);

// The peer's record read back from its log.
struct PeerRecord {
    struct Payment {
        long cents = 0;
        int bookings = 0;  // PAY lines for the serial (more than one is a double booking)
        bool reversed = false;
    };
    struct Refund {
        std::string order;
        long cents = 0;
        int bookings = 0;
    };
    std::map<std::string, Payment> payments;  // by order serial
    std::map<std::string, Refund> refunds;    // by refund serial
    std::map<std::string, int> faults;        // by kind
};
PeerRecord read_peer_log(const std::string& log_path);

}  // namespace desks
