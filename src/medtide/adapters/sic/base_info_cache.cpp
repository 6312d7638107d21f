/*
 * Stores the insured person's base data as XML in a new BM_JKFHZ0 row for the order, after
 * checking its GBK length against the column width, and commits on request.
 */
#include "medtide/adapters/sic/base_info_cache.h"

#include "common/gbk.h"
#include "common/number_text.h"
#include "medtide/hospital/insurance_lookups.h"

namespace medtide::adapters::sic {

std::string Save_JKFHZ0_BaseInfo(db::Query& AQuery, double AJKLXBH, std::string_view ADDLSH0,
                                 const BaseInfo& AInfo, std::string_view ACOMMIT) {
    // A cut inside an element would leave a cache no reader can parse.
    const std::string xml = base_info_xml(AInfo);
    // Measured in GBK bytes, as stored: for example, 900 Chinese characters take 1 800 bytes, not
    // the 2 700 they take in UTF-8.
    if (text::gbk_length(xml) > kBaseInfoWidth) {
        return "参保人基础信息超过缓存长度(" + std::to_string(kBaseInfoWidth) +
               "字节),未能缓存,请联系系统管理员";
    }
    // The id is taken from the sequence first, then the query is closed so it can be reused for
    // the insert.
    const std::string id = Get_SQ_Nextval(AQuery, "select SQ_BM_JKFHZ0_ID0000.nextval  from  dual");
    AQuery.close();
    AQuery.set_sql(
        "insert into BM_JKFHZ0 (ID0000,CJBM00,CJMC00,DDLSH0,HCXX00) values "
        "(:lvID0000,:lvCJBM00,:lvCJMC00,:lvDDLSH0,:lvHCXX00)");
    AQuery.param("lvID0000", text::strToFloat_bd(id));
    AQuery.param("lvCJBM00", text::FloatTostr_bd(AJKLXBH));
    AQuery.param("lvCJMC00", "易慧多点结算");
    AQuery.param("lvDDLSH0", ADDLSH0);
    AQuery.param("lvHCXX00", xml);
    AQuery.exec();
    // Without "Y" the insert stays in the caller's open transaction.
    if (ACOMMIT == "Y") {
        AQuery.close();
        AQuery.set_sql("COMMIT");
        AQuery.exec();
    }
    return {};
}

}  // namespace medtide::adapters::sic
