// The per-call host object: owns the database components of one export call,
// all bound to the connection the host handed over. It exists from the start
// of the call to its end and is never shown.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "common/bounded_text.h"
#include "db/query.h"
#include "hisdb.h"
#include "paxtide/context/pay_interface.h"

namespace paxtide {

class TFrmPayMain {
public:
    static constexpr const char* Caption = "Qro医院统一支付接口";

    // Adopts the host's connection; throws db::Error when the handle is not a
    // live connection.
    explicit TFrmPayMain(hisdb* PHISDb);

    hisdb* DBHis;

    // Parameters and lookups; scratch; updates; the COMMIT/Rollback
    // statements; the three queries handed to channels; the commit statements
    // of the prepaid-account steps; the three-pay flow.
    db::Query Qrycomm, QryTemp, QryUpdate, qryGeneral, QryTemp01, QryTemp02, QryTemp03,
        QryCOMMIT, QryTemp04;

    // Stored procedures, each named after the procedure it calls unless the
    // constructor says otherwise.
    db::StoredProc SP_SF_PAY_ZFRZ00, SP_SF_PAY_YNZFRZ, SP_SF_PAY_YNZFQR, SP_TESSEL_YJJPTJK,
        SP_SF_TESSEL_DZ, SP_PAY_YJJ_ZHCZ, SP_PAY_YJJ_ZHTK, SP_TESSEL_YJJYCCZ, DLL_SP_SF_PAY_YNZFRZ,
        SP_JKT_YJJPTJK, SP_JKT_YJJYCCZ, SP_SF_JKT_DZ, DLL_SP_ZY_PAY_YNZFRZ, DLL_SP_SF_PAY_YNZFQR,
        DLL_SP_ZY_PAY_YNZFQR, Three_SP_SF_PAY_YNZFRZ, Three_SP_SF_PAY_YNZFQR,
        Three_SP_ZY_PAY_YNZFRZ, Three_SP_ZY_PAY_YNZFQR, Three_SP_SF_PAY_ZFRZ00, SP_SF_PAY_POSLSZ,
        SP_SF_PAY_OTHER, Three_SP_ZY_PAY_YNCYJSSJXR, SP_ZY_WDFCTK_JKRZ00, SP_ZY_WDFCTK_JKQR00,
        SP_ZY_SCQROVMWDH, MZ_PAY_Refund_Mode, SP_SF_PAY_YNVMTK, SP_SF_PAY_YNZFHG,
        SP_ZY_PAY_YNZFHG;

    // Registers the call's payment in the payment log (SP_SF_PAY_ZFRZ00, the
    // order's header and field rows, not committed): 1 with the new order
    // serial in FDDLSH0, otherwise 0 with "999999" and the reason. Interface
    // type 0 has no order: 1 with all three outputs empty.
    double Exe_SP_SF_PAY_ZFRZ00(double AJKLXBH, text::Counted& FDDLSH0, text::Counted& FReCode,
                                text::Counted& FERRMSG);

    // Books the amount of order ADDLSH0 on the patient's prepaid account
    // (top-up) or takes it off again (withdrawal): 1 done with "000000", 0
    // refused or failed with "999999" and the reason.
    double Exe_SP_PAY_YJJ_ZHCZ(std::string_view ADDLSH0, text::Counted& FReCode,
                               text::Counted& FERRMSG, double AJKLXBH);
    double Exe_SP_PAY_YJJ_ZHTK(std::string_view ADDLSH0, text::Counted& FReCode,
                               text::Counted& FERRMSG, double AJKLXBH);

    // Writes the bank-card payment of order ADDLSH0 into the POS journal:
    // PZXZT00 of SP_SF_PAY_POSLSZ, 0 on a database error; the procedure's
    // message (or the database's text) in FERRMSG when given.
    double Exe_SP_SF_PAY_POSLSZ(std::string_view AYHSKXX, std::string_view ADDLSH0,
                                std::string_view AZYH000, double AJFJE00, double ADJH000,
                                double AZYID00, double ABRID00,
                                text::Counted* FERRMSG = nullptr);

    // The in-hospital registration (SP_SF_PAY_YNZFRZ / SP_ZY_PAY_YNZFRZ) of
    // a vendor-channel order, every input from the context: the state
    // PZXZT00 (1 registered) with the order serial in FDDLSH0, FReCode
    // "success" or "fail" and the procedure's message. The outpatient
    // procedure commits as the caller asked; the inpatient one never does.
    double Exe_DLL_SP_SF_PAY_YNZFRZ(double AJKLXBH, text::Counted& FDDLSH0,
                                    text::Counted& FReCode, text::Counted& FERRMSG);
    double Exe_DLL_SP_ZY_PAY_YNZFRZ(double AJKLXBH, text::Counted& FDDLSH0,
                                    text::Counted& FReCode, text::Counted& FERRMSG);
    // Confirms the paid order ADDLSH0 (SP_SF_PAY_YNZFQR / SP_ZY_PAY_YNZFQR).
    double Exe_DLL_SP_SF_PAY_YNZFQR(std::string_view ADDLSH0, text::Counted& FReCode,
                                    text::Counted& FERRMSG, double AJKLXBH);
    double Exe_DLL_SP_ZY_PAY_YNZFQR(std::string_view ADDLSH0, text::Counted& FReCode,
                                    text::Counted& FERRMSG, double AJKLXBH);

    // The in-hospital channel's registration and confirmation: the
    // outpatient-named procedures for both sides (PMZZYBZ tells them apart),
    // never committing inside; FReCode "success" or "fail".
    double Exe_SP_SF_PAY_YNZFRZ(double AJKLXBH, text::Counted& FDDLSH0, text::Counted& FReCode,
                                text::Counted& FERRMSG);
    double Exe_SP_SF_PAY_YNZFQR(std::string_view ADDLSH0, double AJKLXBH,
                                text::Counted& FReCode, text::Counted& FERRMSG);

    // The regional prepaid platforms: a top-up (YJJPTJK) or a one-card
    // recharge (YJJYCCZ) on the Tessel or the JKT procedures. The state, the
    // order serial, the procedure's own code (20) and message.
    double Exe_SP_TESSEL_YJJPTJK(double AJKLXBH, text::Counted& FDDLSH0, text::Counted& FReCode,
                                 text::Counted& FERRMSG);
    double Exe_SP_TESSEL_YJJYCCZ(double AJKLXBH, text::Counted& FDDLSH0, text::Counted& FReCode,
                                 text::Counted& FERRMSG);
    double Exe_SP_JKT_YJJPTJK(double AJKLXBH, text::Counted& FDDLSH0, text::Counted& FReCode,
                              text::Counted& FERRMSG);
    double Exe_SP_JKT_YJJYCCZ(double AJKLXBH, text::Counted& FDDLSH0, text::Counted& FReCode,
                              text::Counted& FERRMSG);

    // The wristband bedside-card order of an admission.
    struct WristbandOrder {
        double AJKLXBH = 0, ABRID00 = 0, AZYGHID = 0;
        std::string AZYHGHH;
        double ACZY000 = 0;
        std::string ACZYXM0;
        double ACZYKS0 = 0;
        std::string AMZZYBZ, ACJBM00, AJKQQCS, AKCCS00, ACOMMIT;
    };
    // Registers it (SP_ZY_WDFCTK_JKRZ00): the state, the order serial in
    // ADDLSH0 and the message in AERRMSG.
    double Exe_SP_ZY_WDFCTK_JKRZ00(const WristbandOrder& order, text::Counted& ADDLSH0,
                                   text::Counted& AERRMSG);
    // Confirms order ADDLSH0 (SP_ZY_WDFCTK_JKQR00).
    double Exe_SP_ZY_WDFCTK_JKQR00(std::string_view ADDLSH0, const WristbandOrder& order,
                                   text::Counted& AERRMSG);
    // Generates the admission's wristband number (SP_ZY_SCQROVMWDH): 1 once
    // the procedure has run, 0 with the reason in AERRMSG.
    double Exc_SP_ZY_SCQROVMWDH(std::string_view AZYHGHH, double ACZY000, double AZYGHID,
                                text::Counted& AERRMSG);

    // The hospital's matching of a reconciliation run against its own
    // records: SP_SF_TESSEL_DZ for the regional deposit platform (with the
    // call's side), SP_SF_JKT_DZ for 健康通. The state PZXZT00 (1 = the run
    // is reconciled) and the procedure's message (200); 0 with the reason
    // on a database error.
    double Exe_SP_SF_TESSEL_DZ(std::string_view ADZLSH0, std::string_view ADZLX00,
                               text::Counted& FERRMSG, double AZFFS00, std::string_view ADZRQ00);
    double Exe_SP_SF_JKT_DZ(std::string_view ADZLSH0, std::string_view ADZLX00,
                            text::Counted& FERRMSG, double AZFFS00, std::string_view ADZRQ00);

    // The three-pay entry's registration of its request: the request text
    // AInPara kept in BM_ZFPTCS, then the order registered by the channel's
    // procedure (the payment log's for the platform client), never
    // committed. The state (1 registered) with the serial in FDDLSH0, the
    // code ("999999" refused) and the message; PMsgMx0 the detail.
    double Exe_Pro_ThreePay_ZF(db::Query& AQuery, std::string_view AInPara, std::string& PMsgMx0,
                               text::Counted& FERRMSG, text::Counted& FReCode,
                               text::Counted& FDDLSH0);
    // Confirms the paid three-pay order ADDLSH0 inside the hospital (the
    // prepaid account for a simulated platform-client order), never
    // committing: the state (1 confirmed), the code and the message.
    double Exe_Pro_ThreePay_QR(std::string_view ADDLSH0, std::string& PMsgMx0,
                               text::Counted& FERRMSG, text::Counted& FReCode);
    // Books the bank part of a filing or admission deposit paid through the
    // platform client (SP_SF_PAY_OTHER) when the order is one
    // (books_pay_other): the procedure's state, 0 when it does not apply or
    // failed, with the reason in FERRMSG. Commits before and after only when
    // the caller lets the library commit; a refusal rolls back then.
    double Exe_Updata_PAY_Other(double AJKLXBH, double ABRID00, double AZYGHID, double ADJH000,
                                double AJFJE00, std::string_view AZYHGHH,
                                std::string_view ADDLSH0, text::Counted& FERRMSG);

    // The object channel of the running transaction, held while the call
    // runs; clearing the slot releases it.
    channels::PayInterfacePtr FPayInterface;
};

// The host object of the running call; null between calls.
extern TFrmPayMain* FrmPayMain;

// The inputs every order procedure of the host takes from the call's context:
// the interface type as given, then patient, admission, operator, side,
// direction, payment method and amount.
void bind_order_inputs(db::StoredProc& sp, double AJKLXBH);

// The registration inputs of an order (bind_order_inputs, then the
// settlement and prepaid documents, barcode, refunded order and remark);
// with_vendor_fields adds the cheque, terminal, channel, detail and
// department fields of the vendor channels' registration.
void bind_registration_inputs(db::StoredProc& sp, double AJKLXBH, bool with_vendor_fields);

// Whether order of interface type AJKLXBH for document ADJH000 is a filing
// (visit number "门诊建档", type 2 or 11) or an admission deposit (type 21)
// whose bank part SP_SF_PAY_OTHER books.
bool books_pay_other(double AJKLXBH, double ADJH000, std::string_view AZYHGHH);

// A procedure's message as the flows keep it: trimmed, at most 200 GBK bytes.
std::string procedure_message(std::string_view text);

// A procedure that could not run: the fixed text that names it followed by
// the database's own words (a missing procedure, a locked or read-only
// file), at most 200 GBK bytes.
std::string procedure_failure(std::string_view fixed, const std::exception& e);

}  // namespace paxtide
