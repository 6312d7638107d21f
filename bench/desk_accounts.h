// The accounting of a desks' load run, checked at its end: what each desk
// started (its journal), what the hospital's database holds, and what the
// platform booked (its own log) must tell one story, order by order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "desk_peer.h"
#include "hisdb.h"

namespace desks {

// A desk's journal, one line per step, appended before and after each call
// (a desk killed in a call leaves the first line without the second):
//
//   S <barcode> <cents> [<channel>]            a payment is started (on that
//                                              channel; none: JKZLPAY)
//   P <barcode> <result> <serial> <us> <cut>   its call returned
//   RS <order serial> <cents>                  a refund of a paid order is started
//   R <order serial> <result> <serial> <us> <cut>
//   QS <order serial>                          a paid order is looked up again
//   Q <order serial> <result> <serial> <us> <cut>
//   TS <barcode> <cents>                       a prepaid top-up is started
//   T <barcode> <result> <serial> <us> <cut>
//
// <cut> is 1 when the call lost its database connection or met a busy
// database (the desk could not finish its own bookkeeping), else 0.
struct Attempt {
    long cents = 0;
    std::string channel;    // the channel the desk paid through (payments)
    bool returned = false;  // a P or R line follows the start
    int result = 0;
    std::string serial;     // the order the call answered with (empty: none)
    bool cut = false;
    long us = 0;
};

struct Journal {
    std::map<std::string, Attempt> payments;             // by barcode
    std::map<std::string, std::vector<Attempt>> refunds;  // by order serial refunded
    std::map<std::string, std::vector<Attempt>> queries;  // by order serial looked up
    std::map<std::string, Attempt> top_ups;               // by barcode
};

// Reads and merges the journals of every desk (desk-*.journal in `dir`).
Journal read_journals(const std::string& dir);

// Balances of the prepaid accounts next to the sums of their journals:
// "<kind> <account>" -> balance minus journal sum, in cents.
std::map<std::string, long> prepaid_drift(hisdb* db);

struct Accounts {
    int confirmed = 0, refunded = 0, rolled_back = 0, unresolved = 0;
    int refunds_confirmed = 0, refunds_refused = 0, refunds_unresolved = 0;
    int queries_answered_paid = 0;
    int top_ups_booked = 0;
    // Payment orders left unresolved while the platform holds their money:
    // the run looks each up again as the hospital would.
    struct Unresolved {
        std::string serial;
        long cents = 0;
        std::string channel;
    };
    std::vector<Unresolved> unresolved_orders;
    std::vector<std::string> differences;  // one per order concerned, with why
};

// `peers`: the record of each channel the desks paid through, by channel code
// (JKZLPAY: the HTTP platform's log; YJPAY: the object channel's). Orders of
// other channels are not looked at. `drift_before`: prepaid_drift before the
// run (the seed's own balances).
Accounts check_accounts(hisdb* db, const Journal& journal,
                        const std::map<std::string, PeerRecord>& peers,
                        const std::map<std::string, long>& drift_before);
// The HTTP platform alone.
Accounts check_accounts(hisdb* db, const Journal& journal, const PeerRecord& peer,
                        const std::map<std::string, long>& drift_before);

}  // namespace desks
