// The demo's regional deposit platform, as its statement client
// FZ_PreAmtClient.dll: PreAmtTrans answers a statement download
// ("upp.check.download.bill") with the statement the platform keeps for the
// day and kind, read from the folder its address names (reqUrl
// "file:///folder", file <billDate>_<billType>.txt, GBK). Any other address
// is refused: the demo reaches no real platform.
#include <iconv.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#if defined(_WIN32)
#define DEMO_CALL __stdcall
#else
#define DEMO_CALL
#endif

namespace {

constexpr std::size_t kReplyArea = 16777216;
constexpr std::string_view kFileScheme = "file://";

std::string convert(const char* to, const char* from, const std::string& text) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    std::string out(text.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t left = text.size();
    char* dst = out.data();
    std::size_t room = out.size();
    iconv(cd, &in, &left, &dst, &room);
    iconv_close(cd);
    out.resize(out.size() - room);
    return out;
}

// The platform's texts are GBK, like everything a client hands back, and
// so is the request it gets.
std::string gbk(const std::string& utf8) {
    return convert("GBK", "UTF-8", utf8);
}
std::string utf8(const std::string& gbk_text) {
    return convert("UTF-8", "GBK", gbk_text);
}

// A GBK text as a JSON string: quotes, backslashes and control characters
// escaped, two-byte characters left whole (their second byte may be a '\').
std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b >= 0x81 && b <= 0xFE && i + 1 < text.size()) {
            out += text.substr(i, 2);
            ++i;
        } else if (b == '"' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
            out += escaped;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out + "\"";
}

std::string refusal(const std::string& code, const std::string& message) {
    return R"({"errorcode":")" + code + R"(","message":)" + json_string(gbk(message)) + "}";
}

std::string answer(const char* request) {
    const nlohmann::json r =
        nlohmann::json::parse(utf8(request != nullptr ? request : ""), nullptr, false);
    if (r.is_discarded() || !r.is_object()) return refusal("99", "请求不是JSON");
    if (r.value("method", "") != "upp.check.download.bill") return refusal("98", "不支持的方法");
    const std::string url = r.value("reqUrl", "");
    if (url.rfind(kFileScheme, 0) != 0) return refusal("97", "演示平台只提供file://地址的对账明细");
    const std::string file =
        url.substr(kFileScheme.size()) + "/" + r.value("billDate", "") + "_" + r.value("billType", "") + ".txt";
    std::ifstream in(file, std::ios::binary);
    if (!in) return refusal("01", "平台没有该日的对账明细");
    std::stringstream content;
    content << in.rdbuf();
    const std::string statement = content.str();
    std::size_t lines = 0;
    std::istringstream each(statement);
    for (std::string line; std::getline(each, line);) {
        if (line.find_first_not_of(" \t\r") != std::string::npos) ++lines;
    }
    return R"({"errorcode":"00","message":)" + json_string(gbk("对账明细下载成功")) +
           R"(,"reserve1":)" + json_string(statement) + R"(,"entity":"{\"fileTotal\":\")" +
           std::to_string(lines) + R"(\"}"})";
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int DEMO_CALL PreAmtTrans(const char* request,
                                                                            char* reply) {
    std::string text = answer(request);
    if (text.size() >= kReplyArea) text = refusal("96", "对账明细超出返回区大小");
    std::memcpy(reply, text.c_str(), text.size() + 1);
    return 0;
}
