/*
 * Runs one mobile-insurance message through payclient.dll. A PayclientSession is opened, and a
 * set-up request built from the side's application id and secret is exchanged first. Only when
 * that set-up returns "000000" is the caller's build called and its request exchanged. The
 * caller's after_reply sees the business reply before the result is taken from its respCode. Each
 * stage writes a framed log line, and every failure goes through fail, which sets AReCode to "-1".
 * The context TJyxx is shared: notes is cleared and handed to the set-up request here, and
 * Msg_Open decides whether boxes are shown.
 */
#include "paxtide/channels/mobile_insurance/mobile_insurance_exchange.h"

#include <exception>
#include <stdexcept>

#include "common/message_dialog.h"
#include "paxtide/channels/channel_steps.h"
#include "paxtide/channels/payclient/payclient_library.h"
#include "paxtide/channels/payclient/payclient_reply.h"
#include "paxtide/channels/payclient/payclient_request.h"
#include "paxtide/context/pay_log.h"
#include "paxtide/context/transaction_context.h"
#include "platform/clock.h"
#include "ui/prompts.h"

namespace paxtide::channels::mobile_insurance {
namespace {

struct Answer {
    std::string reply;
    PayclientReply parsed;
};

// One call of the client: the raw reply goes to AErrmsg first, so that a
// message that fails later still shows what the platform said.
Answer exchange(PayclientSession& client, const std::string& request, text::Counted& AErrmsg) {
    Answer a;
    const std::optional<int32_t> length = client.trans(request, a.reply);
    // A call that yields no length becomes an exception. The catch at the end of run_message turns
    // it into the "加载...失败！" text and -1.
    if (!length) throw std::runtime_error("payTrans");
    // The raw reply is written before parsing, so an error raised while parsing still leaves the
    // platform's text in AErrmsg.
    AErrmsg = a.reply;
    a.parsed = parse_payclient_reply(a.reply, *length);
    return a;
}

void show_if_asked(std::string_view caption, const std::string& text, const std::string& detail) {
    // Boxes appear only when Msg_Open is exactly "Y". Otherwise the outcome goes only to the
    // outputs and the log.
    if (TJyxx.Msg_Open == "Y") dialogs::ShowMsgBox(caption, text, detail, false);
}

}  // namespace

std::string timestamp() {
    // The pattern gives fourteen digits; for example, 8:05:09 in the morning ends in "080509".
    return platform::format_datetime(platform::clock().now(), "yyyymmddhhnnss");
}

int run_message(const Message& message, const std::function<Request()>& build,
                const std::function<void(const std::string& reply, const std::string& code,
                                         const std::string& msg)>& after_reply,
                text::Counted& AReCode, text::Counted& AErrmsg) {
    const std::string file = payclient_file_name();
    const std::string prefix(message.prefix);
    auto line = [&](std::string_view word) {
        log_line(message.frame.head + std::string(word) + message.frame.tail);
    };
    auto fail = [&](const std::string& text) {
        AReCode = "-1";
        AErrmsg = text;
        log_line(text);
        return -1;
    };

    // The session loads the client for this one message; whether it is missing or lacks payTrans
    // is read from its state before any exchange.
    PayclientSession client;
    if (client.state() == PayclientSession::State::missing) {
        const std::string text = std::string(message.missing_prefix) + "未找到" + file +
                                 "请拷贝该文件到应用程序目录下！";
        // Only a missing client is shown to the operator unconditionally. A client without
        // payTrans is only logged and returned.
        ui::message_box(text);
        return fail(text);
    }
    if (client.state() == PayclientSession::State::no_entry) {
        return fail(std::string(message.entry_prefix) + "在" + file +
                    "动态库中,未找到payTrans函数！");
    }

    try {
        line(message.frame.setup_begin);
        // Notes are cleared before the set-up, so a message never carries the notes of an earlier
        // one.
        TJyxx.notes.clear();
        const bool inpatient = is_inpatient();
        const std::string setup = side_service_setup_request(
            inpatient ? TJyxx.appid_ZY : TJyxx.appid_MZ,
            inpatient ? TJyxx.appsecret_ZY : TJyxx.appsecret_MZ, TJyxx.notes);
        // The set-up carries the application secret: the log gets it masked.
        log_line("设置服务请求报文:" + mask_secrets(setup));
        line(message.frame.waiting);
        Answer answer = exchange(client, setup, AErrmsg);
        line(message.frame.setup_end);
        log_line("设置服务返回:respCode:[" + answer.parsed.respCode + "] respMsg:[" +
                 answer.parsed.respMsg + "]");
        // Any code other than "000000" ends the message here, including an empty code from an
        // unreadable reply. In that case build is never called and nothing business-related is
        // sent.
        if (answer.parsed.respCode != "000000") {
            const std::string text = prefix + "调用" + file +
                                     "设置服务失败！错误码:" + answer.parsed.respCode +
                                     " 错误信息:" + answer.parsed.respMsg;
            show_if_asked(prefix + "调用" + file + "设置服务失败!", text, answer.reply);
            return fail(text);
        }

        line(message.frame.message_begin);
        const Request request = build();
        // A build that returns no text ends with its own failure text. An empty string still
        // counts as text and is sent.
        if (!request.text) return fail(request.failure);
        log_line("请求报文:" + mask_secrets(*request.text));
        line(message.frame.waiting);
        answer = exchange(client, *request.text, AErrmsg);
        log_line("返回报文:" + answer.reply);
        line(message.frame.parsing);
        // after_reply runs before the code is judged, so its logging and context updates happen on
        // both success and failure.
        after_reply(answer.reply, answer.parsed.respCode, answer.parsed.respMsg);
        AReCode = answer.parsed.respCode;
        // The result is done (1 for the authorisation, 0 for the pushes) only on "000000",
        // otherwise -1.
        int result = message.done;
        if (answer.parsed.respCode == "000000") {
            // On success, the platform's message replaces the raw reply that exchange left in
            // AErrmsg.
            AErrmsg = answer.parsed.respMsg;
            show_if_asked(
                message.done_title,
                "respCode:[" + answer.parsed.respCode + "] respMsg:[" + answer.parsed.respMsg + "]",
                answer.reply);
        } else {
            result = -1;
            AErrmsg = prefix + "调用" + file + std::string(message.failed) +
                      "错误码:" + answer.parsed.respCode + " 错误信息:" + answer.parsed.respMsg;
            log_line(AErrmsg.str());
            show_if_asked(message.done_title, AErrmsg.str(), answer.reply);
        }
        line(message.frame.message_end);
        return result;
    } catch (const std::exception& e) {
        log_line("调用" + file + "异常:" + std::string(e.what()));
        return fail(prefix + "加载" + file + "失败！");
    }
}

}  // namespace paxtide::channels::mobile_insurance
