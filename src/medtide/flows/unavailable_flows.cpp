// Flows that are not part of this build yet. Each answers what its flow
// answers when it cannot start (a failed step: 0 or false), with a message
// output that says the flow is not in this version, and writes that to the
// insurance log when the switch of its settings is on ("Y"): before the flow
// has loaded its dictionary the switch is unknown, so nothing is logged. Each
// is replaced by its flow as the flow lands.
#include <string>

#include "medtide/context/insurance_context.h"
#include "medtide/context/ybjk_log.h"
#include "medtide/flows/export_flows.h"

namespace medtide::flows {
namespace {

constexpr std::string_view kNotInBuild = ":本版本未包含该业务流程,未执行";

int32_t unavailable(std::string_view flow, std::string_view folder, std::string_view log_open,
                    const TextOut* message) {
    const std::string text = std::string(flow) + std::string(kNotInBuild);
    if (log_open == "Y") WriteYBJKLog(text, folder, "Y");
    if (message != nullptr) message->write(text);
    return 0;
}

// The routes of the settlement interface taken before its dictionary is read.
int32_t settlement_route(std::string_view flow, const SettlementCall& call) {
    return unavailable(flow, kDdjsLogTitle, "", &call.ReturnErrMsg);
}

// The uploads answer through the entry point, which hands the message on;
// each upload flow reads its own dictionary, so no switch is known here.
bool upload(std::string_view flow) {
    TYbjk.ERRMSG = std::string(flow) + std::string(kNotInBuild);
    return unavailable(flow, "", "", nullptr) != 0;
}

}  // namespace

int32_t new_vm_vendor(const SettlementCall& call) {
    return settlement_route("多点结算(新VM厂商)", call);
}
int32_t yb_vendor(const SettlementCall& call) {
    return settlement_route("多点结算(YB厂商)", call);
}
int32_t mobile_settlement_reversal(TFrmYBJKMain&, const SettlementCall& call) {
    return settlement_route("移动医保结算冲销", call);
}
int32_t mobile_settlement(TFrmYBJKMain&, const SettlementCall& call) {
    return settlement_route("移动医保结算", call);
}
int32_t daily_list_upload(const SettlementCall& call) {
    return settlement_route("日清单上传", call);
}
int32_t multi_point_settlement(TFrmYBJKMain&, const SettlementCall& call) {
    return unavailable("多点结算业务", kDdjsLogTitle, TJkxx.Log_Open, &call.ReturnErrMsg);
}

bool Send_BASY(MED_HWND, hisdb*, const TextOut&, std::string_view, double) {
    return upload("病案首页上传");
}
bool Cancel_BASY(MED_HWND, hisdb*, const TextOut&, std::string_view, double) {
    return upload("病案首页撤销");
}
bool Send_ZYCDRG(MED_HWND, hisdb*, const TextOut&, std::string_view, double) {
    return upload("CDRG数据上传");
}
bool Cancel_ZYCDRG(MED_HWND, hisdb*, const TextOut&, std::string_view, double) {
    return upload("CDRG数据撤销");
}
bool Send_ZYCDRG_SH(MED_HWND, hisdb*, const TextOut&, std::string_view, double) {
    return upload("CDRG数据上报审核");
}
bool outpatient_settlement_resend(MED_HWND, hisdb*) {
    return upload("门诊结算补传");
}

int32_t XNHKSJB_ZY(TFrmYBJKMain&, const NcmsCall& call) {
    // The companion library's settings are its own: no switch is known here.
    return unavailable("新农合跨省结算", "", "", &call.out.PERRMSG);
}
int32_t YBSYJK_NEW_ZY(TFrmYBJKMain&, const InpatientOutputs& out) {
    return unavailable("医保生育(新)接口", "医保生育(新)接口日志", TXtcs.Log_Open, &out.PERRMSG);
}

}  // namespace medtide::flows
