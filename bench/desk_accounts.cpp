/*
 * Reconciles what desks heard, what the database registered and what each payment channel booked,
 * listing every disagreement as a text. read_journals parses the desks' .journal files into
 * payment, refund, query and top-up attempts, and order_rows reads the order table once.
 * check_accounts indexes those rows by serial, barcode and refunded order, checks them against the
 * journal and each channel's PeerRecord, and counts outcomes in Accounts. prepaid_drift measures
 * each prepaid balance against the sum of its journal entries, so callers compare drift before and
 * after a run rather than absolute balances. Each database read here ends with Rollback.
 */
#include "desk_accounts.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "db/query.h"

namespace desks {
namespace {

// Trims spaces only, not tabs or newlines; an empty or all-space text becomes empty.
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// One row of BM_ZFRZ00 as check_accounts reads it; refund is true when JFBZ00 is "1", and cents is
// the absolute amount.
struct Row {
    std::string serial, barcode, refunded_order, state, request, channel;
    bool refund = false;
    long cents = 0;
};

// The channel assumed when a journal names none, and the one the single-peer check_accounts files
// its record under.
const char* kPlatformChannel = "JKZLPAY";

// Reads every order row, payments, refunds and lookups alike, sorted by DDLSH0.
std::vector<Row> order_rows(hisdb* db) {
    db::Query q(db);
    q.set_sql(
        "select DDLSH0, FKTM00, JFBZ00, ZXZTBZ, JFJE00, TKDDH0, INCS00, ZFQDBM from BM_ZFRZ00 "
        "order by DDLSH0");
    q.open();
    std::vector<Row> rows;
    for (; !q.eof(); q.next()) {
        Row r;
        r.serial = trimmed(q.field("DDLSH0").as_string());
        r.barcode = trimmed(q.field("FKTM00").as_string());
        r.refund = trimmed(q.field("JFBZ00").as_string()) == "1";
        r.state = trimmed(q.field("ZXZTBZ").as_string());
        // The sign is dropped and the amount rounded to whole cents, e.g. a stored -12.5 gives
        // 1250, so payments and refunds compare by size alone.
        r.cents = std::lround(std::fabs(q.field("JFJE00").as_float()) * 100);
        r.refunded_order = trimmed(q.field("TKDDH0").as_string());
        r.request = trimmed(q.field("INCS00").as_string());
        r.channel = trimmed(q.field("ZFQDBM").as_string());
        rows.push_back(r);
    }
    // Ends the read transaction the query opened.
    db::exec(db, "Rollback");
    return rows;
}

// State codes compared with the trimmed ZXZTBZ text.
const char* kUnresolved = "3";
const char* kConfirmed = "1";

}  // namespace

// Reads every .journal file in dir, in directory order, into one Journal; each line is
// whitespace-separated and starts with a kind and a key, and an unknown kind is skipped.
Journal read_journals(const std::string& dir) {
    Journal journal;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".journal") continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream w(line);
            std::string kind, key;
            w >> kind >> key;
            // S starts a payment for a barcode with its cents and channel; a second S for the same
            // barcode rewrites the same attempt.
            if (kind == "S") {
                Attempt& a = journal.payments[key];
                w >> a.cents >> a.channel;
            } else if (kind == "TS") {
                w >> journal.top_ups[key].cents;
            } else if (kind == "T" || kind == "R" || kind == "Q") {
                Attempt* a = nullptr;
                if (kind == "P") {
                    a = &journal.payments[key];
                } else {
                    auto& list = kind == "R" ? journal.refunds[key] : journal.queries[key];
                    if (list.empty() || list.back().returned) list.emplace_back();
                    a = &list.back();
                }
                int cut = 0;
                // Each result line carries the result, serial, time in microseconds and a cut
                // flag; "-" stands for no serial.
                w >> a->result >> a->serial >> a->us >> cut;
                if (a->serial == "-") a->serial.clear();
                a->cut = cut != 0;
                a->returned = true;
            } else if (kind == "RS") {
                Attempt a;
                w >> a.cents;
                journal.refunds[key].push_back(a);
            } else if (kind == "QS") {
                journal.queries[key].emplace_back();
            }
        }
    }
    return journal;
}

// For each prepaid account, the balance minus the sum of its journal entries, in cents, e.g. a
// balance of 100.00 against entries of 99.50 gives 50. Keys are prefixed "outpatient " or
// "admission ", so the two account tables never collide, and coalesce gives an account with no
// entries a drift equal to its balance.
std::map<std::string, long> prepaid_drift(hisdb* db) {
    std::map<std::string, long> drift;
    db::Query q(db);
    q.set_sql(
        "select a.BRID00 as K, a.ZHYE00 as B, (select coalesce(sum(j.JYJE00), 0) from BM_YJJLS0 j "
        "where j.ZHLX00='01' and j.BRID00=a.BRID00) as S from SF_BRZHXX a");
    q.open();
    for (; !q.eof(); q.next()) {
        drift["outpatient " + q.field("K").as_string()] =
            std::lround((q.field("B").as_float() - q.field("S").as_float()) * 100);
    }
    q.set_sql(
        "select a.ZYID00 as K, a.ZHYE00 as B, (select coalesce(sum(j.JYJE00), 0) from BM_YJJLS0 j "
        "where j.ZHLX00='02' and j.ZYID00=a.ZYID00) as S from ZY_YJJZH0 a");
    q.open();
    for (; !q.eof(); q.next()) {
        drift["admission " + q.field("K").as_string()] =
            std::lround((q.field("B").as_float() - q.field("S").as_float()) * 100);
    }
    db::exec(db, "Rollback");
    return drift;
}

// Single-channel form: the one record is filed under kPlatformChannel.
Accounts check_accounts(hisdb* db, const Journal& journal, const PeerRecord& peer,
                        const std::map<std::string, long>& drift_before) {
    return check_accounts(db, journal, {{kPlatformChannel, peer}}, drift_before);
}

// Records mismatches as texts in differences rather than throwing, and counts each payment, refund
// and lookup outcome.
Accounts check_accounts(hisdb* db, const Journal& journal,
                        const std::map<std::string, PeerRecord>& peers,
                        const std::map<std::string, long>& drift_before) {
    Accounts a;
    auto differ = [&](const std::string& order, const std::string& why) {
        a.differences.push_back("order " + order + ": " + why);
    };
    std::vector<Row> rows = order_rows(db);
    // Orders on channels without a record are dropped, so peer_of's at() finds a record for every
    // remaining row.
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const Row& r) { return peers.count(r.channel) == 0; }),
               rows.end());
    // The record of the channel an order went through.
    auto peer_of = [&](const Row& r) -> const PeerRecord& { return peers.at(r.channel); };
    // rows is not changed after this point, so the pointers these indexes hold stay valid for the
    // rest of the function.
    std::map<std::string, std::vector<const Row*>> by_barcode;
    std::map<std::string, const Row*> by_serial;
    std::map<std::string, std::vector<const Row*>> refunds_of;
    for (const Row& r : rows) {
        // Every row, lookups included, is findable by serial; a later row with the same serial
        // replaces an earlier one.
        by_serial[r.serial] = &r;
        // A lookup of an order is an order of its own that names the order
        // it looked up; it moves no money.
        if (!r.refund && !r.refunded_order.empty()) continue;
        if (r.refund) {
            refunds_of[r.refunded_order].push_back(&r);
        } else {
            by_barcode[r.barcode].push_back(&r);
        }
    }
    // True when the serial is a known order and its channel holds an unreversed payment for it.
    auto live = [&](const std::string& serial) {
        const auto row = by_serial.find(serial);
        if (row == by_serial.end()) return false;
        const PeerRecord& peer = peer_of(*row->second);
        const auto it = peer.payments.find(serial);
        return it != peer.payments.end() && !it->second.reversed;
    };

    // Every payment a desk started.
    std::set<std::string> started;
    for (const auto& [barcode, attempt] : journal.payments) {
        started.insert(barcode);
        const auto found = by_barcode.find(barcode);
        const std::vector<const Row*> none;
        const auto& registered = found == by_barcode.end() ? none : found->second;
        const std::string name = attempt.serial.empty() ? "barcode " + barcode : attempt.serial;
        // More than one non-refund, non-lookup order under one barcode means one payment was
        // registered twice.
        if (registered.size() > 1) {
            differ(name, std::to_string(registered.size()) + " orders registered for one payment");
            continue;
        }
        // With no order, a failure the desk heard, or no answer at all, counts as rolled back;
        // only a heard success (result 0) is a difference.
        if (registered.empty()) {
            if (attempt.returned && attempt.result == 0) {
                differ(name, "the desk was told paid, but no order is in the database");
            } else {
                ++a.rolled_back;
            }
            continue;
        }
        const Row& row = *registered.front();
        const PeerRecord& peer = peer_of(row);
        // An empty journal channel means kPlatformChannel.
        const std::string asked = attempt.channel.empty() ? kPlatformChannel : attempt.channel;
        if (row.channel != asked) {
            differ(row.serial, "registered on channel " + row.channel + ", paid through " + asked);
        }
        if (row.cents != attempt.cents) {
            differ(row.serial, "amount " + std::to_string(row.cents) + " registered, " +
                                   std::to_string(attempt.cents) + " asked");
        }
        if (attempt.returned && attempt.result == 0 && attempt.serial != row.serial) {
            differ(row.serial, "the desk was told paid under order " + attempt.serial);
        }
        // platform_paid also guards the at() calls below.
        const bool platform_paid = live(row.serial);
        if (platform_paid && peer.payments.at(row.serial).cents != row.cents) {
            differ(row.serial, "the platform booked " +
                                   std::to_string(peer.payments.at(row.serial).cents) +
                                   " cents, the database " + std::to_string(row.cents));
        }
        // A confirmed order counts as refunded once any of its refund rows is confirmed, otherwise
        // as confirmed, and is never counted as unresolved or rolled back.
        if (row.state == kConfirmed) {
            if (!platform_paid) {
                differ(row.serial, "confirmed, but the platform holds no payment for it");
            } else if (!attempt.returned || attempt.result != 0) {
                // Confirmed after the desk heard otherwise: only a desk cut
                // short may leave that (its confirmation committed first).
                if (attempt.returned && !attempt.cut) {
                    differ(row.serial, "confirmed, but the desk was told it failed (" +
                                           std::to_string(attempt.result) + ")");
                }
            }
            bool refunded = false;
            if (const auto it = refunds_of.find(row.serial); it != refunds_of.end()) {
                for (const Row* r : it->second) refunded = refunded || r->state == kConfirmed;
            }
            ++(refunded ? a.refunded : a.confirmed);
            continue;
        }
        // Told paid but not confirmed is always a difference.
        if (attempt.returned && attempt.result == 0) {
            differ(row.serial, "the desk was told paid, the order is in state '" + row.state + "'");
            continue;
        }
        // Not confirmed, and the platform holds no live payment: the payment did not happen.
        if (!platform_paid) {
            ++a.rolled_back;
            continue;
        }
        // The platform has the money, the hospital has not confirmed it: it
        // must be findable again, flagged unresolved or cut short in the
        // middle of its call, with the request it sent on record.
        const bool cut_short = !attempt.returned || attempt.cut;
        // Example: a desk that never got an answer, with a request on record, counts as unresolved
        // in any state; a returned, uncut failure needs state kUnresolved.
        if ((row.state == kUnresolved || cut_short) && !row.request.empty()) {
            ++a.unresolved;
            a.unresolved_orders.push_back({row.serial, row.cents, row.channel});
        } else {
            differ(row.serial, "the platform took the payment, the order is in state '" +
                                   row.state + "' (desk answer " +
                                   (attempt.returned ? std::to_string(attempt.result) : "none") +
                                   ", request " + (row.request.empty() ? "not " : "") +
                                   "recorded)");
        }
    }
    // Orders of the database that no desk started.
    for (const auto& [barcode, list] : by_barcode) {
        // Keyed by barcode, so an extra order under a started barcode was already reported above
        // as a double registration.
        if (started.count(barcode) == 0) {
            differ(list.front()->serial, "registered for barcode " + barcode + ", which no desk started");
        }
    }

    // Refunds: the platform's and the hospital's, and none beyond its payment.
    std::map<std::string, int> refund_returns;  // by order refunded: refunds a desk heard end
    // Refunds a desk heard succeed, per refunded order, compared with confirmed refund rows below.
    for (const auto& [order, attempts] : journal.refunds) {
        for (const Attempt& r : attempts) {
            if (r.returned && r.result == 0) ++refund_returns[order];
        }
    }
    for (const auto& [order, list] : refunds_of) {
        long confirmed_cents = 0;
        for (const Row* r : list) {
            const PeerRecord& peer = peer_of(*r);
            const auto booked = peer.refunds.find(r->serial);
            const bool platform_refunded = booked != peer.refunds.end();
            // A platform refund booked under this refund's serial must name the same order and the
            // same amount.
            if (platform_refunded && booked->second.order != order) {
                differ(r->serial, "the platform refunded order " + booked->second.order +
                                      ", the database order " + order);
            }
            if (platform_refunded && booked->second.cents != r->cents) {
                differ(r->serial, "the platform refunded " + std::to_string(booked->second.cents) +
                                      " cents, the database " + std::to_string(r->cents));
            }
            if (r->state == kConfirmed) {
                confirmed_cents += r->cents;
                ++a.refunds_confirmed;
                if (!platform_refunded) {
                    differ(r->serial, "refund confirmed, but the platform holds no refund");
                }
            } else if (platform_refunded) {
                if (!r->request.empty()) {
                    ++a.refunds_unresolved;
                } else {
                    differ(r->serial, "the platform refunded, the refund is in state '" +
                                          r->state + "' with no request recorded");
                }
            } else {
                ++a.refunds_refused;
            }
        }
        // Confirmed refunds need a confirmed payment and may not exceed it, e.g. 600 and 500 cents
        // confirmed against a 1000-cent payment total 1100 and are reported.
        const auto paid = by_serial.find(order);
        if (paid == by_serial.end() || paid->second->state != kConfirmed) {
            if (confirmed_cents > 0) differ(order, "refunded, but never confirmed as paid");
        } else if (confirmed_cents > paid->second->cents) {
            differ(order, "refunds of " + std::to_string(confirmed_cents) + " cents exceed its " +
                              std::to_string(paid->second->cents));
        }
        const int heard = refund_returns.count(order) ? refund_returns.at(order) : 0;
        const int confirmed_rows = static_cast<int>(std::count_if(
            list.begin(), list.end(), [](const Row* r) { return r->state == kConfirmed; }));
        // More successes heard than confirmed refund rows means a desk was told a refund was done
        // that the database does not show.
        if (heard > confirmed_rows) {
            differ(order, std::to_string(heard) + " refunds told done, " +
                              std::to_string(confirmed_rows) + " confirmed");
        }
    }

    // A lookup told "paid" names an order the platform holds as paid, and a
    // confirmed order the platform holds is found paid.
    for (const auto& [order, lookups] : journal.queries) {
        for (const Attempt& q : lookups) {
            // Lookups with no answer, or cut short, prove nothing and are skipped; result 1 means
            // found paid.
            if (!q.returned || q.cut) continue;
            const auto row = by_serial.find(order);
            const bool confirmed = row != by_serial.end() && row->second->state == kConfirmed;
            if (q.result == 1) {
                ++a.queries_answered_paid;
                if (!live(order)) differ(order, "looked up as paid, the platform holds no payment");
            } else if (confirmed && live(order)) {
                differ(order, "paid and confirmed, but looked up as not paid (" +
                                  std::to_string(q.result) + ")");
            }
        }
    }

    // Each channel's record, row by row.
    for (const auto& [channel, peer] : peers) {
        // The HTTP platform keeps its own words; another channel is named.
        const std::string who = channel == kPlatformChannel ? "the platform" : "channel " + channel;
        const std::string where =
            channel == kPlatformChannel ? "on the platform" : "on channel " + channel;
        // Checks that the serial's row exists, is a refund or a payment as asked, and is on this
        // channel; ch copies the structured binding, which a lambda cannot capture before C++20.
        auto ours = [&, ch = channel](const std::string& serial, bool refund) {
            const auto row = by_serial.find(serial);
            return row != by_serial.end() && row->second->refund == refund &&
                   row->second->channel == ch;
        };
        for (const auto& [serial, p] : peer.payments) {
            // bookings above 1 means the channel booked the same serial more than once.
            if (p.bookings > 1)
                differ(serial, who + " booked it " + std::to_string(p.bookings) + " times");
            if (!ours(serial, false)) {
                differ(serial, "paid " + where + ", no such payment order in the database");
            }
        }
        // Sums this channel's refunds per original order, to check each sum against that order's
        // payment on the same channel.
        std::map<std::string, long> platform_refunded;
        for (const auto& [serial, r] : peer.refunds) {
            if (r.bookings > 1)
                differ(serial, who + " refunded it " + std::to_string(r.bookings) + " times");
            platform_refunded[r.order] += r.cents;
            if (!ours(serial, true)) {
                differ(serial, "refunded " + where + ", no such refund order in the database");
            }
        }
        for (const auto& [order, cents] : platform_refunded) {
            const auto p = peer.payments.find(order);
            // Example: refunds of 700 and 400 on a 1000-cent payment sum to 1100 and are reported;
            // refunds of an order with no payment on this channel are reported as "of nothing".
            if (p == peer.payments.end() || cents > p->second.cents) {
                differ(order, who + " refunded " + std::to_string(cents) + " cents of " +
                                  (p == peer.payments.end() ? std::string("nothing")
                                                            : std::to_string(p->second.cents)));
            }
        }
    }

    // Prepaid top-ups: each one a desk was told booked is in the account's
    // journal once, for its amount; nothing else is, but a top-up cut short.
    {
        db::Query q(db);
        // Reads top-ups (JYLX00 'CZ') of the account with BRID00 100002, left-joined to their
        // order for the barcode, so a top-up with no matching order gets an empty barcode.
        q.set_sql(
            "select j.WBDDH0 as S, j.JYJE00 as J, o.FKTM00 as B from BM_YJJLS0 j left join "
            "BM_ZFRZ00 o on o.DDLSH0=j.WBDDH0 where j.JYLX00='CZ' and j.BRID00=100002");
        q.open();
        std::map<std::string, std::vector<long>> booked;  // by barcode
        for (; !q.eof(); q.next()) {
            const std::string barcode = trimmed(q.field("B").as_string());
            booked[barcode].push_back(std::lround(q.field("J").as_float() * 100));
            const auto it = journal.top_ups.find(barcode);
            if (it == journal.top_ups.end()) {
                // A booked top-up is a difference when no desk started it, or when its desk heard
                // a failure without being cut short.
                differ(trimmed(q.field("S").as_string()), "top-up booked, which no desk started");
            } else if (it->second.returned && it->second.result != 0 && !it->second.cut) {
                differ(trimmed(q.field("S").as_string()),
                       "top-up booked, but the desk was told it failed (" +
                           std::to_string(it->second.result) + ")");
            }
        }
        db::exec(db, "Rollback");
        // For each top-up a desk started: at most one booking, for the amount asked, and at least
        // one when the desk heard success.
        for (const auto& [barcode, t] : journal.top_ups) {
            const auto it = booked.find(barcode);
            const std::size_t n = it == booked.end() ? 0 : it->second.size();
            a.top_ups_booked += static_cast<int>(n);
            const std::string name = t.serial.empty() ? "top-up " + barcode : t.serial;
            if (n > 1) differ(name, "top-up booked " + std::to_string(n) + " times");
            if (n == 1 && it->second.front() != t.cents) {
                differ(name, "top-up of " + std::to_string(t.cents) + " cents booked as " +
                                 std::to_string(it->second.front()));
            }
            if (n == 0 && t.returned && t.result == 0) {
                differ(name, "the desk was told the top-up was booked, the account's journal "
                             "has none");
            }
        }
    }

    // Prepaid balances next to their journals.
    for (const auto& [account, drift] : prepaid_drift(db)) {
        const auto before = drift_before.find(account);
        const long was = before == drift_before.end() ? 0 : before->second;
        if (drift != was) {
            a.differences.push_back("prepaid account " + account + ": balance drifted " +
                                    std::to_string(drift - was) + " cents from its journal");
        }
    }
    return a;
}

}  // namespace desks
