// The reference HIS's side of the vendor channels: registering an order for
// a channel (outpatient and inpatient), and the wristband bedside-card
// orders with the wristband numbers they are paid by.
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

void commit_when_asked(hisdb* db, hisdb_params* params) {
    if (text_in(params, "PCOMMIT") == "Y") db::exec(db, "COMMIT");
}

// ---- orders of the vendor channels ------------------------------------------

// The inputs of SP_SF_PAY_YNZFRZ / SP_ZY_PAY_YNZFRZ and what the procedure
// looks up for them. PJKQQCS (the caller's request record) is not read: the
// callers never set it.
struct ChannelOrder {
    double JKLXBH, BRID00, ZYGHID, CZY000, CZYKS0, JZDH00, YJDH00, ZFFS00, JFJE00;
    std::string ZYHGHH, CZYXM0, MZZYBZ, JFBZ00, ZFFSMC, FKTM00, TKDDH0, INCS00, ZFQDBM, ZFMXBH;
    std::string PJXH00, ZDBH00, ZPKHYH, ZPDWMC, ZPH000;
    std::string JKLXMC, BRXM00, YYID00, DDLSH0, SJC000;
    // A registration that names an earlier order without refunding it is a
    // query (or cancellation) of that order: the channel asks the platform
    // about TKDDH0 under a serial of its own.
    bool query = false;
    // The payment the message concerns: the payment refunded, the payment
    // queried, or the payment a queried refund refunds. Empty for a payment.
    std::string payment;

    explicit ChannelOrder(hisdb_params* p)
        : JKLXBH(hisdb_params_double(p, "PJKLXBH")),
          BRID00(hisdb_params_double(p, "PBRID00")),
          ZYGHID(hisdb_params_double(p, "PZYGHID")),
          CZY000(hisdb_params_double(p, "PCZY000")),
          CZYKS0(hisdb_params_double(p, "PCZYKS0")),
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
          INCS00(text_in(p, "PINCS00")),
          ZFQDBM(text::UpperCase(text_in(p, "PZFQDBM"))),
          ZFMXBH(text_in(p, "PZFMXBH")),
          PJXH00(text_in(p, "PPJXH00")),
          ZDBH00(text_in(p, "PZDBH00")),
          ZPKHYH(text_in(p, "PZPKHYH")),
          ZPDWMC(text_in(p, "PZPDWMC")),
          ZPH000(text_in(p, "PZPH000")) {}

    // The value of a field whose source is `source` (see BM_ZFQDMB); '@'
    // sources are read by the caller, which has the database.
    std::string value_of(const std::string& source) const {
        if (!source.empty() && source[0] == '=') return source.substr(1);
        if (source == "DDH000") return query ? TKDDH0 : DDLSH0;
        if (source == "DDLSH0") return DDLSH0;
        if (source == "TKDDH0") return TKDDH0;
        if (source == "JFJE00") return amount_text(JFJE00);
        if (source == "JEFEN0") return number_text(std::round(std::fabs(JFJE00) * 100));
        if (source == "SJC000") return SJC000;
        if (source == "FKTM00") return FKTM00;
        if (source == "BRID00") return number_text(BRID00);
        if (source == "BRXM00") return BRXM00;
        if (source == "ZYGHID") return number_text(ZYGHID);
        if (source == "ZYHGHH") return ZYHGHH;
        if (source == "CZY000") return number_text(CZY000);
        if (source == "CZYXM0") return CZYXM0;
        if (source == "CZYKS0") return number_text(CZYKS0);
        if (source == "ZFFS00") return number_text(ZFFS00);
        if (source == "ZFFSMC") return ZFFSMC;
        if (source == "ZFQDBM") return ZFQDBM;
        if (source == "ZFMXBH") return ZFMXBH;
        if (source == "JKLXMC") return JKLXMC;
        if (source == "YYID00") return YYID00;
        if (source == "INCS00") return INCS00;
        if (source == "JZDH00") return number_text(JZDH00);
        if (source == "YJDH00") return number_text(YJDH00);
        if (source == "MZZYBZ") return MZZYBZ;
        if (source == "PJXH00") return PJXH00;
        if (source == "ZDBH00") return ZDBH00;
        if (source == "ZPKHYH") return ZPKHYH;
        if (source == "ZPDWMC") return ZPDWMC;
        if (source == "ZPH000") return ZPH000;
        return {};
    }
};

// The earlier order a registration names, read when it exists (for this
// patient: another patient's order is no business of this cashier).
struct NamedOrder {
    bool found = false;
    std::string JFBZ00, ZXZTBZ, TKDDH0, FKTM00;
    double JFJE00 = 0;
};

NamedOrder named_order(db::Query& q, const ChannelOrder& r) {
    NamedOrder o;
    if (r.TKDDH0.empty()) return o;
    q.set_sql(
        "select JFBZ00, ZXZTBZ, TKDDH0, FKTM00, JFJE00 from BM_ZFRZ00 where DDLSH0=:TKDDH0 and "
        "BRID00=:BRID00");
    q.param("TKDDH0", r.TKDDH0);
    q.param("BRID00", r.BRID00);
    q.open();
    if (!q.eof()) {
        o.found = true;
        o.JFBZ00 = text::Trim(q.field("JFBZ00").as_string());
        o.ZXZTBZ = text::Trim(q.field("ZXZTBZ").as_string());
        o.TKDDH0 = text::Trim(q.field("TKDDH0").as_string());
        o.FKTM00 = text::Trim(q.field("FKTM00").as_string());
        o.JFJE00 = std::fabs(q.field("JFJE00").as_float());
    }
    q.close();
    return o;
}

// What a cashier may not register: unknown interface types, sides or
// directions, an unknown patient, a query of an order that does not exist,
// and a refund of an order that was never confirmed paid, of nothing, or of
// more than is left of it. A payment of nothing is refused too; a query
// carries whatever amount the caller knows, zero included.
void check(db::Query& q, ChannelOrder& r) {
    q.set_sql("select JKLXMC from BM_ZFJKLX where JKLXBH=:JKLXBH");
    q.param("JKLXBH", r.JKLXBH);
    q.open();
    if (q.eof()) throw Refusal{"接口类型[" + number_text(r.JKLXBH) + "]未定义"};
    r.JKLXMC = text::Trim(q.field("JKLXMC").as_string());
    q.close();

    if (r.MZZYBZ != "0" && r.MZZYBZ != "1") throw Refusal{"门诊住院标志[" + r.MZZYBZ + "]无效"};
    if (r.JFBZ00 != "0" && r.JFBZ00 != "1") throw Refusal{"缴费标志[" + r.JFBZ00 + "]无效"};

    if (r.BRID00 > 0) {
        q.set_sql("select BRXM00 from BM_BRXXB0 where BRID00=:BRID00");
        q.param("BRID00", r.BRID00);
        q.open();
        if (q.eof()) throw Refusal{"病人信息不存在(BRID00=" + number_text(r.BRID00) + ")"};
        r.BRXM00 = text::Trim(q.field("BRXM00").as_string());
        q.close();
    }

    const NamedOrder named = named_order(q, r);
    // A payment never names an earlier order, and a refund names a payment:
    // naming anything else asks after that order.
    r.query = !r.TKDDH0.empty() && (r.JFBZ00 == "0" || (named.found && named.JFBZ00 == "1"));
    if (r.query) {
        if (!named.found) throw Refusal{"查询的原订单[" + r.TKDDH0 + "]不存在"};
        r.payment = named.JFBZ00 == "1" ? named.TKDDH0 : r.TKDDH0;
        if (r.FKTM00.empty()) r.FKTM00 = named.FKTM00;
        return;
    }
    if (std::fabs(r.JFJE00) < 0.005) throw Refusal{"缴费金额不能为0"};
    if (r.JFBZ00 != "1") return;

    if (!named.found || named.JFBZ00 != "0" || named.ZXZTBZ != "1") {
        throw Refusal{"原支付订单[" + r.TKDDH0 + "]不存在或未确认支付成功"};
    }
    r.payment = r.TKDDH0;
    q.set_sql(
        "select nvl(sum(abs(JFJE00)),0) as TKJE00 from BM_ZFRZ00 where TKDDH0=:TKDDH0 "
        "and JFBZ00='1' and ZXZTBZ='1'");
    q.param("TKDDH0", r.TKDDH0);
    q.open();
    const double left = named.JFJE00 - q.field("TKJE00").as_float();
    q.close();
    if (std::fabs(r.JFJE00) > left + 0.005) {
        throw Refusal{"退款金额[" + amount_text(r.JFJE00) + "]超过原订单可退金额[" +
                      amount_text(left) + "]"};
    }
}

void insert_header(db::Query& q, const ChannelOrder& r) {
    // The document the order pays: an admission's deposit slip, a new
    // outpatient file's payment slip, or the outpatient settlement.
    const double document = r.MZZYBZ == "1"          ? r.YJDH00
                            : r.ZYHGHH == "门诊建档" ? r.ZYGHID
                                                     : r.JZDH00;
    q.set_sql(
        "insert into BM_ZFRZ00 (DDLSH0, BRID00, MZZYBZ, JKLXBH, JFBZ00, DJH000, ZFFS00, ZFFSMC, "
        "ZFMXBH, ZFQDBM, JFJE00, ZYGHID, ZYHGHH, CZY000, CZYXM0, JZDH00, YJDH00, FKTM00, TKDDH0, "
        "BZ0000, JYLXMC, ZXZTBZ, CZRQ00) values (:DDLSH0, :BRID00, :MZZYBZ, :JKLXBH, :JFBZ00, "
        ":DJH000, :ZFFS00, :ZFFSMC, :ZFMXBH, :ZFQDBM, :JFJE00, :ZYGHID, :ZYHGHH, :CZY000, "
        ":CZYXM0, :JZDH00, :YJDH00, :FKTM00, :TKDDH0, :BZ0000, :JYLXMC, '0', "
        "datetime('now','localtime'))");
    q.param("DDLSH0", r.DDLSH0);
    q.param("BRID00", r.BRID00);
    q.param("MZZYBZ", r.MZZYBZ);
    q.param("JKLXBH", r.JKLXBH);
    q.param("JFBZ00", r.JFBZ00);
    q.param("DJH000", document);
    q.param("ZFFS00", r.ZFFS00);
    q.param("ZFFSMC", r.ZFFSMC);
    q.param("ZFMXBH", r.ZFMXBH);
    q.param("ZFQDBM", r.ZFQDBM);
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
    q.param("JYLXMC", r.query ? "订单查询" : "");
    q.exec();
}

// What the vendor returned for field `key` of the payment concerned.
std::string returned_value(db::Query& q, const ChannelOrder& r, const std::string& key) {
    if (r.payment.empty()) return {};
    q.set_sql(
        "select JKFHZ0 from BM_ZFRZMX where DDLSH0=:DDLSH0 and ZDBM00=:ZDBM00 and "
        "nvl(trim(JKFHZ0),'')<>'' order by MXID00 limit 1");
    q.param("DDLSH0", r.payment);
    q.param("ZDBM00", key);
    q.open();
    std::string value = q.eof() ? "" : text::Trim(q.field("JKFHZ0").as_string());
    q.close();
    return value;
}

// The order's message fields from the channel's templates: those of the
// order's interface type when the channel has any, else those of every type;
// numbered afresh within each group.
void insert_fields(db::Query& q, const ChannelOrder& r) {
    q.set_sql(
        "select count(*) as N from BM_ZFQDMB where ZFQDBM=:ZFQDBM and JFBZ00=:JFBZ00 and "
        "JKLXBH=:JKLXBH");
    q.param("ZFQDBM", r.ZFQDBM);
    q.param("JFBZ00", r.JFBZ00);
    q.param("JKLXBH", r.JKLXBH);
    q.open();
    const double type = q.field("N").as_float() > 0 ? r.JKLXBH : 0;
    q.close();

    q.set_sql(
        "select CSLXMC, ZDBM00, ZDSM00, SJLY00, FSLX00 from BM_ZFQDMB where ZFQDBM=:ZFQDBM and "
        "JFBZ00=:JFBZ00 and JKLXBH=:JKLXBH order by CSLXMC, MXID00");
    q.param("ZFQDBM", r.ZFQDBM);
    q.param("JFBZ00", r.JFBZ00);
    q.param("JKLXBH", type);
    q.open();
    struct Field {
        std::string group, key, description, source, direction;
    };
    std::vector<Field> fields;
    for (; !q.eof(); q.next()) {
        fields.push_back(
            {text::Trim(q.field("CSLXMC").as_string()), text::Trim(q.field("ZDBM00").as_string()),
             text::Trim(q.field("ZDSM00").as_string()), text::Trim(q.field("SJLY00").as_string()),
             text::Trim(q.field("FSLX00").as_string())});
    }
    q.close();

    std::string group;
    int order = 0;
    for (const Field& f : fields) {
        order = f.group == group ? order + 1 : 1;
        group = f.group;
        const std::string value = !f.source.empty() && f.source[0] == '@'
                                      ? returned_value(q, r, f.source.substr(1))
                                      : r.value_of(f.source);
        q.set_sql(
            "insert into BM_ZFRZMX (DDLSH0, CSLXMC, ZDBM00, ZDSM00, VALUE0, FSLX00, MXID00, "
            "XML000) values (:DDLSH0, :CSLXMC, :ZDBM00, :ZDSM00, :VALUE0, :FSLX00, :MXID00, "
            ":XML000)");
        q.param("DDLSH0", r.DDLSH0);
        q.param("CSLXMC", f.group);
        q.param("ZDBM00", f.key);
        q.param("ZDSM00", f.description);
        q.param("VALUE0", value);
        q.param("FSLX00", f.direction.empty() ? "0" : f.direction);
        q.param("MXID00", static_cast<double>(order));
        // Each field as an element of its own: channels that post the fields
        // as a form record the request as these joined together, the RB
        // channel sends them as its document (so the value is XML text).
        q.param("XML000", "<" + f.key + ">" + text::xml_escape(value) + "</" + f.key + ">");
        q.exec();
    }
}

void refuse(hisdb_params* params, const std::string& message, bool has_serial = true) {
    hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 0);
    if (has_serial) hisdb_params_set_text(params, "PDDLSH0", HISDB_OUT, "");
    hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, message.c_str());
}

// SP_SF_PAY_YNZFRZ (outpatient) and SP_ZY_PAY_YNZFRZ (inpatient): register
// an order of the vendor channel PZFQDBM. Creates the order's BM_ZFRZ00
// header (channel PZFQDBM, payment detail PZFMXBH) with a new serial (date
// and sequence SQ_BM_ZFRZ00_DDLSH0) and its BM_ZFRZMX field rows from the
// channel's templates BM_ZFQDMB. A refund (PJFBZ00 '1') names in PTKDDH0 a
// payment the hospital confirmed; naming any other order asks after it (its
// header says '订单查询'). Inputs PJKLXBH, PBRID00, PZYGHID, PZYHGHH,
// PCZY000, PCZYXM0, PMZZYBZ, PJFBZ00, PJZDH00, PYJDH00, PZFFS00, PZFFSMC,
// PJFJE00, PFKTM00, PTKDDH0, PPJXH00, PZDBH00, PZFQDBM, PZPKHYH, PZPDWMC,
// PZPH000, PINCS00, PZFMXBH, PCZYKS0, PCOMMIT ('Y' commits), PJKQQCS
// (ignored); outputs PZXZT00 (1 registered, 0 refused), PDDLSH0, PERRMSG.
int SP_PAY_YNZFRZ(hisdb* db, hisdb_params* params, void*) {
    try {
        ChannelOrder r(params);
        db::Query q(db);
        try {
            check(q, r);
        } catch (const Refusal& refusal) {
            refuse(params, refusal.message);
            return HISDB_OK;
        }
        r.YYID00 = first_text(q, "select SF_SF_GETYYID00() as YYID00 from dual", "YYID00");
        r.DDLSH0 = first_text(q,
                              "select strftime('%Y%m%d','now','localtime') || "
                              "SQ_BM_ZFRZ00_DDLSH0.NextVal as DDLSH0 from dual",
                              "DDLSH0");
        r.SJC000 = first_text(q, "select strftime('%Y%m%d%H%M%S','now','localtime') as T", "T");
        insert_header(q, r);
        insert_fields(q, r);
        commit_when_asked(db, params);
        hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 1);
        hisdb_params_set_text(params, "PDDLSH0", HISDB_OUT, r.DDLSH0.c_str());
        hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, "");
        return HISDB_OK;
    } catch (const std::exception& e) {
        hisdb_params_fail(params, e.what());
        return HISDB_ERROR;
    }
}

// ---- wristband bedside cards -------------------------------------------------

struct Admission {
    double ZYID00 = 0;
    double BRID00 = 0;
    std::string ZYH000;
    bool discharged = false;
};

// The admission PZYGHID (of patient PBRID00 when given), or by its number
// PZYHGHH when the caller has no id; throws a Refusal when there is none.
Admission find_admission(db::Query& q, hisdb_params* params) {
    const double id = hisdb_params_double(params, "PZYGHID");
    const double patient = hisdb_params_double(params, "PBRID00");
    const std::string number = text_in(params, "PZYHGHH");
    q.set_sql(
        "select ZYID00, BRID00, ZYH000, CYRQ00 from ZY_BRXXB0 where ((:ZYID00>0 and "
        "ZYID00=:ZYID00) or (:ZYID00<=0 and trim(ZYH000)=:ZYH000)) and (:BRID00<=0 or "
        "BRID00=:BRID00) order by ZYID00 limit 1");
    q.param("ZYID00", id);
    q.param("ZYH000", number);
    q.param("BRID00", patient);
    q.open();
    if (q.eof()) {
        throw Refusal{"住院登记信息不存在(ZYID00=" + number_text(id) + ",ZYH000=" + number +
                      ",BRID00=" + number_text(patient) + ")"};
    }
    Admission a;
    a.ZYID00 = q.field("ZYID00").as_float();
    a.BRID00 = q.field("BRID00").as_float();
    a.ZYH000 = text::Trim(q.field("ZYH000").as_string());
    a.discharged = !text::Trim(q.field("CYRQ00").as_string()).empty();
    q.close();
    return a;
}

// The vendor's message of a wristband order: a payment-log header of the
// order (channel = the vendor code) and its field rows from the vendor's
// templates (interface type 2000), which the vendor call fills and answers
// into.
void add_wristband_message(db::Query& q, hisdb_params* params, const Admission& a,
                           const std::string& serial) {
    ChannelOrder r(params);
    r.ZFQDBM = text::UpperCase(text_in(params, "PCJBM00"));
    r.JFBZ00 = "0";
    r.MZZYBZ = "1";
    r.BRID00 = a.BRID00;
    r.ZYGHID = a.ZYID00;
    r.ZYHGHH = a.ZYH000;
    r.DDLSH0 = serial;
    r.YYID00 = first_text(q, "select SF_SF_GETYYID00() as YYID00 from dual", "YYID00");
    q.set_sql("select JKLXMC from BM_ZFJKLX where JKLXBH=:JKLXBH");
    q.param("JKLXBH", r.JKLXBH);
    q.open();
    r.JKLXMC = q.eof() ? "" : text::Trim(q.field("JKLXMC").as_string());
    q.close();
    q.set_sql("select BRXM00 from BM_BRXXB0 where BRID00=:BRID00");
    q.param("BRID00", r.BRID00);
    q.open();
    r.BRXM00 = q.eof() ? "" : text::Trim(q.field("BRXM00").as_string());
    q.close();
    insert_header(q, r);
    insert_fields(q, r);
}

// SP_ZY_WDFCTK_JKRZ00: registers a wristband bedside-card order of vendor
// PCJBM00 for an admission still in hospital, in ZY_WDFCTK with a new serial
// ('WD', date, sequence SQ_ZY_WDFCTK_DDLSH0), with the vendor's message (a
// payment-log header and field rows, see add_wristband_message). Inputs
// PJKLXBH, PBRID00,
// PZYGHID, PZYHGHH, PCZY000, PCZYXM0, PCZYKS0, PMZZYBZ, PCJBM00, PJKQQCS
// (request), PKCCS00 (extension parameters), PCOMMIT; outputs PZXZT00 (1
// registered, 0 refused), PDDLSH0, PERRMSG.
int SP_ZY_WDFCTK_JKRZ00(hisdb* db, hisdb_params* params, void*) {
    try {
        db::Query q(db);
        Admission a;
        try {
            a = find_admission(q, params);
            if (a.discharged) {
                throw Refusal{"病人已出院(住院号" + a.ZYH000 + "),不能办理腕带付床头卡"};
            }
            if (text_in(params, "PCJBM00").empty()) throw Refusal{"腕带付厂家编码不能为空"};
        } catch (const Refusal& refusal) {
            refuse(params, refusal.message);
            return HISDB_OK;
        }
        const std::string serial = first_text(q,
                                              "select 'WD' || strftime('%Y%m%d','now','localtime') "
                                              "|| SQ_ZY_WDFCTK_DDLSH0.NextVal as DDLSH0 from dual",
                                              "DDLSH0");
        q.set_sql(
            "insert into ZY_WDFCTK (DDLSH0, ZYID00, ZYH000, BRID00, JKLXBH, MZZYBZ, CJBM00, "
            "JKQQCS, "
            "KCCS00, CZY000, CZYXM0, CZYKS0, ZXZTBZ, CZRQ00) values (:DDLSH0, :ZYID00, :ZYH000, "
            ":BRID00, :JKLXBH, :MZZYBZ, :CJBM00, :JKQQCS, :KCCS00, :CZY000, :CZYXM0, :CZYKS0, "
            "'0', datetime('now','localtime'))");
        q.param("DDLSH0", serial);
        q.param("ZYID00", a.ZYID00);
        q.param("ZYH000", a.ZYH000);
        q.param("BRID00", a.BRID00);
        bind_numbers(q, params, {"JKLXBH", "CZY000", "CZYKS0"});
        bind_texts(q, params, {"MZZYBZ", "CJBM00", "JKQQCS", "KCCS00", "CZYXM0"});
        q.exec();
        add_wristband_message(q, params, a, serial);
        commit_when_asked(db, params);
        hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 1);
        hisdb_params_set_text(params, "PDDLSH0", HISDB_OUT, serial.c_str());
        hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, "");
        return HISDB_OK;
    } catch (const std::exception& e) {
        hisdb_params_fail(params, e.what());
        return HISDB_ERROR;
    }
}

// SP_ZY_WDFCTK_JKQR00: confirms wristband order PDDLSH0 of the admission
// (ZXZTBZ '1', on the order and its payment-log header). The vendor may report the same payment
// twice, so confirming a confirmed order is answered 1 again. Inputs PDDLSH0 and those of the
// registration; outputs PZXZT00 (1 confirmed, 0 refused), PERRMSG.
int SP_ZY_WDFCTK_JKQR00(hisdb* db, hisdb_params* params, void*) {
    try {
        const std::string serial = text_in(params, "PDDLSH0");
        const double admission = hisdb_params_double(params, "PZYGHID");
        db::Query q(db);
        q.set_sql("select ZYID00 from ZY_WDFCTK where DDLSH0=:DDLSH0");
        q.param("DDLSH0", serial);
        q.open();
        if (serial.empty() || q.eof()) {
            refuse(params, "腕带付订单[" + serial + "]不存在", false);
            return HISDB_OK;
        }
        // An order of another admission would pay for the wrong bed.
        if (admission > 0 && q.field("ZYID00").as_float() != admission) {
            refuse(params, "腕带付订单[" + serial + "]不属于住院ID[" + number_text(admission) + "]",
                   false);
            return HISDB_OK;
        }
        q.close();
        q.set_sql("update ZY_WDFCTK set ZXZTBZ='1' where DDLSH0=:DDLSH0");
        q.param("DDLSH0", serial);
        q.exec();
        q.set_sql("update BM_ZFRZ00 set ZXZTBZ='1' where DDLSH0=:DDLSH0");
        q.param("DDLSH0", serial);
        q.exec();
        commit_when_asked(db, params);
        hisdb_params_set_double(params, "PZXZT00", HISDB_OUT, 1);
        hisdb_params_set_text(params, "PERRMSG", HISDB_OUT, "");
        return HISDB_OK;
    } catch (const std::exception& e) {
        hisdb_params_fail(params, e.what());
        return HISDB_ERROR;
    }
}

// SP_ZY_SCQROVMWDH: gives the admission (PZYGHID, or PZYHGHH) the number its
// QR wristband is printed with, 'WD' and eight digits of the sequence
// SQ_ZY_BRWDH0_WDH000, kept in ZY_BRWDH0. An admission that has one keeps it:
// a reprinted wristband must still open the bedside card already made for
// it. Inputs PZYGHID, PZYHGHH, PCZY000; no outputs, so an unknown admission
// is raised as an error the caller shows.
int SP_ZY_SCQROVMWDH(hisdb* db, hisdb_params* params, void*) {
    try {
        db::Query q(db);
        Admission a;
        try {
            a = find_admission(q, params);
        } catch (const Refusal& refusal) {
            hisdb_params_fail(params, refusal.message.c_str());
            return HISDB_ERROR;
        }
        q.set_sql("select WDH000 from ZY_BRWDH0 where ZYID00=:ZYID00");
        q.param("ZYID00", a.ZYID00);
        q.open();
        const bool has_one = !q.eof();
        q.close();
        if (has_one) return HISDB_OK;
        q.set_sql("select SQ_ZY_BRWDH0_WDH000.NextVal as N from dual");
        q.open();
        char number[32];
        std::snprintf(number, sizeof number, "WD%08lld",
                      static_cast<long long>(q.field("N").as_integer()));
        q.close();
        q.set_sql(
            "insert into ZY_BRWDH0 (ZYID00, ZYH000, WDH000, CZY000, CZRQ00) values (:ZYID00, "
            ":ZYH000, :WDH000, :CZY000, datetime('now','localtime'))");
        q.param("ZYID00", a.ZYID00);
        q.param("ZYH000", a.ZYH000);
        q.param("WDH000", number);
        q.param("CZY000", hisdb_params_double(params, "PCZY000"));
        q.exec();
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

void register_channel_order_procedures(hisdb* db) {
    // The two sides register alike: PMZZYBZ tells them apart.
    check_status(db, hisdb_register_procedure(db, "SP_SF_PAY_YNZFRZ", SP_PAY_YNZFRZ, nullptr));
    check_status(db, hisdb_register_procedure(db, "SP_ZY_PAY_YNZFRZ", SP_PAY_YNZFRZ, nullptr));
    check_status(db,
                 hisdb_register_procedure(db, "SP_ZY_WDFCTK_JKRZ00", SP_ZY_WDFCTK_JKRZ00, nullptr));
    check_status(db,
                 hisdb_register_procedure(db, "SP_ZY_WDFCTK_JKQR00", SP_ZY_WDFCTK_JKQR00, nullptr));
    check_status(db, hisdb_register_procedure(db, "SP_ZY_SCQROVMWDH", SP_ZY_SCQROVMWDH, nullptr));
}

}  // namespace refhis::sqlite_ref
