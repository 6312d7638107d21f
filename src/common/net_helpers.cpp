/*
 * Wraps the platform's address lookup and HTTP client for the text toolkit.
 */
#include "common/net_helpers.h"

#include "common/utf8.h"
#include "platform/host_address.h"
#include "platform/http_client.h"

namespace text {

std::string GetHostIP() {
    return platform::host_ipv4();
}

std::string IdHTTPGet(std::string_view UrlStr, std::string& FerrStr) {
    FerrStr.clear();
    platform::HttpRequest request;
    request.url = std::string(UrlStr);
    platform::HttpResponse response = platform::http_send(request);
    std::string failure;
    if (!response.ok) {
        failure = response.error;
    } else if (!is_valid_utf8(response.body)) {
        failure = "reply is not valid UTF-8";
    } else {
        return std::move(response.body);
    }
    FerrStr = "连接服务失败!,错误信息:" + failure;
    return {};
}

}  // namespace text
