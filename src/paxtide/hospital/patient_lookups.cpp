#include "paxtide/hospital/patient_lookups.h"

#include <exception>
#include <string>
#include <utility>

#include "common/text_helpers.h"
#include "paxtide/context/transaction_context.h"
#include "ui/prompts.h"

namespace paxtide {
namespace {

using PatientText = std::string PBRXX00::*;

// Patient columns copied trimmed, in the order they are read: a column the
// host's table lacks stops the copy there.
constexpr std::pair<std::string_view, PatientText> kPatientHead[] = {
    {"BRBLH0", &PBRXX00::BRBLH0}, {"YBKH00", &PBRXX00::YBKH00}, {"YBID00", &PBRXX00::YBID00},
    {"BRXM00", &PBRXX00::BRXM00}, {"BRXB00", &PBRXX00::BRXB00}, {"BRCSRQ", &PBRXX00::BRCSRQ},
    {"BRZJLX", &PBRXX00::BRZJLX}, {"BRZJBH", &PBRXX00::BRZJBH}, {"BRDH00", &PBRXX00::BRDH00},
    {"BRLXXM", &PBRXX00::BRLXXM}, {"BRLXDZ", &PBRXX00::BRLXDZ}, {"BRLXDH", &PBRXX00::BRLXDH},
};
constexpr std::pair<std::string_view, PatientText> kPatientTail[] = {
    {"YBLB00", &PBRXX00::YBLB00},
    {"YBBRLB", &PBRXX00::YBBRLB},
};
constexpr std::pair<std::string_view, PatientText> kCardColumns[] = {
    {"ICKH00", &PBRXX00::ICKH00}, {"ICKNBH", &PBRXX00::ICKNBH}, {"KMH000", &PBRXX00::KMH000},
    {"KLDH00", &PBRXX00::KLDH00}, {"ICKSX0", &PBRXX00::ICKSX0},
};
constexpr std::pair<std::string_view, PatientText> kAdmissionTexts[] = {
    {"YBZYH0", &PBRXX00::YBZYH0}, {"RYRQ00", &PBRXX00::RYRQ00}, {"RYSJ00", &PBRXX00::RYSJ00},
    {"RYLB00", &PBRXX00::RYLB00}, {"RYCWH0", &PBRXX00::RYCWH0}, {"CYRQ00", &PBRXX00::CYRQ00},
    {"CYSJ00", &PBRXX00::CYSJ00},
};

template <std::size_t N>
void copy_trimmed(const db::Query& q,
                  const std::pair<std::string_view, PatientText> (&columns)[N]) {
    for (const auto& [column, member] : columns) {
        TBrxx.*member = text::Trim(q.field(column).as_string());
    }
}

std::string trimmed(const db::Query& q, std::string_view column) {
    return text::Trim(q.field(column).as_string());
}

// The patient columns shared by both lookups. The patient id is kept as the
// database writes it.
void copy_patient(const db::Query& q) {
    TBrxx.BRID00 = q.field("BRID00").as_string();
    copy_trimmed(q, kPatientHead);
    TBrxx.FBBH00 = static_cast<int32_t>(q.field("FBBH00").as_integer());
    copy_trimmed(q, kPatientTail);
}

// The patient and admission columns of the current row of an admission
// lookup.
void copy_admission(const db::Query& q) {
    copy_patient(q);
    copy_trimmed(q, kAdmissionTexts);
    TBrxx.ZYID00 = q.field("ZYID00").as_float();
    TBrxx.RYBQ00 = q.field("RYBQ00").as_float();
    TBrxx.DQBQ00 = q.field("DQBQ00").as_float();
    TBrxx.FBBH00 = static_cast<int32_t>(q.field("FBBH00").as_integer());
}

void show_error(const std::exception& e) {
    ui::message_box(e.what());
}

// Width of the admission number column on systems before 9.0.
constexpr int kPaddedAdmissionNumber = 12;

}  // namespace

void Get_BM_BRXXB0(db::Query& AQuery, double PBRID00) {
    if (PBRID00 == 0) return;
    try {
        AQuery.set_sql(
            std::string("Select a.*,B.ICKH00,B.ICKNBH,B.KMH000,B.KLDH00,B.ICKSX0 ") +
            " from bm_brxxb0 a,IC_YHXX00 B where A.BRID00=B.BRID00 AND a.brid00=:lvbrid00 and "
            "B.ZT0000=:LvZT0000");
        AQuery.param("lvbrid00", PBRID00);
        AQuery.param("LvZT0000", "1");
        AQuery.open();
        if (AQuery.eof()) return;
        copy_patient(AQuery);
        copy_trimmed(AQuery, kCardColumns);
    } catch (const std::exception& e) {
        show_error(e);
    }
}

void Get_ZY_BRXXB0(db::Query& AQuery, std::string_view PZYH000, double PBRID00, double PZYID00) {
    if (PZYID00 == 0) return;
    try {
        const std::string patient_filter = PBRID00 > 0 ? " and b.brid00=:lvbrid00" : "";
        AQuery.set_sql(
            "select a.*,b.*  from bm_brxxb0 a,zy_brxxb0 b where a.brid00=b.brid00 and  "
            "b.zyid00=:lvzyid00" +
            patient_filter);
        AQuery.param("lvzyid00", PZYID00);
        if (PBRID00 > 0) AQuery.param("lvbrid00", PBRID00);
        AQuery.open();
        // An admission id that finds nothing compares as an empty number, so
        // the number the caller gave still gets its chance below.
        const std::string found_number = AQuery.eof() ? "" : trimmed(AQuery, "ZYH000");
        if (!AQuery.eof()) {
            TBrxx.ZYH000 = found_number;
            // Kept unless the admission number finds a row of its own: the
            // patient found by id is still the call's patient.
            copy_admission(AQuery);
        }

        const std::string wanted_number = text::Trim(PZYH000);
        if (found_number != wanted_number && !wanted_number.empty()) {
            AQuery.set_sql(
                "select a.*,b.*  from bm_brxxb0 a,zy_brxxb0 b where a.brid00=b.brid00 and  "
                "b.ZYH000=:lvZYH000 " +
                patient_filter);
            // Systems before 9.0 keep the number in a blank-padded CHAR(12).
            AQuery.param("lvZYH000", TJyxx.XTDM00 == "9.0"
                                         ? wanted_number
                                         : text::rpad(wanted_number, kPaddedAdmissionNumber, ' '));
            if (PBRID00 > 0) AQuery.param("lvbrid00", PBRID00);
            AQuery.open();
            if (!AQuery.eof()) {
                TBrxx.ZYH000 = AQuery.field("ZYH000").as_string();
                TJyxx.ZYGHID = AQuery.field("ZYID00").as_float();
                copy_admission(AQuery);
            }
        }
    } catch (const std::exception& e) {
        show_error(e);
    }
}

void Get_BM_YGBM00(db::Query& AQuery, double PYGBH00) {
    try {
        AQuery.set_sql("Select *  from bm_ygbm00 where YGBH00=:lvYGBH00");
        AQuery.param("lvYGBH00", PYGBH00);
        AQuery.open();
        if (AQuery.eof()) return;
        TYgxx.YGBH00 = AQuery.field("YGBH00").as_float();
        TYgxx.ZWXM00 = trimmed(AQuery, "ZWXM00");
        TYgxx.XB0000 = trimmed(AQuery, "XB0000");
        TYgxx.XKH000 = trimmed(AQuery, "XKH000");
        TYgxx.BMBH00 = AQuery.field("BMBH00").as_float();
        TYgxx.YSZJHM = trimmed(AQuery, "YSZJHM");
    } catch (const std::exception& e) {
        show_error(e);
    }
}

}  // namespace paxtide
