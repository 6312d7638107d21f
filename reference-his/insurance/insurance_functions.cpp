#include "insurance_functions.h"

#include <string>
#include <string_view>
#include <utility>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "db/query.h"

namespace refhis::insurance_ref {
namespace {

void set_result(hisdb_params* args, const std::string& value) {
    hisdb_params_set_text(args, "result", HISDB_OUT, value.c_str());
}

// Runs a function body; a failure becomes the function's error, which fails
// the calling statement with its text.
template <class Body>
int guarded(hisdb_params* args, Body&& body) {
    try {
        body();
        return HISDB_OK;
    } catch (const std::exception& e) {
        hisdb_params_fail(args, e.what());
        return HISDB_ERROR;
    }
}

std::string arg(hisdb_params* args, const char* index) {
    return hisdb_params_text(args, index);
}

// SF_ZY_YBJKMC(JKLXBH, kind): kind 0 the request code, 1 the second code, 2
// the display name of an inpatient insurance interface. NULL for another kind
// or an unknown number.
int SF_ZY_YBJKMC(hisdb* db, hisdb_params* args, void*) {
    return guarded(args, [&] {
        const double kind = hisdb_params_double(args, "2");
        const char* column = kind == 0   ? "JKBM00"
                             : kind == 1 ? "JKBM01"
                             : kind == 2 ? "JKMC00"
                                         : nullptr;
        if (column == nullptr) return;
        db::Query q(db);
        q.set_sql(std::string("select ") + column + " as V from ZY_YBJKMC where JKLXBH=:n");
        q.param("n", hisdb_params_double(args, "1"));
        q.open();
        if (!q.eof() && !q.field("V").is_null()) set_result(args, q.field("V").as_string());
    });
}

// SF_SF_PAYZFQDBM(side, pay way, detail code, log text, switch): the channel
// of a pay way. The pay way's own vendor for the side when it names one,
// otherwise the unified payment platform.
int SF_SF_PAYZFQDBM(hisdb* db, hisdb_params* args, void*) {
    return guarded(args, [&] {
        db::Query q(db);
        q.set_sql("select MZCJBM, ZYCJBM from VW_SF_BRZFFS where ZFFSBH=:n");
        q.param("n", text::strToFloat_bd(arg(args, "2")));
        q.open();
        std::string vendor;
        if (!q.eof())
            vendor = text::Trim(q.field(arg(args, "1") == "0" ? "MZCJBM" : "ZYCJBM").as_string());
        set_result(args, vendor.empty() ? "YHPAY" : vendor);
    });
}

void replace_all(std::string& s, std::string_view from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos;
         at = s.find(from, at + to.size())) {
        s.replace(at, from.size(), to);
    }
}

// SF_SF_PUBLIC_REQEUST_VARSTR(platform, business, interface, side, operator,
// department, patient, kind, order, input): the platform's request template
// with the call's values filled in; NULL when the platform has none.
int SF_SF_PUBLIC_REQEUST_VARSTR(hisdb* db, hisdb_params* args, void*) {
    return guarded(args, [&] {
        db::Query q(db);
        q.set_sql(
            "select QQMB00 from BM_YBQQMB where JKCJBH=:p and YWCJBH=:b and JKLXBH=:i and "
            "BWFHLX=:k");
        q.param("p", arg(args, "1"));
        q.param("b", arg(args, "2"));
        q.param("i", arg(args, "3"));
        q.param("k", hisdb_params_double(args, "8"));
        q.open();
        if (q.eof() || q.field("QQMB00").is_null()) return;
        std::string request = q.field("QQMB00").as_string();
        const std::pair<std::string_view, const char*> placeholders[] = {
            {"#JKLXBH#", "3"}, {"#MZZYBZ#", "4"}, {"#CZY000#", "5"},  {"#CZYKS0#", "6"},
            {"#BRID00#", "7"}, {"#DDLSH0#", "9"}, {"#INTXML#", "10"},
        };
        for (const auto& [placeholder, index] : placeholders)
            replace_all(request, placeholder, arg(args, index));
        set_result(args, request);
    });
}

void check(hisdb* db, int status) {
    if (status != HISDB_OK) throw db::Error(hisdb_errmsg(db));
}

}  // namespace

// SP_SST_MZ_DAXXDJ_YKT: the desk registration of an insured patient. A new
// patient (the next BRID00) with the insurer's card as active card;
// P_BYCC00 returns the patient id. Refused in P_ERRMSG without a name or
// identity number, or when the identity number is registered already.
int SP_SST_MZ_DAXXDJ_YKT(hisdb* db, hisdb_params* args, void*) {
    return guarded(args, [&] {
        auto refuse = [&](const std::string& why) {
            hisdb_params_set_text(args, "P_ERRMSG", HISDB_OUT, why.c_str());
            hisdb_params_set_text(args, "P_BYCC00", HISDB_OUT, "");
        };
        const std::string name = arg(args, "P_XMING0");
        const std::string identity = arg(args, "P_SFZHAO");
        if (name.empty() || identity.empty()) return refuse("姓名和身份证号不能为空");
        db::Query q(db);
        q.set_sql("select BRID00 from BM_BRXXB0 where BRZJBH=:id");
        q.param("id", identity);
        q.open();
        if (!q.eof()) return refuse("身份证号已建档,病人ID:" + q.field("BRID00").as_string());
        q.set_sql("select coalesce(max(BRID00), 0) + 1 as N from BM_BRXXB0");
        q.open();
        const double patient = q.field("N").as_float();
        q.set_sql(
            "insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, BRCSRQ, BRZJLX, BRZJBH, BRDH00, "
            "YBKH00, YBID00) values (:p, :name, :sex, :born, '01', :id, :phone, :card, :insured)");
        q.param("p", patient);
        q.param("name", name);
        q.param("sex", arg(args, "P_XBIE00"));
        q.param("born", arg(args, "P_CSRQ00"));
        q.param("id", identity);
        q.param("phone", arg(args, "P_LXDH00"));
        q.param("card", arg(args, "P_CARDNO"));
        q.param("insured", arg(args, "P_ID0000"));
        q.exec();
        q.set_sql("insert into IC_YHXX00 (BRID00, ICKH00, ZT0000) values (:p, :card, '1')");
        q.param("p", patient);
        q.param("card", arg(args, "P_CARDNO"));
        q.exec();
        hisdb_params_set_text(args, "P_ERRMSG", HISDB_OUT, "");
        hisdb_params_set_text(args, "P_BYCC00", HISDB_OUT, text::FloatTostr_bd(patient).c_str());
    });
}

// SP_SF_MZSF00_YBJK00: prepares the fee list of a self-pay outpatient
// settlement for its resend to the insurer: the settlement's fee lines are
// copied into BM_SFCFMX_TEMP00 under a new list id (AD_ID0000), with the
// sub-centre they go to. A settlement of another patient, a reversed one and
// one without fee lines are refused in AS_YHMSG0, with nothing prepared.
int SP_SF_MZSF00_YBJK00(hisdb* db, hisdb_params* args, void*) {
    return guarded(args, [&] {
        const double patient = hisdb_params_double(args, "AD_BRID00");
        const double settlement = hisdb_params_double(args, "AD_JZDH00");
        const std::string number = text::FloatTostr_bd(settlement);
        auto answer = [&](double list, const std::string& user, const std::string& system) {
            hisdb_params_set_double(args, "AD_ID0000", HISDB_OUT, list);
            hisdb_params_set_text(args, "AS_YHMSG0", HISDB_OUT, user.c_str());
            hisdb_params_set_text(args, "AS_SYSMSG", HISDB_OUT, system.c_str());
        };
        db::Query q(db);
        q.set_sql("select nvl(CXJZDH,0) as CXJZDH from SF_JZB000 where JZDH00=:j and BRID00=:p");
        q.param("j", settlement);
        q.param("p", patient);
        q.open();
        if (q.eof()) return answer(0, "结账单[" + number + "]不存在", "");
        if (q.field("CXJZDH").as_float() != 0) {
            return answer(0, "结账单[" + number + "]已冲销", "");
        }
        q.set_sql("select count(*) as N from SF_MZFYMX where JZDH00=:j");
        q.param("j", settlement);
        q.open();
        if (q.field("N").as_float() == 0) {
            return answer(0, "结账单[" + number + "]没有收费明细", "");
        }
        q.set_sql("select coalesce(max(ID0000), 0) + 1 as N from BM_SFCFMX_TEMP00");
        q.open();
        const double list = q.field("N").as_float();
        q.set_sql(
            "insert into BM_SFCFMX_TEMP00 (ID0000, MXXH00, JZDH00, YBMC00, XMBH00, XMMC00, XMDW00, "
            "XMSL00, XMDJ00, XMJE00) select :list, MXXH00, JZDH00, :centre, XMBH00, XMMC00, "
            "XMDW00, XMSL00, XMDJ00, XMJE00 from SF_MZFYMX where JZDH00=:j");
        q.param("list", list);
        q.param("centre", arg(args, "AS_YBMC00"));
        q.param("j", settlement);
        q.exec();
        answer(list, "", "");
    });
}

void register_insurance_functions(hisdb* db) {
    check(db, hisdb_register_function(db, "SF_ZY_YBJKMC", 2, SF_ZY_YBJKMC, nullptr));
    check(db, hisdb_register_function(db, "SF_SF_PAYZFQDBM", 5, SF_SF_PAYZFQDBM, nullptr));
    check(db, hisdb_register_function(db, "SF_SF_PUBLIC_REQEUST_VARSTR", 10,
                                      SF_SF_PUBLIC_REQEUST_VARSTR, nullptr));
    // The desk registration of the insurance forms.
    check(db, hisdb_register_procedure(db, "SP_SST_MZ_DAXXDJ_YKT", SP_SST_MZ_DAXXDJ_YKT, nullptr));
    // The fee list of the outpatient resend to the insurer.
    check(db, hisdb_register_procedure(db, "SP_SF_MZSF00_YBJK00", SP_SF_MZSF00_YBJK00, nullptr));
}

}  // namespace refhis::insurance_ref
