// The scripted object channel of the desks' load run: YJPAY, whose vendor
// library (the fake YjPayClient of the tests, built under the vendor's file
// name) the payment library loads from the desk's host folder as it would a
// real one. The desk loads that same file, so it gets the same copy, and
// installs a hook that acts as the vendor's far side: each payment or refund
// is booked in the channel's own log before the answer is queued, one line
// written at once to a file all desks append to, in the platform's format
// (desk_peer.h):
//
//   PAY <merchant order serial> <cents>
//   REFUND <merchant refund serial> <order serial refunded> <cents>
//   FAULT slow <order serial> <barcode>     before a late answer
//   FAULT drop-after <order serial>         booked, then the library throws
//
// A refund of an order refunded already, or beyond its payment, is refused.
#pragma once

#include <string>

namespace desks {

struct ObjectChannelFaults {
    int slow_nth = 0;  // the n-th payment booked by the channel (all desks) answers late
    int slow_ms = 0;
    // the n-th payment booked by the channel fails in the vendor library
    // (it throws) after the booking: the desk never hears it was paid
    int drop_after_nth = 0;
};

// Copies `library` to <host_dir>/yjclient under the vendor's file name,
// loads it and installs the hook; false with why when it cannot.
bool install_object_channel(const std::string& library, const std::string& host_dir,
                            const std::string& log_path, const ObjectChannelFaults& faults,
                            std::string& why);

}  // namespace desks
