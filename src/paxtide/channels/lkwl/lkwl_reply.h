// The replies of the LKWL platform's hospital web service: an XML document
// whose ResponseResult carries IsSuccess ("1": the trade was made) and
// Message, and whose BarcodeTradeResult names the trade (TradeNo, the
// hospital's OutTradeNo, OpenUserID, TotalAmount). Pure text work, so that
// whatever the service answers can be read without a network or a database.
#pragma once

#include <string>
#include <string_view>

namespace paxtide::channels::lkwl {

// The elements the channel reads. `read` is false when the reply is not an
// XML document (every value is then empty). Each value is the trimmed text
// of the first element of that name, wherever it stands in the document.
struct Reply {
    bool read = false;
    std::string IsSuccess, Message, TradeNo, OpenUserID, OutTradeNo, TotalAmount;
};
Reply read_reply(std::string_view xml);

// The name of a reply's IsSuccess flag: "交易成功" for "1", else "交易失败".
std::string success_name(std::string_view IsSuccess);

}  // namespace paxtide::channels::lkwl
