/*
 * Checks a platform's paid answer against the order it should answer, and holds the order
 * unresolved when they differ. `echoed_fields` and `carried_and_echoed_fields` pair each field the
 * order sent with what the caller's `answered` lookup finds under the same key.
 * `paid_answer_mismatch` turns those pairs into a reason text. `accept_paid_answer` runs that
 * check and, on a non-empty reason, calls `hold_unresolved`. That call writes ZXZTBZ "3" and the
 * reason to BM_ZFRZ00, then sets the caller's code and message outputs.
 */
#include "paxtide/channels/paid_answer_check.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "common/gbk.h"
#include "common/text_helpers.h"
#include "paxtide/context/exchange_log.h"
#include "paxtide/hospital/payment_log.h"

namespace paxtide::channels {
namespace {

// A value written as a plain decimal number (sign, digits, one point); a
// text with anything else is not compared as a number.
std::optional<double> as_number(std::string_view s) {
    // Only signs, digits and points, at most 32 characters, are read as numbers, so "1e3" or " 12"
    // stay texts; the whole text must be consumed, so "1.2.3" or a lone "-" also fails.
    if (s.empty() || s.size() > 32) return std::nullopt;
    for (char c : s) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+')) return std::nullopt;
    }
    double value = 0;
    const char* first = s.data();
    // std::from_chars does not take a leading '+', so it is stepped over here.
    if (*first == '+') ++first;
    const auto [end, error] = std::from_chars(first, s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool same(const std::string& sent, const std::string& answered) {
    if (sent == answered) return true;
    const std::optional<double> a = as_number(sent), b = as_number(answered);
    // Two numbers count as equal when they differ by less than half a cent: "12.5" and "12.50"
    // differ by 0 and match, "12.50" and "12.51" differ by 0.01 and do not.
    return a && b && std::fabs(*a - *b) < 0.005;
}

}  // namespace

std::string paid_answer_mismatch(const std::vector<AnsweredField>& fields) {
    std::string reason;
    for (const AnsweredField& f : fields) {
        const std::string sent = text::Trim(f.sent), answered = text::Trim(f.answered);
        // Only a value the order holds can be answered wrongly; one the
        // reply does not carry is not compared.
        if (sent.empty() || answered.empty() || same(sent, answered)) continue;
        // Each differing field adds one clause, comma-separated, e.g.
        // "TotalFee应为[12.50]实为[13.00]"; the prefix is added only when at least one clause exists.
        if (!reason.empty()) reason += ",";
        reason += f.key + "应为[" + sent + "]实为[" + answered + "]";
    }
    return reason.empty() ? reason : "平台应答与本订单不符:" + reason;
}

std::vector<AnsweredField> echoed_fields(
    const std::vector<FieldRow>& order,
    const std::function<std::string(const std::string& key)>& answered) {
    std::vector<AnsweredField> fields;
    for (const FieldRow& row : order) {
        // Only rows with FSLX00 "2" are collected; "0" rows are reached only through sent_value.
        if (row.FSLX00 != "2") continue;
        fields.push_back({row.ZDBM00, row.VALUE0, answered(row.ZDBM00)});
    }
    return fields;
}

std::vector<AnsweredField> carried_and_echoed_fields(
    const std::vector<FieldRow>& order, std::initializer_list<std::string_view> carried,
    const std::function<std::string(const std::string& key)>& answered) {
    auto is_carried = [&](std::string_view key) {
        for (std::string_view k : carried) {
            if (k == key) return true;
        }
        return false;
    };
    std::vector<AnsweredField> fields;
    // Carried keys come first, in the caller's order, with the sent value looked up by key; echoed
    // fields already named as carried are then skipped, so each key is compared once.
    for (std::string_view key : carried) {
        const std::string k(key);
        fields.push_back({k, sent_value(order, key), answered(k)});
    }
    for (AnsweredField& f : echoed_fields(order, answered)) {
        if (!is_carried(f.key)) fields.push_back(std::move(f));
    }
    return fields;
}

std::string sent_value(const std::vector<FieldRow>& order, std::string_view key) {
    for (const FieldRow& row : order) {
        // The first row of that key sent as "0" or "2" wins; later duplicates are ignored.
        if (row.ZDBM00 == key && (row.FSLX00 == "0" || row.FSLX00 == "2")) {
            return text::Trim(row.VALUE0);
        }
    }
    return {};
}

void hold_unresolved(db::Query& log, std::string_view ADDLSH0, std::string_view reason,
                     text::Counted& PReCode, text::Counted& PERRMSG) {
    log.set_sql("update BM_ZFRZ00 set ZXZTBZ=:lvZXZTBZ,JKXYXX=:lvJKXYXX where DDLSH0=:lvDDLSH0");
    log.param("lvZXZTBZ", "3");
    // The reason is cut by gbk_cut to 200 before it is stored in JKXYXX.
    log.param("lvJKXYXX", text::gbk_cut(reason, 200));
    log.param("lvDDLSH0", ADDLSH0);
    log.exec();
    commit_if_asked(log);
    log_line("订单结果未明,已置待核实(ZXZTBZ=3):" + std::string(reason));
    PReCode = kUnresolvedCode;
    PERRMSG = std::string(reason) + ",支付结果未明,订单待核实,请勿重复收费,请与支付平台核对";
}

bool accept_paid_answer(db::Query& log, std::string_view ADDLSH0,
                        const std::vector<AnsweredField>& fields, text::Counted& PReCode,
                        text::Counted& PERRMSG) {
    const std::string reason = paid_answer_mismatch(fields);
    // A matching answer writes nothing and leaves the code and message outputs untouched.
    if (reason.empty()) return true;
    hold_unresolved(log, ADDLSH0, reason, PReCode, PERRMSG);
    return false;
}

}  // namespace paxtide::channels
