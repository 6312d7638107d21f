/*
 * Reads the platform client's reply: the first length bytes are parsed as a JSON object, and
 * respCode and respMsg are taken from it.
 */
#include "paxtide/channels/yh/yh_reply.h"

#include <cstddef>

#include "common/gbk.h"
#include "paxtide/channels/reply_json.h"

namespace paxtide::channels::yh {

Reply read_reply(std::string_view reply, int length) {
    Reply r;
    if (length <= 0) return r;
    const nlohmann::ordered_json doc =
        parse_reply_object(text::gbk_cut(reply, static_cast<std::size_t>(length)));
    if (!doc.is_object()) return r;
    const std::string code = reply_member_text(doc, "respCode");
    // An empty respCode leaves the reply unread.
    if (code.empty()) return r;
    r.read = true;
    r.respCode = code;
    r.respMsg = reply_member_text(doc, "respMsg");
    return r;
}

}  // namespace paxtide::channels::yh
