// The reference HIS's side of a platform-client payment: registering the
// order in the payment log, and the POS journal of the cashier's desks.
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "common/text_helpers.h"
#include "db/query.h"
#include "sqlite/procedure_support.h"
#include "sqlite/procedures.h"

namespace refhis::sqlite_ref {
namespace {

// A refusal the cashier can act on, answered through PZXZT00 = 0 and
// PERRMSG; database failures are raised instead.
struct Refusal {
    std::string message;
};

// The inputs of SP_SF_PAY_ZFRZ00, and what the procedure looks up for them.
struct Registration {
    double JKLXBH, BRID00, ZYGHID, CZY000, JZDH00, YJDH00, ZFFS00, JFJE00;
    std::string ZYHGHH, CZYXM0, MZZYBZ, JFBZ00, ZFFSMC, FKTM00, TKDDH0, INCS00;
    std::string JKLXMC, BRXM00, YYID00, DDLSH0;

    explicit Registration(hisdb_params* p)
        : JKLXBH(hisdb_params_double(p, "PJKLXBH")),
          BRID00(hisdb_params_double(p, "PBRID00")),
          ZYGHID(hisdb_params_double(p, "PZYGHID")),
          CZY000(hisdb_params_double(p, "PCZY000")),
          JZDH00(hisdb_params_double(p, "PJZDH00")),
          YJDH00(hisdb_params_double(p, "PYJDH00")),
          ZFFS00(hisdb_params_double(p, "PZFFS00")),
          JFJE00(hisdb_params_double(p, "PJFJE00")),
          ZYHGHH(text_in(p, "PZYHGHH")),
          CZYXM0(text_in(p, "PCZYXM0")),
          MZZYBZ(text_in(p, "PMZZYBZ")),
          JFBZ00(text_in(p, "PJFBZ00")),
          ZFFSMC(text_in(p, "PZFFSMC")),
          FKTM00(text_in(p, "PFKTM00")),
          TKDDH0(text_in(p, "PTKDDH0")),
          INCS00(text_in(p, "PINCS00")) {}

    // The value of a field whose source is `source` (see BM_ZFRZMB).
    std::string value_of(const std::string& source) const {
        if (!source.empty() && source[0] == '=') return source.substr(1);
        if (source == "DDLSH0") return DDLSH0;
        if (source == "TKDDH0") return TKDDH0;
        if (source == "JFJE00") return amount_text(JFJE00);
        if (source == "FKTM00") return FKTM00;
        if (source == "BRID00") return number_text(BRID00);
        if (source == "BRXM00") return BRXM00;
        if (source == "ZYGHID") return number_text(ZYGHID);
        if (source == "ZYHGHH") return ZYHGHH;
        if (source == "CZY000") return number_text(CZY000);
        if (source == "CZYXM0") return CZYXM0;
        if (source == "ZFFS00") return number_text(ZFFS00);
        if (source == "ZFFSMC") return ZFFSMC;
        if (source == "JKLXMC") return JKLXMC;
        if (source == "YYID00") return YYID00;
        if (source == "INCS00") return INCS00;
        if (source == "JZDH00") return number_text(JZDH00);
        if (source == "YJDH00") return number_text(YJDH00);
        if (source == "MZZYBZ") return MZZYBZ;
        return {};
    }
};

// What a cashier may not register: unknown interface types, sides or
// directions, a zero amount, an unknown patient, and a refund of an order
// that was never paid or of more than is left of it.
void check(db::Query& q, Registration& r) {
    q.set_sql("select JKLXMC from BM_ZFJKLX where JKLXBH=:JKLXBH");
    q.param("JKLXBH", r.JKLXBH);
    q.open();
    if (q.eof()) throw Refusal{"接口类型[" + number_text(r.JKLXBH) + "]未定义"};
    r.JKLXMC = text::Trim(q.field("JKLXMC").as_string());
    q.close();

    if (r.MZZYBZ != "0" && r.MZZYBZ != "1") throw Refusal{"门诊住院标志[" + r.MZZYBZ + "]无效"};
    if (r.JFBZ00 != "0" && r.JFBZ00 != "1") throw Refusal{"缴费标志[" + r.JFBZ00 + "]无效"};
    if (std::fabs(r.JFJE00) < 0.005) throw Refusal{"缴费金额不能为0"};

    if (r.BRID00 > 0) {
        q.set_sql("select BRXM00 from BM_BRXXB0 where BRID00=:BRID00");
        q.param("BRID00", r.BRID00);
        q.open();
        if (q.eof()) throw Refusal{"病人信息不存在(BRID00=" + number_text(r.BRID00) + ")"};
        r.BRXM00 = text::Trim(q.field("BRXM00").as_string());
        q.close();
    }

    if (r.JFBZ00 != "1") return;
    q.set_sql(
        "select JFJE00 from BM_ZFRZ00 where DDLSH0=:TKDDH0 and BRID00=:BRID00 and JFBZ00='0' "
        "and JKXYBM='000000'");
    q.param("TKDDH0", r.TKDDH0);
    q.param("BRID00", r.BRID00);
    q.open();
    if (r.TKDDH0.empty() || q.eof()) {
        throw Refusal{"原支付订单[" + r.TKDDH0 + "]不存在或未支付成功"};
    }
    const double paid = std::fabs(q.field("JFJE00").as_float());
    q.set_sql(
        "select nvl(sum(abs(JFJE00)),0) as TKJE00 from BM_ZFRZ00 where TKDDH0=:TKDDH0 "
        "and JFBZ00='1' and JKXYBM='000000'");
    q.param("TKDDH0", r.TKDDH0);
    q.open();
    const double left = paid - q.field("TKJE00").as_float();
    q.close();
    if (std::fabs(r.JFJE00) > left + 0.005) {
        throw Refusal{"退款金额[" + amount_text(r.JFJE00) + "]超过原订单可退金额[" +
                      amount_text(left) + "]"};
    }
}

void insert_header(db::Query& q, const Registration& r) {
    // The document the order pays: an admission's deposit slip, a new
    // outpatient file's payment slip, or the outpatient settlement.
    const double document = r.MZZYBZ == "1"          ? r.YJDH00
                            : r.ZYHGHH == "门诊建档" ? r.ZYGHID
                                                     : r.JZDH00;
    q.set_sql(
        "insert into BM_ZFRZ00 (DDLSH0, BRID00, MZZYBZ, JKLXBH, JFBZ00, DJH000, ZFFS00, ZFFSMC, "
        "ZFQDBM, JFJE00, ZYGHID, ZYHGHH, CZY000, CZYXM0, JZDH00, YJDH00, FKTM00, TKDDH0, BZ0000, "
        "ZXZTBZ, CZRQ00) values (:DDLSH0, :BRID00, :MZZYBZ, :JKLXBH, :JFBZ00, :DJH000, :ZFFS00, "
        ":ZFFSMC, 'YHPAY', :JFJE00, :ZYGHID, :ZYHGHH, :CZY000, :CZYXM0, :JZDH00, :YJDH00, "
        ":FKTM00, :TKDDH0, :BZ0000, '0', datetime('now','localtime'))");
    q.param("DDLSH0", r.DDLSH0);
    q.param("BRID00", r.BRID00);
    q.param("MZZYBZ", r.MZZYBZ);
    q.param("JKLXBH", r.JKLXBH);
    q.param("JFBZ00", r.JFBZ00);
    q.param("DJH000", document);
    q.param("ZFFS00", r.ZFFS00);
    q.param("ZFFSMC", r.ZFFSMC);
    q.param("JFJE00", r.JFJE00);
    q.param("ZYGHID", r.ZYGHID);
    q.param("ZYHGHH", r.ZYHGHH);
    q.param("CZY000", r.CZY000);
    q.param("CZYXM0", r.CZYXM0);
    q.param("JZDH00", r.JZDH00);
    q.param("YJDH00", r.YJDH00);
    q.param("FKTM00", r.FKTM00);
    q.param("TKDDH0", r.TKDDH0);
    q.param("BZ0000", r.INCS00);
    q.exec();
}

// The order's message fields from the templates of every type and of its
// own type, numbered afresh within each group.
void insert_fields(db::Query& q, const Registration& r) {
    q.set_sql(
        "select CSLXMC, ZDBM00, ZDSM00, SJLY00 from BM_ZFRZMB where JFBZ00=:JFBZ00 and "
        "(JKLXBH=0 or JKLXBH=:JKLXBH) order by CSLXMC, JKLXBH, MXID00");
    q.param("JFBZ00", r.JFBZ00);
    q.param("JKLXBH", r.JKLXBH);
    q.open();
    struct Field {
        std::string group, key, description, value;
    };
    std::vector<Field> fields;
    for (; !q.eof(); q.next()) {
        fields.push_back({text::Trim(q.field("CSLXMC").as_string()),
                          text::Trim(q.field("ZDBM00").as_string()),
                          text::Trim(q.field("ZDSM00").as_string()),
                          r.value_of(text::Trim(q.field("SJLY00").as_string()))});
    }
    q.close();
    std::string group;
    int order = 0;
    for (const Field& f : fields) {
        order = f.group == group ? order + 1 : 1;
        group = f.group;
        q.set_sql(
            "insert into BM_ZFRZMX (DDLSH0, CSLXMC, ZDBM00, ZDSM00, VALUE0, FSLX00, MXID00) "
            "values (:DDLSH0, :CSLXMC, :ZDBM00, :ZDSM00, :VALUE0, '0', :MXID00)");
        q.param("DDLSH0", r.DDLSH0);
        q.param("CSLXMC", f.group);
        q.param("ZDBM00", f.key);
        q.param("ZDSM00", f.description);
        q.param("VALUE0", f.value);
        q.param("MXID00", static_cast<double>(order));
        q.exec();
    }
}

// SP_SF_PAY_ZFRZ00: registers a platform-client payment or refund. Creates
// the order's BM_ZFRZ00 header with a new serial (date and sequence
// SQ_BM_ZFRZ00_DDLSH0) and its BM_ZFRZMX field rows. Inputs PJKLXBH,
// PBRID00, PZYGHID, PZYHGHH, PCZY000, PCZYXM0, PMZZYBZ, PJFBZ00, PJZDH00,
// PYJDH00, PZFFS00, PZFFSMC, PJFJE00, PFKTM00, PTKDDH0, PINCS00, PCOMMIT;
// outputs PZXZT00 (1 registered, 0 refused), PDDLSH0, PERRMSG.
int SP_SF_PAY_ZFRZ00(hisdb* db, hisdb_params* params, void*) {
    try {
        Registration r(params);
        db::Query q(db);
        try {
            check(q, r);
        } catch (const Refusal& refusal) {
            hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 0);
            hisdb_params_set_text(params, "PDDLSH0", HISDB_OUT, "");
            hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, refusal.message.c_str());
            return HISDB_OK;
        }
        r.YYID00 = first_text(q, "select SF_SF_GETYYID00() as YYID00 from dual", "YYID00");
        r.DDLSH0 = first_text(q,
                              "select strftime('%Y%m%d','now','localtime') || "
                              "SQ_BM_ZFRZ00_DDLSH0.NextVal as DDLSH0 from dual",
                              "DDLSH0");
        insert_header(q, r);
        insert_fields(q, r);
        if (text_in(params, "PCOMMIT") == "Y") db::exec(db, "COMMIT");
        hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 1);
        hisdb_params_set_text(params, "PDDLSH0", HISDB_OUT, r.DDLSH0.c_str());
        hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, "");
        return HISDB_OK;
    } catch (const std::exception& e) {
        hisdb_params_fail(params, e.what());
        return HISDB_ERROR;
    }
}

// SP_SF_PAY_POSLSZ: journals a bank-card payment of order PDDLSH0 with the
// card information PYHJYXX. Inputs PDDLSH0, PMZZYBZ, PJFBZ00, PZFFSBH,
// PBRID00, PBRXM00, PZYID00, PZYH000, PCZY000, PCZYXM0, PCZYKS0, PDJH000,
// PJFJE00, PYHJYXX, PBYRC00, PQDCJBM; outputs PZXZT00 (1 journaled, 0 the
// order is journaled already), PERRMSG.
int SP_SF_PAY_POSLSZ(hisdb* db, hisdb_params* params, void*) {
    try {
        const std::string order = text_in(params, "PDDLSH0");
        db::Query q(db);
        q.set_sql("select count(*) as N from SF_POSLSZ where DDLSH0=:DDLSH0");
        q.param("DDLSH0", order);
        q.open();
        const bool journaled = q.field("N").as_float() > 0;
        q.close();
        if (journaled) {
            hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 0);
            const std::string message = "POS流水[" + order + "]已登记";
            hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, message.c_str());
            return HISDB_OK;
        }
        q.set_sql(
            "insert into SF_POSLSZ (DDLSH0, MZZYBZ, JFBZ00, ZFFSBH, BRID00, BRXM00, ZYID00, "
            "ZYH000, CZY000, CZYXM0, CZYKS0, DJH000, JFJE00, YHJYXX, BYRC00, QDCJBM, DJSJ00) "
            "values (:DDLSH0, :MZZYBZ, :JFBZ00, :ZFFSBH, :BRID00, :BRXM00, :ZYID00, :ZYH000, "
            ":CZY000, :CZYXM0, :CZYKS0, :DJH000, :JFJE00, :YHJYXX, :BYRC00, :QDCJBM, "
            "datetime('now','localtime'))");
        q.param("DDLSH0", order);
        bind_texts(
            q, params,
            {"MZZYBZ", "JFBZ00", "BRXM00", "ZYH000", "CZYXM0", "YHJYXX", "BYRC00", "QDCJBM"});
        bind_numbers(q, params,
                     {"ZFFSBH", "BRID00", "ZYID00", "CZY000", "CZYKS0", "DJH000", "JFJE00"});
        q.exec();
        hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 1);
        hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, "");
        return HISDB_OK;
    } catch (const std::exception& e) {
        hisdb_params_fail(params, e.what());
        return HISDB_ERROR;
    }
}

// SP_SF_PAY_OTHER: books the bank part of a filing or admission deposit the
// platform client was paid (order PDDLSH0, document PDJH000), once per
// order. Inputs PDDLSH0, PMZZYBZ, PJFBZ00, PZFFSBH, PZFMXBH, PBRID00,
// PBRXM00, PZYGHID, PZYHGHH, PCZY000, PCZYXM0, PCZYKS0, PDJH000, PJFJE00,
// PYHJYXX, PBYRC00, PQDCJBM; outputs PZXZT00 (1 booked, 0 refused: no such
// order in the payment log, or booked already) and PERRMSG. Never commits.
int SP_SF_PAY_OTHER(hisdb* db, hisdb_params* params, void*) {
    try {
        const std::string order = text_in(params, "PDDLSH0");
        db::Query q(db);
        auto refuse = [&](const std::string& message) {
            hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 0);
            hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, message.c_str());
            return HISDB_OK;
        };
        auto rows = [&](const char* table) {
            q.set_sql(std::string("select count(*) as N from ") + table + " where DDLSH0=:DDLSH0");
            q.param("DDLSH0", order);
            q.open();
            const double n = q.field("N").as_float();
            q.close();
            return n;
        };
        if (rows("BM_ZFRZ00") == 0) return refuse("订单[" + order + "]不存在");
        if (rows("SF_YHJFDJ") > 0) return refuse("订单[" + order + "]的银行缴费已登记");
        q.set_sql(
            "insert into SF_YHJFDJ (DDLSH0, MZZYBZ, JFBZ00, ZFFSBH, ZFMXBH, BRID00, BRXM00, "
            "ZYGHID, ZYHGHH, CZY000, CZYXM0, CZYKS0, DJH000, JFJE00, YHJYXX, BYRC00, QDCJBM, "
            "DJSJ00) values (:DDLSH0, :MZZYBZ, :JFBZ00, :ZFFSBH, :ZFMXBH, :BRID00, :BRXM00, "
            ":ZYGHID, :ZYHGHH, :CZY000, :CZYXM0, :CZYKS0, :DJH000, :JFJE00, :YHJYXX, :BYRC00, "
            ":QDCJBM, datetime('now','localtime'))");
        q.param("DDLSH0", order);
        bind_texts(q, params,
                   {"MZZYBZ", "JFBZ00", "ZFMXBH", "BRXM00", "ZYHGHH", "CZYXM0", "YHJYXX", "BYRC00",
                    "QDCJBM"});
        bind_numbers(q, params,
                     {"ZFFSBH", "BRID00", "ZYGHID", "CZY000", "CZYKS0", "DJH000", "JFJE00"});
        q.exec();
        hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 1);
        hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, "");
        return HISDB_OK;
    } catch (const std::exception& e) {
        hisdb_params_fail(params, e.what());
        return HISDB_ERROR;
    }
}

void check_status(hisdb* db, int status) {
    if (status != HISDB_OK) throw db::Error(hisdb_errmsg(db));
}

}  // namespace

void register_payment_log_procedures(hisdb* db) {
    check_status(db, hisdb_register_procedure(db, "SP_SF_PAY_ZFRZ00", SP_SF_PAY_ZFRZ00, nullptr));
    check_status(db, hisdb_register_procedure(db, "SP_SF_PAY_POSLSZ", SP_SF_PAY_POSLSZ, nullptr));
    check_status(db, hisdb_register_procedure(db, "SP_SF_PAY_OTHER", SP_SF_PAY_OTHER, nullptr));
}

}  // namespace refhis::sqlite_ref
