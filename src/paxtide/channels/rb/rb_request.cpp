/*
 * Builds the RB platform's request texts. signed_rows picks an order's signed pairs and sorts
 * them, signing_text and signature turn those pairs into the MD5 signature, and order_document or
 * signed_document write the XML that is sent. The row filter, FSLX00 "0" or "2", appears in both
 * signed_rows and order_document, so the two must change together.
 */
#include "paxtide/channels/rb/rb_request.h"

#include <algorithm>

#include "common/md5_digest.h"
#include "common/text_helpers.h"

namespace paxtide::channels::rb {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string element(std::string_view name, std::string_view escaped_value) {
    return "<" + std::string(name) + ">" + std::string(escaped_value) + "</" + std::string(name) +
           ">";
}

}  // namespace

std::string signing_text(const std::vector<Pair>& pairs, std::string_view signing_key) {
    std::string out;
    // Values go in raw, not XML-escaped: pairs {a,1},{b,2} with key K give "a=1&b=2&key=K".
    for (const auto& [name, value] : pairs) out += name + "=" + value + "&";
    return out + "key=" + std::string(signing_key);
}

std::vector<Pair> signed_rows(const std::vector<FieldRow>& order) {
    std::vector<Pair> pairs;
    for (const FieldRow& row : order) {
        // The signature itself is never signed, also when an order is sent
        // again with the signature of its first attempt in its row.
        if ((row.FSLX00 == "0" || row.FSLX00 == "2") && !row.VALUE0.empty() &&
            row.ZDBM00 != "sign") {
            pairs.emplace_back(row.ZDBM00, row.VALUE0);
        }
    }
    // The platform sorts by name before it checks; rows with the same name
    // keep their message order.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Pair& a, const Pair& b) { return a.first < b.first; });
    // The order is the byte order of std::string, so upper case sorts before lower case: "Zb"
    // comes before "ab" because 0x5A < 0x61.
    return pairs;
}

std::string signature(std::string_view signing_text) {
    return crypto::StrToMD5(signing_text);
}

std::string order_document(const std::vector<FieldRow>& order) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
    out += kLineEnd;
    out += "<request>";
    out += kLineEnd;
    for (const FieldRow& row : order) {
        // Rows with an empty VALUE0 are still written here, although signed_rows skips them.
        // XML000 is copied as it stands, without escaping.
        if (row.FSLX00 != "0" && row.FSLX00 != "2") continue;
        out += row.XML000;
        out += kLineEnd;
    }
    out += "</request>";
    out += kLineEnd;
    return out;
}

std::string signed_document(const std::vector<Pair>& pairs, std::string_view signing_key) {
    std::string sign = signature(signing_text(pairs, signing_key));
    if (sign.empty()) sign = "Sign";
    // Unlike order_document, this writes no XML declaration and no line end after </request>.
    std::string out = "<request>";
    out += kLineEnd;
    for (const auto& [name, value] : pairs) {
        out += element(name, text::xml_escape(value));
        out += kLineEnd;
    }
    out += element("sign", sign);
    out += kLineEnd;
    out += "</request>";
    return out;
}

}  // namespace paxtide::channels::rb
