/*
 * Turns a VM platform reply into named values: each call parses the text as a JSON object and
 * reads members through the shared reply helpers. text::gbk_cut shortens every value, to 50 here
 * or 100 for returned fields.
 */
#include "paxtide/channels/vm/vm_reply.h"

#include "common/gbk.h"
#include "paxtide/channels/reply_json.h"

namespace paxtide::channels::vm {

Reply read_reply(std::string_view json) {
    Reply r;
    const nlohmann::ordered_json doc = parse_reply_object(json);
    if (!doc.is_object()) return r;
    r.read = true;
    auto read = [&](std::string_view name, std::string& into, bool& named) {
        const std::string quoted = "\"" + std::string(name) + "\"";
        // Presence is tested on the raw text, so the quoted name anywhere, even inside a value or
        // a nested object, marks the member as named.
        if (json.find(quoted) == std::string_view::npos) return;
        named = true;
        into = text::gbk_cut(reply_member_text(doc, name), 50);
    };
    read("result", r.result, r.has_result);
    read("faildes", r.faildes, r.has_faildes);
    read("status", r.status, r.has_status);
    read("id", r.id, r.has_id);
    read("channel_id", r.channel_id, r.has_channel_id);
    read("out_trade_no", r.out_trade_no, r.has_out_trade_no);
    read("trade_no", r.trade_no, r.has_trade_no);
    return r;
}

std::string returned_member(std::string_view json, std::string_view name) {
    const nlohmann::ordered_json doc = parse_reply_object(json);
    if (!doc.is_object()) return {};
    return text::gbk_cut(reply_member_text(doc, name), 100);
}

}  // namespace paxtide::channels::vm
