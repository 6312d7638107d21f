#include "paxtide/channels/vm/vm_transport.h"

#include <string>

#include "common/utf8.h"
#include "paxtide/channels/peer_settings.h"
#include "paxtide/context/transaction_context.h"
#include "platform/http_client.h"

namespace paxtide::channels::vm {

Answer get(std::string_view url) {
    TJyxx.OutErrStr.clear();
    platform::HttpResponse response = platform::http_send({.url = std::string(url),
                                                           .timeout_ms = service_timeout_ms(),
                                                           .ca_file = peer_ca_file()});
    Answer answer;
    answer.sent = response.request_sent;
    std::string failure;
    if (!response.ok) {
        failure = response.error;
        // The transport gave up before a whole reply arrived (no status, or
        // a reply cut off): once the request went out, the platform may have
        // carried it out.
        const bool cut_off = response.status == 0 ||
                             response.error != "HTTP " + std::to_string(response.status);
        answer.outcome_unknown = response.request_sent && cut_off;
    } else if (!text::is_valid_utf8(response.body)) {
        failure = "reply is not valid UTF-8";
    } else {
        answer.reply = std::move(response.body);
        return answer;
    }
    answer.error = "连接服务失败!,错误信息:" + failure;
    TJyxx.OutErrStr = answer.error;
    return answer;
}

}  // namespace paxtide::channels::vm
