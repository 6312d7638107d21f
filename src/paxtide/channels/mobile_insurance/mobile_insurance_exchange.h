// The frame every mobile-insurance message runs in: the platform client
// payclient.dll loaded for the message, set up with the side's application
// pair, then handed the message; the outcome told in the outputs, the log
// and, when the dictionary's Msg_Open is "Y", a message box.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/bounded_text.h"

namespace paxtide::channels::mobile_insurance {

// The log frame of a message: head + word + tail for each stage.
struct Frame {
    std::string head, tail;
    std::string_view setup_begin, waiting, setup_end, message_begin, parsing, message_end;
};

// How one message speaks.
struct Message {
    Frame frame;
    // Before every failure text of the message ("移动结算推送接口." ...).
    std::string_view prefix;
    // The missing-client message names no prefix of its own for some
    // messages: the text in front of "未找到" and of "在...动态库中".
    std::string_view missing_prefix, entry_prefix;
    // What failed, after "调用" + the client's file: "消息推送失败！" ...
    std::string_view failed;
    // The title of the box that shows a message the platform took.
    std::string_view done_title;
    // The result when the platform answered "000000".
    int done = 0;
};

// The business request, or the failure text that ends the message before it
// is sent.
struct Request {
    std::optional<std::string> text;
    std::string failure;
};

// Runs the message: `build` makes the business request once the client is
// set up; `after_reply` sees the platform's reply (and logs its own lines)
// before the outcome is decided. Returns `done` or -1, with AReCode and
// AErrmsg set. A client that is there but cannot be loaded is raised.
int run_message(const Message& message, const std::function<Request()>& build,
                const std::function<void(const std::string& reply, const std::string& code,
                                         const std::string& msg)>& after_reply,
                text::Counted& AReCode, text::Counted& AErrmsg);

// The current time as the platform's messages carry it (yyyymmddHHMMSS).
std::string timestamp();

}  // namespace paxtide::channels::mobile_insurance
