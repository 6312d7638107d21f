// The seven exports: argument marshalling and the call frame. Each export
// reads its texts, presets its outputs and hands over to its entry point.
#include <string>

#include "medtide.h"
#include "medtide/context/ybjk_log.h"
#include "medtide/exports/call_frame.h"
#include "medtide/flows/entry_points.h"

using namespace medtide;

extern "C" {

// Presets an empty serial, the code "failure" and an empty message. It names the multi-point log
// title, so the renderer's log lines for this call carry the "DDJK_" or "YDJK_" prefix. A refused
// or failed call returns 0.
MED_API int32_t MED_CALL His_YBJSJK_Interface_Public(
    MED_HWND HNDL00, MED_HISDB HISDb, MED_TEXT PXTDM00, MED_CTEXT AInPara, MED_CTEXT InOther,
    MED_TEXT_OUT ReturnDDLSH0, MED_CAPACITY ReturnDDLSH0_capacity, MED_TEXT_OUT ReturnCode,
    MED_CAPACITY ReturnCode_capacity, MED_TEXT_OUT ReturnErrMsg,
    MED_CAPACITY ReturnErrMsg_capacity) {
    // Each TextOut pairs a host buffer with its capacity. They are locals referenced by both the
    // frame's presets and the body lambda, and run_export calls the lambda before returning, so
    // the references stay valid.
    const TextOut ddlsh(ReturnDDLSH0, ReturnDDLSH0_capacity), code(ReturnCode, ReturnCode_capacity),
        errMsg(ReturnErrMsg, ReturnErrMsg_capacity);
    // run_export writes the presets before it checks for a running call, so even a refused call
    // leaves "failure" in ReturnCode.
    return run_export(
        {"His_YBJSJK_Interface_Public",
         HNDL00,
         {{ddlsh, ""}, {code, "failure"}, {errMsg, ""}},
         0,
         kDdjsLogTitle},
        [&] {
            // PXTDM00 is read as counted text, while AInPara and InOther are read as
            // zero-terminated text.
            return settlement_interface(SettlementCall{HNDL00, HISDb, counted_in(PXTDM00),
                                                       ctext_in(AInPara), ctext_in(InOther), ddlsh,
                                                       code, errMsg});
        });
}

// The unnamed parameters take up the 46 stack slots that the host declares and are otherwise
// ignored. Both the body and the failure result are -1, so every call returns -1.
MED_API int32_t MED_CALL His_YBJSJK_NEW(
    MED_HWND HNDL00, MED_HISDB, MED_TEXT, MED_TEXT, MED_TEXT, MED_TEXT, double, MED_TEXT, double,
    double, double, MED_TEXT, MED_TEXT, MED_TEXT, double, double, double, MED_TEXT, MED_TEXT,
    MED_TEXT, MED_TEXT, MED_TEXT, MED_TEXT, MED_TEXT, MED_TEXT, MED_TEXT, MED_TEXT, MED_TEXT,
    MED_TEXT, MED_TEXT, MED_TEXT, MED_TEXT_OUT out_39, MED_CAPACITY out_39_capacity,
    MED_TEXT_OUT out_41, MED_CAPACITY out_41_capacity, MED_TEXT_OUT out_43,
    MED_CAPACITY out_43_capacity, MED_TEXT_OUT out_45, MED_CAPACITY out_45_capacity) {
    // Kept for hosts that still declare it; it answers "not supported".
    const TextOut o1(out_39, out_39_capacity), o2(out_41, out_41_capacity),
        o3(out_43, out_43_capacity), o4(out_45, out_45_capacity);
    // The second output is preset to "99" and the other three are emptied before the body runs.
    return run_export({"His_YBJSJK_NEW", HNDL00, {{o1, ""}, {o2, "99"}, {o3, ""}, {o4, ""}}, -1},
                      [] { return -1; });
}

// The unnamed parameters fill the 15 stack slots of the host declaration. Every call returns -1
// with "99" in the first output.
MED_API int32_t MED_CALL His_YBJSJK_NEW_Service(MED_HWND HNDL00, MED_HISDB, MED_TEXT, MED_TEXT,
                                                double, MED_TEXT, double, double,
                                                MED_TEXT_OUT out_12, MED_CAPACITY out_12_capacity,
                                                MED_TEXT_OUT out_14, MED_CAPACITY out_14_capacity) {
    const TextOut o1(out_12, out_12_capacity), o2(out_14, out_14_capacity);
    // Without log_title, the context's log name is cleared for the call, so the renderer's lines
    // go to the default folder without a prefix.
    return run_export({"His_YBJSJK_NEW_Service", HNDL00, {{o1, "99"}, {o2, ""}}, -1},
                      [] { return -1; });
}

// With no presets, the host's buffers keep their contents unless the flow writes them. Failure
// returns 0. PBYRC00 and the two reserved integers are read by nothing but keep the 13 slots.
MED_API int32_t MED_CALL His_ZY_YBJK_Send(MED_HWND HNDL00, MED_HISDB HISDb, MED_HOSTTEXT PJKLX00,
                                          MED_HOSTTEXT /*PBYRC00*/, double PCZY000,
                                          MED_HOSTTEXT PZYBRXX, MED_TEXT_OUT PID0000,
                                          MED_CAPACITY PID0000_capacity, MED_TEXT_OUT PERRMSG,
                                          MED_CAPACITY PERRMSG_capacity, int32_t /*reserved_12*/,
                                          int32_t /*reserved_13*/) {
    // The outputs are the host's: the record id is written only by a flow
    // that produced one, the message only by a flow that has one to give.
    const TextOut id(PID0000, PID0000_capacity), message(PERRMSG, PERRMSG_capacity);
    // The lambda captures by reference and runs inside run_export, so the converted host texts and
    // outputs outlive it.
    return run_export({"His_ZY_YBJK_Send", HNDL00, {}, 0}, [&] {
        // Host texts are length-prefixed; a null pointer or a non-positive length gives the empty
        // text. This export passes false and an empty text where His_Basy_YBJK passes true and its
        // PXTDM00.
        return upload_entry(UploadRequest{HNDL00, HISDb, false, "", host_text_in(PJKLX00), PCZY000,
                                          host_text_in(PZYBRXX), id, message});
    });
}

MED_API int32_t MED_CALL His_Basy_YBJK(MED_HWND HNDL00, MED_HISDB HISDb, MED_HOSTTEXT PXTDM00,
                                       MED_HOSTTEXT PJKLX00, MED_HOSTTEXT /*PBYRC00*/,
                                       double PCZY000, MED_HOSTTEXT PZYBRXX, MED_TEXT_OUT PID0000,
                                       MED_CAPACITY PID0000_capacity, MED_TEXT_OUT PERRMSG,
                                       MED_CAPACITY PERRMSG_capacity, int32_t /*reserved_13*/,
                                       int32_t /*reserved_14*/) {
    const TextOut id(PID0000, PID0000_capacity), message(PERRMSG, PERRMSG_capacity);
    // As with His_ZY_YBJK_Send, there are no presets and failure returns 0, and the call takes 14
    // slots.
    return run_export({"His_Basy_YBJK", HNDL00, {}, 0}, [&] {
        return upload_entry(UploadRequest{HNDL00, HISDb, true, host_text_in(PXTDM00),
                                          host_text_in(PJKLX00), PCZY000, host_text_in(PZYBRXX),
                                          id, message});
    });
}

// Presets the status to "0" and empties the serial, message and reply. A refused or failed call
// returns -1. The arguments fill 29 stack slots.
MED_API int32_t MED_CALL His_XNHKSJB_ZY(MED_HWND HNDL00, MED_HISDB HISDb, MED_TEXT PXTDM00,
                                        double PJKLXBH, double PCZY000, MED_TEXT PCZYXM0,
                                        double PCZYKS0, double PBRID00, double PZYID00,
                                        MED_TEXT PZYH000, double PJZDH00, MED_TEXT PQROZDH,
                                        MED_TEXT PZJBH00, MED_TEXT PCHQDBM, MED_TEXT PINCS00,
                                        MED_TEXT_OUT PDDLSH0, MED_CAPACITY PDDLSH0_capacity,
                                        MED_TEXT_OUT PZXZT00, MED_CAPACITY PZXZT00_capacity,
                                        MED_TEXT_OUT PERRMSG, MED_CAPACITY PERRMSG_capacity,
                                        MED_TEXT_OUT PFHXX00, MED_CAPACITY PFHXX00_capacity) {
    // The four outputs are built before run_export so that the presets and the body write the same
    // buffers.
    const TextOut ddlsh(PDDLSH0, PDDLSH0_capacity), status(PZXZT00, PZXZT00_capacity),
        errMsg(PERRMSG, PERRMSG_capacity), reply(PFHXX00, PFHXX00_capacity);
    return run_export(
        {"His_XNHKSJB_ZY", HNDL00, {{ddlsh, ""}, {status, "0"}, {errMsg, ""}, {reply, ""}}, -1},
        [&] {
            // Every text argument is counted text. The outputs go over as one group, in the order
            // serial, status, message, reply.
            return ncms_entry(NcmsCall{HNDL00,
                                       HISDb,
                                       counted_in(PXTDM00),
                                       PJKLXBH,
                                       PCZY000,
                                       counted_in(PCZYXM0),
                                       PCZYKS0,
                                       PBRID00,
                                       PZYID00,
                                       counted_in(PZYH000),
                                       PJZDH00,
                                       counted_in(PQROZDH),
                                       counted_in(PZJBH00),
                                       counted_in(PCHQDBM),
                                       counted_in(PINCS00),
                                       {ddlsh, status, errMsg, reply}});
        });
}

// PXTDM00 and PCZYKS0 are not used but keep the 31 slots of the host declaration.
MED_API int32_t MED_CALL His_YBSYJK_NEW_ZY(MED_HWND HNDL00, MED_HISDB HISDb, MED_TEXT /*PXTDM00*/,
                                           double PJKLXBH, double PCZY000, MED_TEXT PCZYXM0,
                                           double /*PCZYKS0*/, double PBRID00, double PZYID00,
                                           MED_TEXT PZYH000, double PHJJE00, double PJZDH00,
                                           double PID0000, MED_TEXT PINCS00, MED_TEXT PCOMMIT,
                                           MED_TEXT_OUT PDDLSH0, MED_CAPACITY PDDLSH0_capacity,
                                           MED_TEXT_OUT PZXZT00, MED_CAPACITY PZXZT00_capacity,
                                           MED_TEXT_OUT PERRMSG, MED_CAPACITY PERRMSG_capacity,
                                           MED_TEXT_OUT PFHXX00, MED_CAPACITY PFHXX00_capacity) {
    const TextOut ddlsh(PDDLSH0, PDDLSH0_capacity), status(PZXZT00, PZXZT00_capacity),
        errMsg(PERRMSG, PERRMSG_capacity), reply(PFHXX00, PFHXX00_capacity);
    // Unlike His_XNHKSJB_ZY, the status is preset empty rather than "0". Failure is -1.
    return run_export(
        {"His_YBSYJK_NEW_ZY", HNDL00, {{ddlsh, ""}, {status, ""}, {errMsg, ""}, {reply, ""}}, -1},
        [&] {
            // PHJJE00, PJZDH00 and PID0000 are handed over as reals unchanged, and PINCS00 and
            // PCOMMIT as counted text.
            return maternity_entry(MaternityRequest{HNDL00,
                                                    HISDb,
                                                    PJKLXBH,
                                                    PCZY000,
                                                    counted_in(PCZYXM0),
                                                    PBRID00,
                                                    PZYID00,
                                                    counted_in(PZYH000),
                                                    PHJJE00,
                                                    PJZDH00,
                                                    PID0000,
                                                    counted_in(PINCS00),
                                                    counted_in(PCOMMIT),
                                                    {ddlsh, status, errMsg, reply}});
        });
}

}  // extern "C"
