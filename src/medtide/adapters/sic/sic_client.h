// The calls into the YH vendor's client library SicClient.dll: the two
// server addresses, the card reading and the transaction. The library is
// looked for in the host folder, or in its sub-folder DllPathName when that
// setting is given, loaded for one call and released right after it.
//
// Each call reads its answer from output areas of its own, cleared before
// the call; a text the library returns through its own pointer is copied
// before the library is released. A missing file, a file that does not load
// and an exception inside the library become a failed status with the
// call's message; a library without the entry point raises (the system's
// text), for the caller to fail its call on.
//
// While the asynchronous card reading holds the library (card_reading_worker.h),
// no other call reaches it: each answers status -1 with kReadingInProgress.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace medtide::adapters::sic {

// The reply area of the reading and the transaction: 20 480 bytes of text
// and the terminating zero. The server-address calls answer in two areas of
// 2 049 bytes, the warning and the error.
inline constexpr std::size_t kReplyAreaSize = 20481;
inline constexpr std::size_t kServerTextAreaSize = 2049;

inline constexpr std::string_view kReadingInProgress =
    "多点结算异步读卡正在进行,请等待读卡结束后再试!";

// Where a call writes its log lines.
using LogSink = std::function<void(std::string_view line)>;

// The folder SicClient is looked for in, from the settings (DllPathName).
std::string sic_folder();

// The answer of a server-address call: the status (0 success), the error
// text trimmed and cut to 200 characters, and "警告信息:" + warning + "
// 错误信息:" + error cut to 200 characters.
struct ServerAddressAnswer {
    int32_t status = -1;
    std::string short_message;
    std::string long_message;
};

// sic_SetServerAddr with Server_main and Port_main of the settings.
ServerAddressAnswer Exe_sic_SetServerAddr();
// sic_SetServerAddrPre with Server_back and Port_back.
ServerAddressAnswer Exe_sic_SetServerAddrPre();

// The card reading: ykt_readcard_dev_info with the card-reading parameter
// text; the card reply (JSON) lands in AReply, a failure's text in AMessage.
// AMode "1" is the asynchronous reading of the worker, "0" the normal one
// (they differ in the title of their log lines). The folder and the log are
// given by the caller, so that the worker needs nothing of the context.
struct CardReadCall {
    std::string mode = "0";
    std::string request;
    std::string folder;
    LogSink log;
    // The worker's own call, made while it holds the library.
    bool by_worker = false;
};
int32_t Exe_ykt_readcard_dev_info(const CardReadCall& call, std::string& AReply,
                                  std::string& AMessage);

// The transaction: sicTrans with the request; its status text ("0000"
// success, "-1" when the library could not be called) is returned, the JSON
// reply lands in AReply (empty on a failure) and a failure's text in
// AMessage.
std::string Exe_sicTrans(std::string_view ARequest, std::string& AReply, std::string& AMessage);

// True while the asynchronous card reading holds the library.
bool sic_reading_in_progress();
// The worker takes the library before it starts and gives it back when it
// has reported; false when a reading already holds it.
bool claim_for_reading();
void release_after_reading();

}  // namespace medtide::adapters::sic
