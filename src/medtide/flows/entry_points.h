// What each export does between the call frame and its flow: the routing,
// host form, context reset and settings of every insurance call.
#pragma once

#include <cstdint>
#include <string>

#include "medtide/flows/export_flows.h"

namespace medtide {

// The multi-point settlement interface: routes the request, creates and binds
// the host form (a failed binding is shown as "数据库链接异常:" and answers 0),
// prepares the context from the request keys, loads the settlement
// dictionary and hands over to the flow of the request.
int32_t settlement_interface(const SettlementCall& call);

// The context of a settlement call: reset, the dictionary's name, the call's
// texts and every request key in its field, the hospital id.
void prepare_settlement_context(TFrmYBJKMain& form, const SettlementCall& call);

// The upload entry points. A failed database binding is noted in the log and
// the selected flow still runs; an unknown kind runs no flow. Result 1 when
// the flow succeeded.
struct UploadRequest {
    MED_HWND HNDL00;
    hisdb* HISDb;
    // His_Basy_YBJK: the version code, and only the front-page kinds.
    bool front_page_only;
    std::string XTDM00;
    std::string JKLX00;
    double CZY000;
    std::string ZYBRXX;
    const TextOut& PID0000;
    // Written only with a message a flow left in TYbjk.ERRMSG; otherwise
    // the host's buffer stays as passed.
    const TextOut& PERRMSG;
};
int32_t upload_entry(const UploadRequest& request);

// The NCMS entry point: a host form bound to the host's connection (a failed
// binding escapes as an error), then the flow.
int32_t ncms_entry(const NcmsCall& call);

// The maternity entry point: host form, reset, the request and the interface's
// names and settings in TYbjk and TXtcs, the admission in TBrxx, then the flow.
struct MaternityRequest {
    MED_HWND HNDL00;
    hisdb* HISDb;
    double PJKLXBH, PCZY000;
    std::string PCZYXM0;
    double PBRID00, PZYID00;
    std::string PZYH000;
    double PHJJE00, PJZDH00, PID0000;
    std::string PINCS00, PCOMMIT;
    InpatientOutputs out;
};
int32_t maternity_entry(const MaternityRequest& request);

}  // namespace medtide
