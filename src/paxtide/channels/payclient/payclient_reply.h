// The two members of the platform client's reply the library reads. Header
// only and free of the database, so that any reply the client writes can be
// read on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/gbk.h"
#include "common/text_helpers.h"

namespace paxtide {

struct PayclientReply {
    std::string respCode;
    std::string respMsg;
};

// respCode and respMsg (trimmed texts) of the first `length` characters (GBK
// bytes) of the reply; both empty when the length is 0 or less or that part
// is not a JSON object.
inline PayclientReply parse_payclient_reply(std::string_view reply, int32_t length) {
    if (length <= 0) return {};
    const std::string head = text::gbk_cut(reply, static_cast<std::size_t>(length));
    return {text::Get_SuperJson_values(head, "respCode"),
            text::Get_SuperJson_values(head, "respMsg")};
}

}  // namespace paxtide
