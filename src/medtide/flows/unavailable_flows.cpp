// Flows that are not part of this build yet. Each writes one line to the
// insurance log saying so and answers what its flow answers when it cannot
// start (a failed step: 0 or false), leaving the outputs as the entry point
// set them. Each is replaced by its flow as the flow lands.
#include <string>

#include "medtide/context/ybjk_log.h"
#include "medtide/flows/export_flows.h"

namespace medtide::flows {
namespace {

constexpr std::string_view kNotInBuild = ":本版本未包含该业务流程,未执行";

int32_t unavailable(std::string_view flow, std::string_view folder) {
    WriteYBJKLog(std::string(flow) + std::string(kNotInBuild), folder, "Y");
    return 0;
}

}  // namespace

int32_t new_vm_vendor(const SettlementCall&) {
    return unavailable("多点结算(新VM厂商)", kDdjsLogTitle);
}
int32_t yb_vendor(const SettlementCall&) {
    return unavailable("多点结算(YB厂商)", kDdjsLogTitle);
}
int32_t mobile_settlement_reversal(TFrmYBJKMain&, const SettlementCall&) {
    return unavailable("移动医保结算冲销", kDdjsLogTitle);
}
int32_t mobile_settlement(TFrmYBJKMain&, const SettlementCall&) {
    return unavailable("移动医保结算", kDdjsLogTitle);
}
int32_t daily_list_upload(const SettlementCall&) {
    return unavailable("日清单上传", kDdjsLogTitle);
}
int32_t multi_point_settlement(TFrmYBJKMain&, const SettlementCall&) {
    return unavailable("多点结算业务", kDdjsLogTitle);
}

bool Send_BASY(MED_HWND, hisdb*, const TextOut&, std::string_view, double) {
    return unavailable("病案首页上传", "") != 0;
}
bool Cancel_BASY(MED_HWND, hisdb*, const TextOut&, std::string_view, double) {
    return unavailable("病案首页撤销", "") != 0;
}
bool Send_ZYCDRG(MED_HWND, hisdb*, const TextOut&, std::string_view, double) {
    return unavailable("CDRG数据上传", "") != 0;
}
bool Cancel_ZYCDRG(MED_HWND, hisdb*, const TextOut&, std::string_view, double) {
    return unavailable("CDRG数据撤销", "") != 0;
}
bool Send_ZYCDRG_SH(MED_HWND, hisdb*, const TextOut&, std::string_view, double) {
    return unavailable("CDRG数据上报审核", "") != 0;
}
bool outpatient_settlement_resend(MED_HWND, hisdb*) {
    return unavailable("门诊结算补传", "") != 0;
}

int32_t XNHKSJB_ZY(TFrmYBJKMain&, const NcmsCall&) {
    return unavailable("新农合跨省结算", "");
}
int32_t YBSYJK_NEW_ZY(TFrmYBJKMain&, const InpatientOutputs&) {
    return unavailable("医保生育(新)接口", "医保生育(新)接口日志");
}

}  // namespace medtide::flows
