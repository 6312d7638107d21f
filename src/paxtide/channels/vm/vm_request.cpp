/*
 * Builds the VM platform's requests: query_string walks the order's rows, and sent_field turns
 * each sent row into a treated value and an encoded pair using the field key. The address helpers
 * give the base path that those pairs are appended to.
 */
#include "paxtide/channels/vm/vm_request.h"

#include <cmath>
#include <cstdio>

#include "common/des_cipher.h"
#include "common/md5_digest.h"
#include "common/percent_encoding.h"
#include "common/text_helpers.h"
#include "paxtide/context/system_parameters.h"
#include "paxtide/context/transaction_context.h"

namespace paxtide::channels::vm {
namespace {

std::string two_decimals(double amount) {
    char buffer[64];
    // The sign is dropped, so -12.5 and 12.5 both give "12.50".
    std::snprintf(buffer, sizeof buffer, "%.2f", std::fabs(amount));
    return buffer;
}

}  // namespace

std::string MD5_JM(std::string_view text) {
    return crypto::StrToMD5(text);
}

std::string field_key() {
    return TJyxx.VMPAY_KEY.empty() ? std::string(kVmFieldKeyDefault) : TJyxx.VMPAY_KEY;
}

std::string form_encoded(std::string_view value) {
    return text::percent_encoded(value);
}

SentField sent_field(const FieldRow& row, std::string_view serial, double amount,
                     std::string_view key) {
    const std::string treatment = text::Trim(row.SFJM00);
    std::string value = text::Trim(row.VALUE0);
    if (row.ZDBM00 == "password") {
        // The password row ignores its stored value. For key K, serial S and amount -3 it digests
        // K+S+"3.00", and any treatment on the row still applies to that digest.
        value = MD5_JM(std::string(key) + std::string(serial) + two_decimals(amount));
    }
    bool encoded = false;
    if (treatment == "M") {
        value = MD5_JM(std::string(key) + value);
    } else if (treatment == "D") {
        // For example, authCode "1234" becomes "1234" followed by twenty "0" before enciphering.
        if (row.ZDBM00 == "authCode") value = text::rpad(value, 24, '0');
        value = crypto::EncryStrHex(value, key);
    } else if (treatment == "Y") {
        value = form_encoded(value);
        encoded = true;
    }
    // Every key and value reaches the platform percent-encoded, whatever the
    // order's rows hold: a "&" or "=" in a name cannot add a field.
    SentField field{row.ZDBM00, value, {}};
    // Only a value the "Y" treatment already encoded is used as it is; encoding it again would
    // turn "%" into "%25".
    field.pair = form_encoded(row.ZDBM00) + "=" + (encoded ? value : form_encoded(value));
    return field;
}

std::string query_string(const std::vector<FieldRow>& rows, std::string_view serial, double amount,
                         std::string_view key) {
    std::string out;
    for (const FieldRow& row : rows) {
        // Rows with any other FSLX00 are skipped, and "&" goes only between pairs, so an order
        // with no sent rows gives an empty string.
        if (row.FSLX00 != "0" && row.FSLX00 != "2") continue;
        if (!out.empty()) out += "&";
        out += sent_field(row, serial, amount, key).pair;
    }
    return out;
}

std::string payment_address(std::string_view server, bool refund) {
    return std::string(server) + (refund ? "/qroUP/pay/refund?" : "/qroUP/zhifu/pay?");
}

std::string query_address(std::string_view server, bool refund) {
    return std::string(server) +
           (refund ? "/qroUP/pay/refund_querystatus?" : "/qroUP/pay/querystatus?");
}

}  // namespace paxtide::channels::vm
