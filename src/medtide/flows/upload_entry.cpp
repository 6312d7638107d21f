// The entry points of the inpatient uploads, the front page, the NCMS
// settlement and the maternity interface, up to their flows.
#include <cctype>

#include "medtide/adapters/file_exchange/exchange_folders.h"
#include "medtide/context/insurance_context.h"
#include "medtide/context/insurance_parameters.h"
#include "medtide/context/key_text.h"
#include "medtide/context/ybjk_log.h"
#include "medtide/flows/entry_points.h"
#include "medtide/hospital/insurance_lookups.h"

namespace medtide {
namespace {

constexpr std::string_view kMaternityLogFolder = "医保生育(新)接口日志";

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A host form whose binding failed cannot serve the call.
void require_binding(const TFrmYBJKMain& form) {
    if (!form.bound()) throw db::Error("数据库链接异常:" + form.bind_error());
}

}  // namespace

int32_t upload_entry(const UploadRequest& r) {
    ResetYbjk();
    TBrxx = PBRXX00{};
    reset_xtcs();
    TYgxx.YGBH00 = r.CZY000;
    TYbjk.JKLX00 = r.JKLX00;
    TYbjk.ZYBRXX = r.ZYBRXX;
    TYbjk.CZY000 = r.CZY000;
    if (r.front_page_only) TYbjk.XTDM00 = r.XTDM00;

    HostFormScope host(r.HNDL00, r.HISDb);
    // A remote share a flow connects is never kept beyond the call.
    file_exchange::ShareDirScope share_scope;
    TFrmYBJKMain& form = host.form();
    // The flows report their own database failures; the entry only notes it.
    if (!form.bound()) {
        WriteYBJKLog("数据库链接异常:" + form.bind_error(), "", "Y");
    }
    if (r.front_page_only) TYbjk.YYID00 = Get_YYID00(form.Qrycomm);
    read_upload_switches(form.Qrycomm);

    const PatientParameter patient = split_patient_parameter(r.ZYBRXX);
    TBrxx.BRID00 = patient.BRID00;
    TBrxx.ZYH000 = patient.ZYH000;
    TBrxx.ZYID00 = patient.ZYID00;
    TBrxx.JZDH00 = patient.JZDH00;
    TBrxx.BRCS05 = patient.BRCS05;

    const std::string kind = ascii_lower(r.JKLX00);
    const auto run = [&](auto flow) {
        return flow(r.HNDL00, r.HISDb, r.PID0000, TBrxx.BRCS05, TBrxx.ZYID00);
    };
    bool handled = false;
    if (kind == "zybasy" || kind == "gszybasy") {
        TYbjk.YBJKResult = run(flows::Send_BASY);
        handled = true;
    } else if (kind == "zybasycx" || kind == "gszybasycx") {
        TYbjk.YBJKResult = run(flows::Cancel_BASY);
        handled = true;
    }
    if (!handled && !r.front_page_only) {
        if (kind == "zycdrg") {
            TYbjk.YBJKResult = run(flows::Send_ZYCDRG);
        } else if (kind == "zycdrgcx") {
            TYbjk.YBJKResult = run(flows::Cancel_ZYCDRG);
        } else if (kind == "zycdrgsh") {
            TYbjk.YBJKResult = run(flows::Send_ZYCDRG_SH);
        } else if (kind == "yjjzsf") {
            TYbjk.YBJKResult = flows::outpatient_settlement_resend(r.HNDL00, r.HISDb);
        }
    }
    if (!TYbjk.ERRMSG.empty()) r.PERRMSG.write(TYbjk.ERRMSG.str());
    return TYbjk.YBJKResult ? 1 : 0;
}

int32_t ncms_entry(const NcmsCall& call) {
    HostFormScope host(call.HNDL00, call.HISDb);
    require_binding(host.form());
    return flows::XNHKSJB_ZY(host.form(), call);
}

int32_t maternity_entry(const MaternityRequest& r) {
    HostFormScope host(r.HNDL00, r.HISDb);
    TFrmYBJKMain& form = host.form();
    require_binding(form);
    ResetYbjk();
    TBrxx = PBRXX00{};
    reset_xtcs();

    TYbjk.JKLXBH = r.PJKLXBH;
    TYbjk.interface_code = Get_ZY_YBJKMC(form.Qrycomm, r.PJKLXBH, 0);
    TYbjk.second_code = Get_ZY_YBJKMC(form.Qrycomm, r.PJKLXBH, 1);
    TYbjk.display_name = Get_ZY_YBJKMC(form.Qrycomm, r.PJKLXBH, 2);
    TYbjk.CZY000 = r.PCZY000;
    TYbjk.CZYXM0 = r.PCZYXM0;
    TYbjk.BRID00 = r.PBRID00;
    TYbjk.ZYID00 = r.PZYID00;
    TYbjk.ZYH000 = r.PZYH000;
    TYbjk.HJJE00 = r.PHJJE00;
    TYbjk.JZDH00 = r.PJZDH00;
    TYbjk.ID0000 = r.PID0000;
    TYbjk.INCS00 = r.PINCS00;
    // The commit flag the exchange hands its message-store writers.
    TYbjk.COMMIT = r.PCOMMIT;
    TYbjk.ZXZT00 = 0;
    TYbjk.log_title = std::string(kMaternityLogFolder);
    TYbjk.YYID00 = Get_YYID00(form.Qrycomm);
    Set_YBXJK_Param(form.Qrycomm, kYbsyDictionary);
    // Name and admission number of the patient for the exchange's log.
    Get_ZY_BRXXB0(form.Qrycomm, r.PZYID00);
    return flows::YBSYJK_NEW_ZY(form, r.out);
}

}  // namespace medtide
