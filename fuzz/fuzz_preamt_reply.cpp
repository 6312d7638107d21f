// The regional deposit platform client's reply to a statement download: GBK
// JSON in its output area, the statement streamed out of reserve1. Where a
// strict JSON reader takes the same reply as an object, the members read and
// the statement must be what it reads.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/gbk.h"
#include "common/json_nesting.h"
#include "fuzz_check.h"
#include "paxtide/channels/preamt/preamt_reply.h"

namespace {

// What a text becomes once it has been GBK: characters GBK lacks turn '?'.
std::string through_gbk(const std::string& utf8) {
    return text::gbk_to_utf8(text::utf8_to_gbk(utf8));
}

void same_string(const nlohmann::json& doc, const char* name, const std::string& read) {
    const auto it = doc.find(name);
    if (it == doc.end() || !it->is_string() || read.size() >= 60000) return;
    FUZZ_CHECK(read == through_gbk(it->get<std::string>()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string area(reinterpret_cast<const char*>(data), size);
    // As the library takes it out of the area: up to the first zero.
    const std::string gbk = area.c_str();
    std::string statement;
    const paxtide::PreAmtReply r = paxtide::read_preamt_reply(
        gbk, [&statement](std::string_view piece) { statement.append(piece); });
    FUZZ_CHECK(r.statement_bytes == statement.size());
    FUZZ_CHECK(r.has_statement || statement.empty());
    (void)paxtide::entity_file_total(r.entity);

    // Only a reply whose every byte is GBK can be compared character for
    // character with a reader of UTF-8.
    const std::string utf8 = text::gbk_to_utf8(gbk);
    if (text::utf8_to_gbk(utf8) != gbk || !text::json_nesting_within(utf8)) return 0;
    const nlohmann::json doc = nlohmann::json::parse(utf8, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return 0;
    if (r.error == "reserve1重复") return 0;  // a strict reader keeps the last one
    const auto reserve1 = doc.find("reserve1");
    // The statement is a text or the reply is not one to store.
    if (reserve1 != doc.end() && !reserve1->is_string()) {
        FUZZ_CHECK(!r.error.empty());
        return 0;
    }
    FUZZ_CHECK(r.error.empty());
    same_string(doc, "errorcode", r.errorcode);
    same_string(doc, "message", r.message);
    same_string(doc, "fileName", r.fileName);
    same_string(doc, "fileTotal", r.fileTotal);
    FUZZ_CHECK(r.has_statement == (reserve1 != doc.end()));
    if (r.has_statement) {
        FUZZ_CHECK(text::gbk_to_utf8(statement) == through_gbk(reserve1->get<std::string>()));
    }
    return 0;
}
