// The VM platform's one transport: an HTTP GET of an address whose query
// string carries the request, answered with a UTF-8 JSON body.
#pragma once

#include <string>
#include <string_view>

namespace paxtide::channels::vm {

// One GET. A failed exchange leaves the reply empty and says why in `error`
// ("连接服务失败!,错误信息:" + the transport's text), also kept in
// TJyxx.OutErrStr; `outcome_unknown` when the request went out and no
// answer came back, so the platform may have acted on it. HTTPS peers are
// verified (PAXTIDE_CA_FILE); the whole exchange may take the services'
// time-out (PAXTIDE_SERVICE_TIMEOUT_MS).
struct Answer {
    std::string reply;
    std::string error;
    bool outcome_unknown = false;
    // The request left this machine (false: the platform never saw it).
    bool sent = false;
};
Answer get(std::string_view url);

}  // namespace paxtide::channels::vm
