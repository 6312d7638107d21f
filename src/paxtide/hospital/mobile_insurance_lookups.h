// What the mobile-insurance messages ask of the hospital database: the
// outpatient visit a message is about, its total, its prescription serial,
// the inpatient settlement message the hospital composes itself, and the
// hospital card of an insurance e-card.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/query.h"

namespace paxtide {

// One outpatient visit (SF_BRXXB0) with its department's name, the
// patient's identity and telephone numbers and the patient's active card.
// Texts trimmed.
struct OutpatientVisit {
    std::string GHID00, GHH000, GHY000, GHYXM0, JZYS00, JZYSXM, GHRQ00, GHSJ00, GHKS00, GHKSMC;
    std::string YBKH00, YBID00, BRXM00, BRZJBH, FBBH00, BRDH00, BRLXDH, ickh00, KMH000;
};

// Visit AGHID00 of patient ABRID00 with the patient's active card; nothing
// when there is none. Passes db::Error on.
std::optional<OutpatientVisit> Get_outpatient_visit(db::Query& AQuery, double ABRID00,
                                                    double AGHID00);

// The visit's total: its prescriptions (YF_MZCF00) and its outpatient
// medical-technology charges (YJ_YW0000); a part without rows counts 0.
// Passes db::Error on.
double Get_hop_mmpay_msg_push_HJJE00(db::Query& AQuery, double ABRID00, double AGHID00);

// The visit's latest prescription serial (SST_CFLSH0_log); empty when there
// is none or the lookup fails.
std::string Get_visit_prescription_serial(db::Query& AQuery, double ABRID00, double AGHID00);

// The inpatient settlement message the hospital's function
// SF_ZY_GETYDJS_MSGSTR composes for the admission, trimmed; empty when it
// gives none. Passes db::Error on.
std::string Get_SF_ZY_GETYDJS_MSGSTR(db::Query& AQuery, double ABRID00, double AZYID00,
                                     std::string_view AZYH000, std::string_view AMSGSTR);

// The hospital card number of an e-card number (SF_SST_GETICKH00_YKT),
// trimmed; empty for an empty number, no answer or a database error.
std::string Exe_Change_cardNo(db::Query& AQuery00, std::string_view PcardNo);

}  // namespace paxtide
