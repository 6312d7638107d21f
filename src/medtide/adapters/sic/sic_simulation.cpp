/*
 * Builds the fixed JSON texts the YH adapter answers with in local simulation: a sample card,
 * transaction replies chosen by interface number, a self-pay success and a refused mobile
 * reversal. Every success reply comes from one helper, so all of them share the same retCode
 * "0000" and retMsg shape. The texts are constants, and no state is kept between calls.
 */
#include "medtide/adapters/sic/sic_simulation.h"

namespace medtide::adapters::sic {
namespace {

// Writes {"retCode":"0000","retMsg":"<message>"} and puts `more` right before the closing brace,
// so `more` must begin with a comma and hold whole members. Neither text is escaped, so a quote in
// either would break the JSON. For example, success("x") gives {"retCode":"0000","retMsg":"x"}.
std::string success(const char* message, const char* more = "") {
    return std::string(R"({"retCode":"0000","retMsg":")") + message + "\"" + more + "}";
}

}  // namespace

std::string simulated_card_reply() {
    return R"({"pWarnmsg":"","pErrmsg":"","pIssuedeptid":"350100","pIssuedate":"20200101",)"
           R"("pCardtype":"2","pCardno":"SIM000000001","pIdtype":"01","pId":"350100199001010000",)"
           R"("pName":"模拟参保人","pSex":"1","pBirthdate":"19900101","pCompany":"模拟单位",)"
           R"("pAddress":"模拟地址1号","pTelephone":"00000000000",)"
           R"("pStatusMsg":{"cardno":"SIM000000001","id0000":"350100199001010000",)"
           R"("xming0":"模拟参保人","xbie00":"1","xbmc00":"男","zjlx00":"01","zjlxmc":"居民身份证",)"
           R"("fzxbm0":"350100","fzxmc0":"模拟医保中心","psn_no":"SIMPSN0001","cblx00":"310",)"
           R"("yblbmc":"职工基本医疗保险","gzztlb":"1","gzztmc":"在职","sfjzfp":"0",)"
           R"("csrq00":"19900101","grzhye":"100.00"}})";
}

std::string simulated_trans_reply(double interface_number) {
    // The cast truncates toward zero, so both 20021.0 and 20021.9 choose the 20021 case.
    const int n = static_cast<int>(interface_number);
    switch (n) {
        case 20021:
            return success("模拟交易成功！",
                           R"(,"card_no":"SIM000000001","id_no":"350100199001010000",)"
                           R"("xming0":"模拟参保人","xbie00":"1","xbmc00":"男","zjlx00":"01",)"
                           R"("zjlxmc":"居民身份证","fzxbm0":"350100","fzxmc0":"模拟医保中心",)"
                           R"("psn_no":"SIMPSN0001","cblx00":"310","yblbmc":"职工基本医疗保险",)"
                           R"("gzztlb":"1","gzztmc":"在职","sfjzfp":"0","birthday":"19900101",)"
                           R"("grzhye":"100.00")");
        case 20022:
            // This reply is written out in full because the helper can only produce retCode
            // "0000".
            return R"({"retCode":"9799","retMsg":"模拟入院登记失败！"})";
        case 20023:
            return success("模拟入院登记冲销成功！");
        case 20024:
        // 20024 falls through, so it gives the same settlement reply as 20025.
        case 20025:
            return success("本地模拟结算成功！");
        case 20027:
            return success("出院登记成功！");
        default:
            return success("模拟交易成功！");
    }
}

std::string self_pay_trans_reply() {
    return success("模拟交易成功！");
}

std::string simulated_mobile_cancel_reply() {
    return R"({"encryptType":"PLAIN","param":null,"respCode":"040019","respMsg":"原消费流水不存在"})";
}

}  // namespace medtide::adapters::sic
