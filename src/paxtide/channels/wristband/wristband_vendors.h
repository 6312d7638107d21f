// The wristband bedside-card vendors ("腕带付床头卡"): for an inpatient, a
// vendor issues the payment code (a QR address and picture, or a wristband
// key and address) that the host prints on the wristband or the bedside
// card. The order's sent field rows go to the vendor; what it returns goes
// into the order's returned rows and the payment log.
//   JKZL  (健康之路)  a form POST to TJyxx.serveraddr, an XML reply;
//   YHKJ  (易惠科技)  the platform client payclient.dll, JSON;
//   QROVM (QroVomar)  the SOAP service WlzfWsPort at TJyxx.serveraddr, JSON.
// Each runs its canned reply instead when TJyxx.SFMNJH is "Y".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/bounded_text.h"
#include "db/query.h"

namespace paxtide::channels {

// The vendor's payment code for wristband order ADDLSH0: AQuery00 reads the
// order's rows, AQuery01 writes the payment log; respCode and RespMessag
// receive the vendor's code and message, PMsgMx0 its reply. True when the
// vendor's success code came back ("10000", "000000", "200"). AZYID00 is not
// used: the order names the admission.
bool Exe_JKZL_WDFCTK(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02, double AZYID00,
                     std::string_view ADDLSH0, text::Counted& respCode, text::Counted& RespMessag,
                     std::string& PMsgMx0);
bool Exe_YHKJ_WDFCTK(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02, double AZYID00,
                     std::string_view ADDLSH0, text::Counted& respCode, text::Counted& RespMessag,
                     std::string& PMsgMx0);
bool Exe_QROVM_WDFCTK(db::Query& AQuery00, db::Query& AQuery01, db::Query& AQuery02, double AZYID00,
                      std::string_view ADDLSH0, text::Counted& respCode, text::Counted& RespMessag,
                      std::string& PMsgMx0);

// The JKZL vendor's form POST of the fields ("key=value", UTF-8 values) to
// AUrlStr: true with the reply in FOutStr when it completed; otherwise
// false, FOutStr "调用POST服务异常:" + the transport's error.
bool Exe_JKZL_WDFCTK_IdHTTP_Post(std::string_view AUrlStr, const std::vector<std::string>& AFields,
                                 std::string& FOutStr);

}  // namespace paxtide::channels
