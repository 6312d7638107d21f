// The settlement interface's way into its flows: the vendor and card-reading
// hand-overs that need no host form, the host form and its binding, the
// context prepared from the request, the routes of the mobile settlement and
// the daily list, and the settlement dictionary of the multi-point path.
#include <optional>

#include "medtide/context/insurance_context.h"
#include "medtide/context/insurance_parameters.h"
#include "medtide/context/interface_names.h"
#include "medtide/context/key_text.h"
#include "medtide/context/ybjk_log.h"
#include "medtide/flows/entry_points.h"
#include "medtide/forms/ybjk_dialogs.h"
#include "medtide/hospital/insurance_lookups.h"

namespace medtide {
namespace {

// The hospital whose outpatient charges with an order serial always go to
// the VM platform.
constexpr std::string_view kVmHospital = "408527";

// The routing keys, read before anything else.
void read_routing_keys(const SettlementCall& call) {
    TJkxx.JKLXBH = read_number_key(call.AInPara, "JKLXBH");
    TJkxx.JKLX00 = read_key(call.AInPara, "JKLX00");
    TJkxx.DDLSH0_In = read_key(call.AInPara, "DDLSH0");
    TJkxx.FactoryCode = read_key(call.AInPara, "FactoryCode");
    TJkxx.MainFormHandle = read_whole_number_key(call.InOther, "MainFormHandle");
}

}  // namespace

void prepare_settlement_context(TFrmYBJKMain& form, const SettlementCall& call) {
    ResetJkxx();
    TJkxx.Log_Title = std::string(kDdjsLogTitle);
    TJkxx.ZDMC00 = std::string(kDdjsDictionary);
    TJkxx.XTDM00 = call.PXTDM00;
    TJkxx.InData = call.AInPara;
    TJkxx.InOther = call.InOther;
    read_routing_keys(call);
    TJkxx.JKLXMC = Get_DDJS_JKMC(TJkxx.JKLXBH, "0");

    const std::string& in = call.AInPara;
    TJkxx.MZZYBZ = read_key(in, "MZZYBZ");
    TJkxx.CZY000 = read_number_key(in, "CZY000");
    TJkxx.CZYXM0 = read_key(in, "CZYXM0");
    TJkxx.CZYKS0 = read_number_key(in, "CZYKS0");
    TJkxx.BRID00 = read_number_key(in, "BRID00");
    TJkxx.ZYGHID = read_number_key(in, "ZYGHID");
    TJkxx.CARDNO = read_key(in, "CARDNO");
    TJkxx.KSRQ00 = read_key(in, "KSRQ00");
    TJkxx.JSRQ00 = read_key(in, "JSRQ00");
    TJkxx.JZDH00 = read_number_key(in, "JZDH00");
    TJkxx.YBGHH0 = read_key(in, "YBGHH0");
    TJkxx.YBDJH0 = read_key(in, "YBDJH0");
    TJkxx.COMMIT = read_key(in, "COMMIT");
    TJkxx.CZMK00 = read_key(in, "CZMK00");
    TJkxx.CZLX00 = read_key(in, "CZLX00");
    TJkxx.DDJSCZJE = read_number_key(in, "DDJSCZJE");
    // A request without the key keeps the reset's "N": error dialogs shown.
    if (std::string SFZDJD = read_key(in, "SFZDJD"); !SFZDJD.empty()) {
        TJkxx.SFZDJD = std::move(SFZDJD);
    }
    TJkxx.BKE284 = read_key(in, "BKE284");
    TJkxx.DDJSCZY = read_number_key(in, "DDJSCZY");
    TJkxx.DDJSCZYXM = read_key(in, "DDJSCZYXM");
    TJkxx.MKDM00 = read_key(in, "MKDM00");

    TJkxx.YYID00 = Get_YYID00(form.Qrycomm);
}

int32_t settlement_interface(const SettlementCall& call) {
    read_routing_keys(call);
    if (TJkxx.FactoryCode == "VMIE" || TJkxx.FactoryCode == "VMEXE") {
        return flows::new_vm_vendor(call);
    }
    if (TJkxx.FactoryCode == "YB") return flows::yb_vendor(call);
    if (TJkxx.JKLXBH == 20005) return flows::async_card_reading(call);

    std::optional<HostFormScope> host(std::in_place, call.HNDL00, call.HISDb);
    TFrmYBJKMain& form = host->form();
    if (!form.bound()) {
        TJkxx.Err_Detail = "数据库链接异常:" + form.bind_error();
        ShowMsgBox("调用DLL异常", TJkxx.Err_Detail, TJkxx.Err_Detail);
        call.ReturnErrMsg.write(TJkxx.Err_Detail);
        return 0;
    }

    prepare_settlement_context(form, call);

    if (TJkxx.JKLXBH == 20015) return flows::mobile_settlement_reversal(form, call);
    if (TJkxx.JKLX00 == "RQDSC") {
        // The daily list makes a host form of its own; only one exists at a
        // time.
        host.reset();
        return flows::daily_list_upload(call);
    }
    if (TJkxx.JKLX00 == "YD") return flows::mobile_settlement(form, call);

    Set_DDJSJK_Param(form.Qrycomm, kDdjsDictionary);
    if (!TJkxx.DDLSH0_In.empty() && TJkxx.MZZYBZ == "0" && TJkxx.JKLXBH == 20014 &&
        TJkxx.YYID00 == kVmHospital) {
        TJkxx.DDJSCJBM = "VM";
    }
    return flows::multi_point_settlement(form, call);
}

}  // namespace medtide
