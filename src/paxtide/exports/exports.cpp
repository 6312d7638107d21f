// The thirteen exports: argument marshalling and the call frame. Each export
// loads its settings, copies its arguments into the transaction context and
// hands over to its flow.
#include <string>

#include "paxtide.h"
#include "paxtide/context/system_parameters.h"
#include "paxtide/context/transaction_context.h"
#include "paxtide/exports/call_frame.h"
#include "paxtide/flows/export_flows.h"

using namespace paxtide;

namespace {

// The outpatient/inpatient flag passed to the settings load and stored in TJyxx.MZZYBZ.
// His_QroPay_Service and the exports ending in _MZ use this value, and the _ZY exports use
// kInpatient. Exports that take a PMZZYBZ argument use the caller's text instead.
constexpr std::string_view kOutpatient = "0";
constexpr std::string_view kInpatient = "1";

// Copies the operator and interface identity into the global transaction context. Text arguments
// pass through counted_in, which turns the host's counted GBK form into UTF-8. The reals are
// stored unchanged.
void copy_operator(PAX_TEXT PXTDM00, double PJKLXBH, double PCZY000, PAX_TEXT PCZYXM0,
                   double PCZYKS0) {
    TJyxx.XTDM00 = counted_in(PXTDM00);
    // JKLXBH holds the interface type. His_Tessel_JYMXDZ has no such argument and passes 0 here.
    TJyxx.JKLXBH = PJKLXBH;
    TJyxx.CZY000 = PCZY000;
    TJyxx.CZYXM0 = counted_in(PCZYXM0);
    TJyxx.CZYKS0 = PCZYKS0;
}

// Sets the payment channel code and empties the institution code and name fields.
void set_channel(std::string_view ZFQDBM) {
    TJyxx.ZFQDBM = std::string(ZFQDBM);
    // Every caller runs this after Set_XTCS00, so whatever institution code or name the settings
    // load put here is discarded before the flow starts.
    TJyxx.JGBM00.clear();
    TJyxx.JGMC00.clear();
}

// Some exports take an empty commit flag as "leave committing to the host".
std::string commit_flag(PAX_TEXT PCOMMIT, bool empty_means_no) {
    // Example: a zero-length PCOMMIT becomes "N" when empty_means_no is true and stays ""
    // otherwise. Any non-empty text, such as "Y" or " ", passes through unchanged.
    std::string flag = counted_in(PCOMMIT);
    if (empty_means_no && flag.empty()) flag = "N";
    return flag;
}

// The arguments shared by the four payment exports of the platform client and
// the in-hospital channel.
struct PaymentArgs {
    // Filled by positional brace initialisation, so the field order here must match every
    // initialiser list that builds it. Swapping two neighbours of the same type still compiles and
    // silently moves values between fields.
    PAX_TEXT PXTDM00;
    double PJKLXBH, PCZY000;
    PAX_TEXT PCZYXM0;
    // PZYGHID carries the registration id for outpatient callers and the admission id for
    // inpatient ones.
    double pCZYKS0, PBRID00, PZYGHID;
    // PZYHGHH likewise carries the registration or admission number. PJFBZ00 is the direction text
    // ("0" pay, "1" refund).
    PAX_TEXT PZYHGHH, PJFBZ00;
    double PZFFS00;
    PAX_TEXT PZFFSMC;
    double PJFJE00, PJZDH00, PYJDH00;
    // pInData is a counted text here. His_DLL_PayPublic_JYCX, which does not use this struct,
    // takes its input data zero-terminated.
    PAX_TEXT PFKTM00, PTKDDH0, pInData, PCOMMIT;
};

// Stores every payment argument in TJyxx, the shared operator fields through copy_operator and the
// rest through the same text and real converters.
void copy_payment(const PaymentArgs& a, std::string_view MZZYBZ) {
    copy_operator(a.PXTDM00, a.PJKLXBH, a.PCZY000, a.PCZYXM0, a.pCZYKS0);
    TJyxx.MZZYBZ = std::string(MZZYBZ);
    TJyxx.BRID00 = a.PBRID00;
    TJyxx.ZYGHID = a.PZYGHID;
    TJyxx.ZYHGHH = counted_in(a.PZYHGHH);
    // This is the same text the callers handed run_export as the call's direction. The value set
    // before the settings load and the one the flow reads therefore agree.
    TJyxx.JFBZ00 = counted_in(a.PJFBZ00);
    TJyxx.ZFFS00 = a.PZFFS00;
    TJyxx.ZFFSMC = counted_in(a.PZFFSMC);
    TJyxx.JFJE00 = a.PJFJE00;
    TJyxx.JZDH00 = a.PJZDH00;
    TJyxx.YJDH00 = a.PYJDH00;
    TJyxx.FKTM00 = counted_in(a.PFKTM00);
    TJyxx.TKDDH0 = counted_in(a.PTKDDH0);
    TJyxx.InData = counted_in(a.pInData);
    // An empty flag stays empty here. His_DLL_PayPublic overwrites it afterwards with the variant
    // that turns an empty flag into "N".
    TJyxx.COMMIT = commit_flag(a.PCOMMIT, false);
}

// The platform-client set-up exports differ only in the patient side.
int32_t qro_pay_service(const char* name, std::string_view MZZYBZ, PAX_HWND PHNDL00,
                        PAX_HISDB PHISDb, PAX_TEXT PXTDM00, double PJKLXBH, double PCZY000,
                        PAX_TEXT PCZYXM0, double pCZYKS0, PAX_TEXT_OUT PReCode, PAX_CAPACITY c1,
                        PAX_TEXT_OUT PERRMSG, PAX_CAPACITY c2) {
    // The output wrappers live in this frame and are captured by reference. They stay valid for
    // the presets, the body and any failure answer, all of which finish before run_export returns.
    const TextOut reCode(PReCode, c1), errMsg(PERRMSG, c2);
    // No direction is given, so run_export stores the default "0" in TJyxx.JFBZ00. reCode reads
    // "999999" and errMsg stays empty until the flow writes them. An escaped error returns -1.
    return run_export({.name = name,
                       .window = PHNDL00,
                       .database = PHISDb,
                       .outputs = {{reCode, "999999"}, {errMsg, ""}},
                       .message = &errMsg},
                      [&](TFrmPayMain& main) {
                          // The settings are read through the host object's query, which exists
                          // only inside the frame. The arguments are copied after the load, so
                          // this call's values replace anything the load wrote to the same fields.
                          Set_XTCS00(main.Qrycomm, PJKLXBH, kPayPlatformDictionary, MZZYBZ, "");
                          copy_operator(PXTDM00, PJKLXBH, PCZY000, PCZYXM0, pCZYKS0);
                          TJyxx.MZZYBZ = std::string(MZZYBZ);
                          // Platform-client set-up always runs on the YHPAY channel.
                          set_channel("YHPAY");
                          return flows::QroPay_Service(main);
                      });
}

// The shared body of the four payment exports, which differ only in name, patient side, channel,
// preset return code and flow. For example, His_YN_PayPublic_ZY passes kInpatient, "VMPAY", "fail"
// and flows::YN_PayPublic.
int32_t payment_export(const char* name, std::string_view MZZYBZ, std::string_view channel,
                       std::string_view initial_code, int32_t (*flow)(TFrmPayMain&, const FlowOutputs&),
                       PAX_HWND PHNDL00, PAX_HISDB PHISDb, const PaymentArgs& args,
                       PAX_TEXT_OUT PDDLSH0, PAX_CAPACITY c1, PAX_TEXT_OUT PReCode,
                       PAX_CAPACITY c2, PAX_TEXT_OUT PERRMSG, PAX_CAPACITY c3) {
    // These are preset in this order before the call starts: order number empty, return code
    // initial_code, message empty.
    const TextOut ddlsh(PDDLSH0, c1), reCode(PReCode, c2), errMsg(PERRMSG, c3);
    // The direction is converted before run_export starts, so run_export can place it in
    // TJyxx.JFBZ00 ahead of the settings load, which picks the refund address by it.
    return run_export({.name = name,
                       .window = PHNDL00,
                       .database = PHISDb,
                       .outputs = {{ddlsh, ""}, {reCode, initial_code}, {errMsg, ""}},
                       .direction = counted_in(args.PJFBZ00),
                       .message = &errMsg},
                      [&](TFrmPayMain& main) {
                          Set_XTCS00(main.Qrycomm, args.PJKLXBH, kPayPlatformDictionary, MZZYBZ,
                                     "");
                          // The arguments are copied after the load so that they win over any
                          // same-named field the load filled.
                          copy_payment(args, MZZYBZ);
                          set_channel(channel);
                          // The flow writes the order number, return code and message through the
                          // same wrappers the frame preset. Its return value becomes the export's
                          // result.
                          return flow(main, FlowOutputs{ddlsh, reCode, errMsg});
                      });
}

}  // namespace

extern "C" {

// Its eleven arguments take 56 stack bytes under 32-bit stdcall: three reals at 8 bytes and eight
// 4-byte slots. The compile-time check in abi_checks.cpp requires exactly this, so adding,
// removing or retyping an argument breaks the build until the host's declaration and that check
// agree.
PAX_API int32_t PAX_CALL His_QroPay_Service(PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00,
                                            double PJKLXBH, double PCZY000, PAX_TEXT PCZYXM0,
                                            double pCZYKS0, PAX_TEXT_OUT PReCode,
                                            PAX_CAPACITY PReCode_capacity, PAX_TEXT_OUT PERRMSG,
                                            PAX_CAPACITY PERRMSG_capacity) {
    // The name heads the log line written when an error escapes the flow.
    return qro_pay_service("His_QroPay_Service", kOutpatient, PHNDL00, PHISDb, PXTDM00, PJKLXBH,
                           PCZY000, PCZYXM0, pCZYKS0, PReCode, PReCode_capacity, PERRMSG,
                           PERRMSG_capacity);
}

// This is identical to His_QroPay_Service except that the patient side is inpatient.
PAX_API int32_t PAX_CALL His_QroPay_Service_ZY(PAX_HWND PHNDL00, PAX_HISDB PHISDb,
                                               PAX_TEXT PXTDM00, double PJKLXBH, double PCZY000,
                                               PAX_TEXT PCZYXM0, double pCZYKS0,
                                               PAX_TEXT_OUT PReCode, PAX_CAPACITY PReCode_capacity,
                                               PAX_TEXT_OUT PERRMSG,
                                               PAX_CAPACITY PERRMSG_capacity) {
    return qro_pay_service("His_QroPay_Service_ZY", kInpatient, PHNDL00, PHISDb, PXTDM00,
                           PJKLXBH, PCZY000, PCZYXM0, pCZYKS0, PReCode, PReCode_capacity, PERRMSG,
                           PERRMSG_capacity);
}

// 140 stack bytes: nine reals (72) and seventeen 4-byte arguments (68).
PAX_API int32_t PAX_CALL His_QroPayPublic_MZ(
    PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00, double PJKLXBH, double PCZY000,
    PAX_TEXT PCZYXM0, double pCZYKS0, double PBRID00, double PGHID00, PAX_TEXT PGHH000,
    PAX_TEXT PJFBZ00, double PZFFS00, PAX_TEXT PZFFSMC, double PJFJE00, double PJZDH00,
    double PYJDH00, PAX_TEXT PFKTM00, PAX_TEXT PTKDDH0, PAX_TEXT pInData, PAX_TEXT PCOMMIT,
    PAX_TEXT_OUT PDDLSH0, PAX_CAPACITY PDDLSH0_capacity, PAX_TEXT_OUT PReCode,
    PAX_CAPACITY PReCode_capacity, PAX_TEXT_OUT PERRMSG, PAX_CAPACITY PERRMSG_capacity) {
    // For the outpatient side, PGHID00 and PGHH000 fill the shared id and number slots.
    const PaymentArgs args{PXTDM00, PJKLXBH, PCZY000, PCZYXM0, pCZYKS0, PBRID00,
                           PGHID00, PGHH000, PJFBZ00, PZFFS00, PZFFSMC, PJFJE00,
                           PJZDH00, PYJDH00, PFKTM00, PTKDDH0, pInData, PCOMMIT};
    // Platform client on channel YHPAY, with the return code preset to "999999".
    return payment_export("His_QroPayPublic_MZ", kOutpatient, "YHPAY", "999999",
                          flows::QroPayPublic, PHNDL00, PHISDb, args, PDDLSH0, PDDLSH0_capacity,
                          PReCode, PReCode_capacity, PERRMSG, PERRMSG_capacity);
}

// The inpatient twin of His_QroPayPublic_MZ, with the same 140-byte argument list and the
// admission id and number in the shared slots.
PAX_API int32_t PAX_CALL His_QroPayPublic_ZY(
    PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00, double PJKLXBH, double PCZY000,
    PAX_TEXT PCZYXM0, double pCZYKS0, double PBRID00, double PZYID00, PAX_TEXT PZYH000,
    PAX_TEXT PJFBZ00, double PZFFS00, PAX_TEXT PZFFSMC, double PJFJE00, double PJZDH00,
    double PYJDH00, PAX_TEXT PFKTM00, PAX_TEXT PTKDDH0, PAX_TEXT pInData, PAX_TEXT PCOMMIT,
    PAX_TEXT_OUT PDDLSH0, PAX_CAPACITY PDDLSH0_capacity, PAX_TEXT_OUT PReCode,
    PAX_CAPACITY PReCode_capacity, PAX_TEXT_OUT PERRMSG, PAX_CAPACITY PERRMSG_capacity) {
    const PaymentArgs args{PXTDM00, PJKLXBH, PCZY000, PCZYXM0, pCZYKS0, PBRID00,
                           PZYID00, PZYH000, PJFBZ00, PZFFS00, PZFFSMC, PJFJE00,
                           PJZDH00, PYJDH00, PFKTM00, PTKDDH0, pInData, PCOMMIT};
    return payment_export("His_QroPayPublic_ZY", kInpatient, "YHPAY", "999999",
                          flows::QroPayPublic, PHNDL00, PHISDb, args, PDDLSH0, PDDLSH0_capacity,
                          PReCode, PReCode_capacity, PERRMSG, PERRMSG_capacity);
}

// The in-hospital channel VMPAY. Unlike the platform-client exports, its return code starts as
// "fail".
PAX_API int32_t PAX_CALL His_YN_PayPublic_MZ(
    PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00, double PJKLXBH, double PCZY000,
    PAX_TEXT PCZYXM0, double pCZYKS0, double PBRID00, double PGHID00, PAX_TEXT PGHH000,
    PAX_TEXT PJFBZ00, double PZFFS00, PAX_TEXT PZFFSMC, double PJFJE00, double PJZDH00,
    double PYJDH00, PAX_TEXT PFKTM00, PAX_TEXT PTKDDH0, PAX_TEXT pInData, PAX_TEXT PCOMMIT,
    PAX_TEXT_OUT PDDLSH0, PAX_CAPACITY PDDLSH0_capacity, PAX_TEXT_OUT PReCode,
    PAX_CAPACITY PReCode_capacity, PAX_TEXT_OUT PERRMSG, PAX_CAPACITY PERRMSG_capacity) {
    const PaymentArgs args{PXTDM00, PJKLXBH, PCZY000, PCZYXM0, pCZYKS0, PBRID00,
                           PGHID00, PGHH000, PJFBZ00, PZFFS00, PZFFSMC, PJFJE00,
                           PJZDH00, PYJDH00, PFKTM00, PTKDDH0, pInData, PCOMMIT};
    return payment_export("His_YN_PayPublic_MZ", kOutpatient, "VMPAY", "fail",
                          flows::YN_PayPublic, PHNDL00, PHISDb, args, PDDLSH0, PDDLSH0_capacity,
                          PReCode, PReCode_capacity, PERRMSG, PERRMSG_capacity);
}

// The inpatient twin of His_YN_PayPublic_MZ.
PAX_API int32_t PAX_CALL His_YN_PayPublic_ZY(
    PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00, double PJKLXBH, double PCZY000,
    PAX_TEXT PCZYXM0, double pCZYKS0, double PBRID00, double PZYID00, PAX_TEXT PZYH000,
    PAX_TEXT PJFBZ00, double PZFFS00, PAX_TEXT PZFFSMC, double PJFJE00, double PJZDH00,
    double PYJDH00, PAX_TEXT PFKTM00, PAX_TEXT PTKDDH0, PAX_TEXT pInData, PAX_TEXT PCOMMIT,
    PAX_TEXT_OUT PDDLSH0, PAX_CAPACITY PDDLSH0_capacity, PAX_TEXT_OUT PReCode,
    PAX_CAPACITY PReCode_capacity, PAX_TEXT_OUT PERRMSG, PAX_CAPACITY PERRMSG_capacity) {
    const PaymentArgs args{PXTDM00, PJKLXBH, PCZY000, PCZYXM0, pCZYKS0, PBRID00,
                           PZYID00, PZYH000, PJFBZ00, PZFFS00, PZFFSMC, PJFJE00,
                           PJZDH00, PYJDH00, PFKTM00, PTKDDH0, pInData, PCOMMIT};
    return payment_export("His_YN_PayPublic_ZY", kInpatient, "VMPAY", "fail",
                          flows::YN_PayPublic, PHNDL00, PHISDb, args, PDDLSH0, PDDLSH0_capacity,
                          PReCode, PReCode_capacity, PERRMSG, PERRMSG_capacity);
}

// 88 stack bytes: four reals and fourteen 4-byte arguments. The patient side comes from the
// caller's PMZZYBZ text rather than being fixed.
PAX_API int32_t PAX_CALL His_Tessel_Public(PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00,
                                           double PJKLXBH, double PCZY000, PAX_TEXT PCZYXM0,
                                           double pCZYKS0, double PBRID00, PAX_TEXT PCARDNO,
                                           PAX_TEXT PMZZYBZ, PAX_TEXT pInData, PAX_TEXT PCOMMIT,
                                           PAX_TEXT_OUT PDDLSH0, PAX_CAPACITY PDDLSH0_capacity,
                                           PAX_TEXT_OUT PReCode, PAX_CAPACITY PReCode_capacity,
                                           PAX_TEXT_OUT PERRMSG, PAX_CAPACITY PERRMSG_capacity) {
    const TextOut ddlsh(PDDLSH0, PDDLSH0_capacity), reCode(PReCode, PReCode_capacity),
        errMsg(PERRMSG, PERRMSG_capacity);
    // The return code is preset to "99". No direction is given, so TJyxx.JFBZ00 starts as "0".
    return run_export(
        {.name = "His_Tessel_Public",
         .window = PHNDL00,
         .database = PHISDb,
         .outputs = {{ddlsh, ""}, {reCode, "99"}, {errMsg, ""}},
         .message = &errMsg},
        [&](TFrmPayMain& main) {
            // Converted once and used for both the settings load and the context, so the two
            // cannot disagree.
            const std::string MZZYBZ = counted_in(PMZZYBZ);
            // Reads the prepaid-platform dictionary, not the payment one.
            Set_XTCS00(main.Qrycomm, PJKLXBH, kPrepaidPlatformDictionary, MZZYBZ, "");
            copy_operator(PXTDM00, PJKLXBH, PCZY000, PCZYXM0, pCZYKS0);
            TJyxx.MZZYBZ = MZZYBZ;
            TJyxx.BRID00 = PBRID00;
            TJyxx.cardNo = counted_in(PCARDNO);
            TJyxx.InData = counted_in(pInData);
            TJyxx.COMMIT = commit_flag(PCOMMIT, false);
            // The prepaid channel is fixed as QYYJJ, and it is set after the load like the other
            // channel codes.
            set_channel("QYYJJ");
            return flows::Tessel_Public(main, FlowOutputs{ddlsh, reCode, errMsg});
        });
}

// 80 stack bytes: only the operator id and department are reals. There is no interface type,
// patient id or commit flag.
PAX_API int32_t PAX_CALL His_Tessel_JYMXDZ(PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00,
                                           PAX_TEXT PMZZYBZ, PAX_TEXT PDZLX00, PAX_TEXT PDZLB00,
                                           double PCZY000, PAX_TEXT PCZYXM0, double PCZYKS0,
                                           PAX_TEXT PDZKSRQ, PAX_TEXT PDZJSRQ, PAX_TEXT PInData,
                                           PAX_TEXT_OUT FDDLSH0, PAX_CAPACITY FDDLSH0_capacity,
                                           PAX_TEXT_OUT FReCode, PAX_CAPACITY FReCode_capacity,
                                           PAX_TEXT_OUT FERRMSG, PAX_CAPACITY FERRMSG_capacity) {
    const TextOut ddlsh(FDDLSH0, FDDLSH0_capacity), reCode(FReCode, FReCode_capacity),
        errMsg(FERRMSG, FERRMSG_capacity);
    return run_export(
        {.name = "His_Tessel_JYMXDZ",
         .window = PHNDL00,
         .database = PHISDb,
         .outputs = {{ddlsh, ""}, {reCode, "99"}, {errMsg, ""}},
         .message = &errMsg},
        [&](TFrmPayMain& main) {
            const std::string MZZYBZ = counted_in(PMZZYBZ);
            // With no interface-type argument, 0 goes to both the settings load and copy_operator,
            // leaving TJyxx.JKLXBH at 0.
            Set_XTCS00(main.Qrycomm, 0, kPrepaidPlatformDictionary, MZZYBZ, "");
            copy_operator(PXTDM00, 0, PCZY000, PCZYXM0, PCZYKS0);
            TJyxx.MZZYBZ = MZZYBZ;
            // The reconciliation type, category and both dates are stored as the texts received,
            // with no parsing here.
            TJyxx.DZLX00 = counted_in(PDZLX00);
            TJyxx.DZLB00 = counted_in(PDZLB00);
            TJyxx.DZKSRQ = counted_in(PDZKSRQ);
            TJyxx.DZJSRQ = counted_in(PDZJSRQ);
            TJyxx.InData = counted_in(PInData);
            // set_channel is not called, so ZFQDBM, JGBM00 and JGMC00 keep what they held after
            // the settings load.
            return flows::Tessel_JYMXDZ(main, FlowOutputs{ddlsh, reCode, errMsg});
        });
}

// At 164 stack bytes this is the largest export: nine reals and twenty-three 4-byte arguments.
PAX_API int32_t PAX_CALL His_DLL_PayPublic(
    PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00, PAX_TEXT PMZZYBZ, double PJKLXBH,
    double PCZY000, PAX_TEXT PCZYXM0, double pCZYKS0, double PBRID00, double PZYGHID,
    PAX_TEXT PZYHGHH, PAX_TEXT PJFBZ00, double PZFFS00, PAX_TEXT PZFFSMC, double PJFJE00,
    double PJZDH00, double PYJDH00, PAX_TEXT PFKTM00, PAX_TEXT PTKDDH0, PAX_TEXT PPJXH00,
    PAX_TEXT PZPKHYH, PAX_TEXT PZPDWMC, PAX_TEXT PZPH000, PAX_TEXT PXTCSZ0, PAX_TEXT pInData,
    PAX_TEXT PCOMMIT, PAX_TEXT_OUT PDDLSH0, PAX_CAPACITY PDDLSH0_capacity, PAX_TEXT_OUT PReCode,
    PAX_CAPACITY PReCode_capacity, PAX_TEXT_OUT PERRMSG, PAX_CAPACITY PERRMSG_capacity) {
    const TextOut ddlsh(PDDLSH0, PDDLSH0_capacity), reCode(PReCode, PReCode_capacity),
        errMsg(PERRMSG, PERRMSG_capacity);
    // The return code is preset to "fail". The direction is taken from PJFBZ00 as in the other
    // payment exports.
    return run_export(
        {.name = "His_DLL_PayPublic",
         .window = PHNDL00,
         .database = PHISDb,
         .outputs = {{ddlsh, ""}, {reCode, "fail"}, {errMsg, ""}},
         .direction = counted_in(PJFBZ00),
         .message = &errMsg},
        [&](TFrmPayMain& main) {
            const std::string MZZYBZ = counted_in(PMZZYBZ);
            Set_XTCS00(main.Qrycomm, PJKLXBH, kPayPlatformDictionary, MZZYBZ, "");
            // The shared struct is built inside the body from this export's own argument order, in
            // which PMZZYBZ comes fourth and the five extra texts sit between PTKDDH0 and pInData.
            const PaymentArgs args{PXTDM00, PJKLXBH, PCZY000, PCZYXM0, pCZYKS0, PBRID00,
                                   PZYGHID, PZYHGHH, PJFBZ00, PZFFS00, PZFFSMC, PJFJE00,
                                   PJZDH00, PYJDH00, PFKTM00, PTKDDH0, pInData, PCOMMIT};
            copy_payment(args, MZZYBZ);
            // This overrides the flag copy_payment just set: here an empty PCOMMIT becomes "N".
            TJyxx.COMMIT = commit_flag(PCOMMIT, true);
            // The five texts this export adds to the shared payment set are copied as they come.
            TJyxx.PJXH00 = counted_in(PPJXH00);
            TJyxx.ZPKHYH = counted_in(PZPKHYH);
            TJyxx.ZPDWMC = counted_in(PZPDWMC);
            TJyxx.ZPH000 = counted_in(PZPH000);
            TJyxx.XTCSZ0 = counted_in(PXTCSZ0);
            // The channel code is set empty rather than fixed, and the institution fields are
            // cleared as everywhere else.
            set_channel("");
            return flows::DLL_PayPublic(main, FlowOutputs{ddlsh, reCode, errMsg});
        });
}

// 136 stack bytes: seven reals and twenty 4-byte arguments.
PAX_API int32_t PAX_CALL His_DLL_PayPublic_JYCX(
    PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00, PAX_TEXT PMZZYBZ, double PJKLXBH,
    double PCZY000, PAX_TEXT PCZYXM0, double pCZYKS0, double PBRID00, double PZYGHID,
    PAX_TEXT PZYHGHH, PAX_TEXT PJFBZ00, double PZFFS00, double PJFJE00, PAX_TEXT PCXDDH0,
    PAX_TEXT PPTLSH0, PAX_TEXT PQDLSH0, PAX_TEXT PXTCSZ0, PAX_CTEXT pInData, PAX_TEXT PBYRC00,
    PAX_TEXT PCOMMIT, PAX_TEXT_OUT FDDLSH0, PAX_CAPACITY FDDLSH0_capacity, PAX_TEXT_OUT FReCode,
    PAX_CAPACITY FReCode_capacity, PAX_TEXT_OUT FERRMSG, PAX_CAPACITY FERRMSG_capacity) {
    const TextOut ddlsh(FDDLSH0, FDDLSH0_capacity), reCode(FReCode, FReCode_capacity),
        errMsg(FERRMSG, FERRMSG_capacity);
    // Unlike the other payment-style exports, the return code starts empty.
    return run_export(
        {.name = "His_DLL_PayPublic_JYCX",
         .window = PHNDL00,
         .database = PHISDb,
         .outputs = {{ddlsh, ""}, {reCode, ""}, {errMsg, ""}},
         .direction = counted_in(PJFBZ00),
         .message = &errMsg},
        [&](TFrmPayMain& main) {
            const std::string MZZYBZ = counted_in(PMZZYBZ);
            Set_XTCS00(main.Qrycomm, PJKLXBH, kPayPlatformDictionary, MZZYBZ, "");
            copy_operator(PXTDM00, PJKLXBH, PCZY000, PCZYXM0, pCZYKS0);
            TJyxx.MZZYBZ = MZZYBZ;
            TJyxx.BRID00 = PBRID00;
            TJyxx.ZYGHID = PZYGHID;
            TJyxx.ZYHGHH = counted_in(PZYHGHH);
            TJyxx.JFBZ00 = counted_in(PJFBZ00);
            TJyxx.ZFFS00 = PZFFS00;
            TJyxx.JFJE00 = PJFJE00;
            TJyxx.CXDDH0 = counted_in(PCXDDH0);
            TJyxx.PTLSH0 = counted_in(PPTLSH0);
            TJyxx.QDLSH0 = counted_in(PQDLSH0);
            TJyxx.XTCSZ0 = counted_in(PXTCSZ0);
            // This is the only zero-terminated input in this export, read with ctext_in rather
            // than from a length byte.
            TJyxx.InData = ctext_in(pInData);
            // The value from PBYRC00 is stored in the BYCS00 field.
            TJyxx.BYCS00 = counted_in(PBYRC00);
            // An empty commit flag stays empty here, unlike in His_DLL_PayPublic.
            TJyxx.COMMIT = commit_flag(PCOMMIT, false);
            set_channel("");
            return flows::DLL_PayPublic_JYCX(main, FlowOutputs{ddlsh, reCode, errMsg});
        });
}

// 104 stack bytes: six reals and fourteen 4-byte arguments. The interface type comes fourth,
// before PMZZYBZ.
PAX_API int32_t PAX_CALL His_DLL_OtherPublic(
    PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00, double PJKLXBH, PAX_TEXT PMZZYBZ,
    double PCZY000, PAX_TEXT PCZYXM0, double PCZYKS0, double PBRID00, double PZYGHID,
    PAX_TEXT PZYHGHH, double PJZDH00, PAX_TEXT PInData, PAX_TEXT PCOMMIT, PAX_TEXT_OUT FDDLSH0,
    PAX_CAPACITY FDDLSH0_capacity, PAX_TEXT_OUT FReCode, PAX_CAPACITY FReCode_capacity,
    PAX_TEXT_OUT FERRMSG, PAX_CAPACITY FERRMSG_capacity) {
    const TextOut ddlsh(FDDLSH0, FDDLSH0_capacity), reCode(FReCode, FReCode_capacity),
        errMsg(FERRMSG, FERRMSG_capacity);
    // The return code is preset to "false". No direction is given.
    return run_export(
        {.name = "His_DLL_OtherPublic",
         .window = PHNDL00,
         .database = PHISDb,
         .outputs = {{ddlsh, ""}, {reCode, "false"}, {errMsg, ""}},
         .message = &errMsg},
        [&](TFrmPayMain& main) {
            const std::string MZZYBZ = counted_in(PMZZYBZ);
            // The wristband service reads its own dictionary key by key; the
            // mobile-insurance services load theirs like any payment.
            if (PJKLXBH == 2000) {
                // No dictionary is loaded here, but nothing of the previous
                // call (its order, its patient's routing) may carry over.
                Ini_Parameter();
                // This is set after the reset, so it is the title under which WriteNonTaxLog files
                // this call's lines.
                TJyxx.Log_Title = "腕带付床头卡交互日志";
            } else {
                // Any interface type other than exactly 2000 lands here, including non-integral
                // reals. The mobile-insurance dictionary is loaded with the caller's patient side.
                Set_XTCS00(main.Qrycomm, PJKLXBH, kMobileInsuranceDictionary, MZZYBZ, "");
                // This is assigned after the load, so it replaces whatever Log_Title the
                // dictionary supplied.
                TJyxx.Log_Title = "移动医保结算交互日志";
            }
            // Copied after the branch so that both service kinds see the same operator and patient
            // fields.
            copy_operator(PXTDM00, PJKLXBH, PCZY000, PCZYXM0, PCZYKS0);
            TJyxx.MZZYBZ = MZZYBZ;
            TJyxx.BRID00 = PBRID00;
            TJyxx.ZYGHID = PZYGHID;
            TJyxx.ZYHGHH = counted_in(PZYHGHH);
            TJyxx.JZDH00 = PJZDH00;
            TJyxx.InData = counted_in(PInData);
            TJyxx.COMMIT = commit_flag(PCOMMIT, false);
            // No channel is set here, so the channel fields keep what the settings step left.
            return flows::DLL_OtherPublic(main, FlowOutputs{ddlsh, reCode, errMsg});
        });
}

// 64 stack bytes: two reals and twelve 4-byte arguments. Everything besides the operator identity
// arrives in the two zero-terminated texts.
PAX_API int32_t PAX_CALL His_Three_PayPublic(PAX_HWND HNDL00, PAX_HISDB HISDb, PAX_TEXT PXTDM00,
                                             double PCZY000, PAX_TEXT PCZYXM0, double pCZYKS0,
                                             PAX_CTEXT InParameter, PAX_CTEXT InOther,
                                             PAX_TEXT_OUT ReturnDDLSH0,
                                             PAX_CAPACITY ReturnDDLSH0_capacity,
                                             PAX_TEXT_OUT ReturnCode,
                                             PAX_CAPACITY ReturnCode_capacity,
                                             PAX_TEXT_OUT ReturnErrMsg,
                                             PAX_CAPACITY ReturnErrMsg_capacity) {
    const TextOut ddlsh(ReturnDDLSH0, ReturnDDLSH0_capacity),
        code(ReturnCode, ReturnCode_capacity), errMsg(ReturnErrMsg, ReturnErrMsg_capacity);
    // An escaped failure is answered with fixed texts the insurance library
    // understands, not with -1.
    auto answer_failure = [&] {
        // Runs instead of the message write when an error escapes, overwriting the presets. The
        // export then returns 0 rather than -1.
        ddlsh.write("");
        code.write("failure");
        errMsg.write("His内部业务处理异常！");
    };
    // A call refused because another is running does not take the failure route: run_export
    // returns -1 and writes the busy text to ReturnErrMsg.
    return run_export({.name = "His_Three_PayPublic",
                       .window = HNDL00,
                       .database = HISDb,
                       .outputs = {{ddlsh, ""}, {code, "failure"}, {errMsg, ""}},
                       .failure_result = 0,
                       .on_failure = answer_failure,
                       .message = &errMsg},
                      [&](TFrmPayMain& main) {
                          // The flow loads the parameters itself once it knows the
                          // direction and payment method.
                          Ini_Parameter();
                          // No interface type, patient side or direction is taken, and
                          // copy_operator is not used, so this export never sets TJyxx.JKLXBH.
                          TJyxx.XTDM00 = counted_in(PXTDM00);
                          TJyxx.CZY000 = PCZY000;
                          TJyxx.CZYXM0 = counted_in(PCZYXM0);
                          TJyxx.CZYKS0 = pCZYKS0;
                          // Both inputs are read up to their terminating zero instead of from a
                          // length byte.
                          TJyxx.InPara = ctext_in(InParameter);
                          TJyxx.InOther = ctext_in(InOther);
                          // The order number, code and message preset above remain in place unless
                          // the flow overwrites them.
                          return flows::Three_PayPublic(main, FlowOutputs{ddlsh, code, errMsg});
                      });
}

// 136 stack bytes: seven reals and twenty 4-byte arguments.
PAX_API int32_t PAX_CALL His_ALL_Factory_Pay(
    PAX_HWND PHNDL00, PAX_HISDB PHISDb, PAX_TEXT PXTDM00, PAX_TEXT PMZZYBZ, double PJKLXBH,
    double PCZY000, PAX_TEXT PCZYXM0, double pCZYKS0, double PBRID00, double PZYGHID,
    PAX_TEXT PZYHGHH, PAX_TEXT PJFBZ00, PAX_TEXT PZFCJBM, double PZFFS00, PAX_TEXT PZFFSMC,
    PAX_TEXT PZFMXBH, double PJFJE00, PAX_TEXT PFKTM00, PAX_TEXT PTKDDH0, PAX_TEXT pInData,
    PAX_TEXT PCOMMIT, PAX_TEXT_OUT PDDLSH0, PAX_CAPACITY PDDLSH0_capacity, PAX_TEXT_OUT PReCode,
    PAX_CAPACITY PReCode_capacity, PAX_TEXT_OUT PERRMSG, PAX_CAPACITY PERRMSG_capacity) {
    const TextOut ddlsh(PDDLSH0, PDDLSH0_capacity), reCode(PReCode, PReCode_capacity),
        errMsg(PERRMSG, PERRMSG_capacity);
    // The return code is preset to "fail". The direction is stored even for the configuration
    // case, since it is converted before the body runs.
    return run_export(
        {.name = "His_ALL_Factory_Pay",
         .window = PHNDL00,
         .database = PHISDb,
         .outputs = {{ddlsh, ""}, {reCode, "fail"}, {errMsg, ""}},
         .direction = counted_in(PJFBZ00),
         .message = &errMsg},
        [&](TFrmPayMain& main) {
            // Interface type 1 only opens the vendor configuration.
            if (PJKLXBH == 1) return flows::ShowPayFactory(main);
            // Reached only for interface types other than 1. The configuration case returns before
            // any settings load or argument copy.
            const std::string MZZYBZ = counted_in(PMZZYBZ);
            Set_XTCS00(main.Qrycomm, PJKLXBH, kPayPlatformDictionary, MZZYBZ, "");
            copy_operator(PXTDM00, PJKLXBH, PCZY000, PCZYXM0, pCZYKS0);
            TJyxx.MZZYBZ = MZZYBZ;
            TJyxx.BRID00 = PBRID00;
            TJyxx.ZYGHID = PZYGHID;
            TJyxx.ZYHGHH = counted_in(PZYHGHH);
            TJyxx.JFBZ00 = counted_in(PJFBZ00);
            // Only this export carries ZFCJBM and ZFMXBH next to the payment method.
            TJyxx.ZFCJBM = counted_in(PZFCJBM);
            TJyxx.ZFFS00 = PZFFS00;
            TJyxx.ZFFSMC = counted_in(PZFFSMC);
            TJyxx.ZFMXBH = counted_in(PZFMXBH);
            TJyxx.JFJE00 = PJFJE00;
            TJyxx.FKTM00 = counted_in(PFKTM00);
            TJyxx.TKDDH0 = counted_in(PTKDDH0);
            TJyxx.InData = counted_in(pInData);
            // An empty commit flag becomes "N" here.
            TJyxx.COMMIT = commit_flag(PCOMMIT, true);
            // set_channel is not called, so the channel fields keep what they held after the
            // settings load.
            return flows::ALL_Factory_Pay(main, FlowOutputs{ddlsh, reCode, errMsg});
        });
}

}  // extern "C"
