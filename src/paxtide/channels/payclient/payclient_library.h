// Calls into the hospital platform's client library (payclient.dll, on Linux
// libpayclient.so): one entry point payTrans taking a request text and
// writing its reply into the shared output area Tpoutdata.
//
// The library is looked for by file name for each call; which calls keep it
// loaded afterwards differs per caller (see each one).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/bounded_text.h"

namespace paxtide {

// The library file as this platform names it.
std::string payclient_file_name();

// Sends Apindata (UTF-8; the client gets GBK) to the client in the host
// program's folder and stores the trimmed reply in TJyxx.outParams and, cut,
// in AErrmsg. Returns the client's result (the length of the reply to use),
// or -1 when the client is missing, cannot be loaded or lacks payTrans
// (after telling the operator) or threw; AErrmsg then holds the reason. The
// set-up call (AJKLXBH = 0) leaves the client loaded for the rest of the
// process; every other call releases it.
int32_t Exe_payTrans(std::string_view Apindata, text::Counted& AErrmsg, double AJKLXBH);

// The same exchange for the callers that report failures in their outputs
// instead of to the operator: the client is looked for in the host folder,
// or in its sub-folder TJyxx.Pay_Dll_Path when that is set; the reply goes
// to AOutdata. A missing or unloadable client, or one that throws, gives -1
// with AReCode "9999" and the reason in AErrmsg and AOutdata. The service
// call keeps the client loaded; the trading call releases it.
int32_t Exe_YH_PAY_Service(std::string_view AIndata, text::Counted& AReCode, text::Counted& AErrmsg,
                           std::string& AOutdata);
int32_t Exe_YH_PAY_Trading(std::string_view AIndata, text::Counted& AReCode, text::Counted& AErrmsg,
                           std::string& AOutdata);
// The trading call that also says whether the request was handed to the
// client (`reached`): after that the platform may have acted on it,
// whatever came back.
int32_t yh_trading_exchange(std::string_view AIndata, text::Counted& AReCode,
                            text::Counted& AErrmsg, std::string& AOutdata, bool& reached);

// The client loaded for one operation of the callers that report a client
// that is missing or cannot be used in their own words (the wristband vendor
// and the mobile-insurance messages), released when the session ends.
class PayclientSession {
  public:
    enum class State { ready, missing, unloadable, no_entry };

    // Looks for the client in the host program's folder and loads it. A file
    // the loader refuses, or one without payTrans, raises nothing: the day
    // log keeps the loader's own words and why() the reason ("不能加载" +
    // file + "请拷贝该文件到应用程序目录下！" for one that cannot be loaded),
    // for the caller to report as it reports a missing client.
    PayclientSession();
    ~PayclientSession();
    PayclientSession(const PayclientSession&) = delete;
    PayclientSession& operator=(const PayclientSession&) = delete;

    State state() const { return state_; }
    const std::string& why() const { return why_; }

    // payTrans of the request (UTF-8; the client gets GBK) on a cleared
    // output area: the client's result, with its reply (UTF-8, trimmed) in
    // `reply`; nothing when the client threw. Only in state ready.
    std::optional<int32_t> trans(std::string_view request, std::string& reply);

  private:
    struct Loaded;
    std::unique_ptr<Loaded> loaded_;
    State state_ = State::missing;
    std::string why_;
};

}  // namespace paxtide
