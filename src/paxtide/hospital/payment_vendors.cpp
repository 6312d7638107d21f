#include "paxtide/hospital/payment_vendors.h"

#include <algorithm>

namespace paxtide {

namespace {

std::string column(const db::Query& q, std::string_view name) {
    return q.has_field(name) ? q.field(name).as_string() : std::string();
}

}  // namespace

std::vector<VendorSummary> Get_BM_CJZFMX_Factories(db::Query& AQuery) {
    AQuery.set_sql(
        "select CJBM00,max(CJMC00) CJMC00,max(YXBZ00) YXBZ00 from BM_CJZFMX a group by CJBM00 ");
    AQuery.open();
    std::vector<VendorSummary> out;
    for (; !AQuery.eof(); AQuery.next()) {
        out.push_back({column(AQuery, "CJBM00"), column(AQuery, "CJMC00"),
                       column(AQuery, "YXBZ00")});
    }
    AQuery.close();
    // A grouped select comes back in whatever order the database grouped in;
    // the list must not reshuffle between two refreshes.
    std::sort(out.begin(), out.end(),
              [](const VendorSummary& a, const VendorSummary& b) { return a.CJBM00 < b.CJBM00; });
    return out;
}

std::vector<VendorPayWay> Get_BM_CJZFMX_PayWays(db::Query& AQuery, std::string_view ACJBM00) {
    AQuery.set_sql("select * from BM_CJZFMX where CJBM00=:VCJBM00 order by ZFFSBH,ZFMXBH");
    AQuery.param("VCJBM00", ACJBM00);
    AQuery.open();
    std::vector<VendorPayWay> out;
    for (; !AQuery.eof(); AQuery.next()) out.push_back(read_vendor_pay_way(AQuery));
    AQuery.close();
    return out;
}

VendorPayWay read_vendor_pay_way(const db::Query& AQuery) {
    return {column(AQuery, "CJBM00"), column(AQuery, "CJMC00"), column(AQuery, "SETXML"),
            column(AQuery, "ZFFSBH"), column(AQuery, "ZFMXBH"), column(AQuery, "ZFMXMC"),
            column(AQuery, "YXBZ00")};
}

bool ExistsCJ(db::Query& AQuery, std::string_view ACJBM00, std::string_view AZFMXBH) {
    std::string sql = "select count(1) num from BM_CJZFMX where CJBM00 =:VCJBM00 ";
    if (!AZFMXBH.empty()) sql += " and ZFMXBH =:VZFMXBH ";
    AQuery.set_sql(std::move(sql));
    AQuery.param("VCJBM00", ACJBM00);
    if (!AZFMXBH.empty()) AQuery.param("VZFMXBH", AZFMXBH);
    AQuery.open();
    const bool exists = !AQuery.eof() && AQuery.field("num").as_float() > 0;
    AQuery.close();
    return exists;
}

void Insert_BM_CJZFMX(db::Query& AQuery, const VendorPayWay& ARow) {
    AQuery.set_sql(
        "insert into BM_CJZFMX(CJBM00,CJMC00,SETXML,ZFFSBH,ZFMXBH,ZFMXMC,YXBZ00) values "
        "(:VCJBM00,:VCJMC00,:VSETXML,:VZFFSBH,:VZFMXBH,:VZFMXMC,:VYXBZ00) ");
    AQuery.param("VCJBM00", ARow.CJBM00);
    AQuery.param("VCJMC00", ARow.CJMC00);
    AQuery.param("VSETXML", ARow.SETXML);
    AQuery.param("VZFFSBH", ARow.ZFFSBH);
    AQuery.param("VZFMXBH", ARow.ZFMXBH);
    AQuery.param("VZFMXMC", ARow.ZFMXMC);
    AQuery.param("VYXBZ00", ARow.YXBZ00);
    AQuery.exec();
}

void Update_BM_CJZFMX_Stop(db::Query& AQuery, std::string_view ACJBM00) {
    AQuery.set_sql("update BM_CJZFMX set YXBZ00='0' where CJBM00= :VCJBM00");
    AQuery.param("VCJBM00", ACJBM00);
    AQuery.exec();
}

void Update_BM_CJZFMX_YXBZ00(db::Query& AQuery, std::string_view ACJBM00,
                             std::string_view AZFMXBH) {
    AQuery.set_sql(
        "update BM_CJZFMX set YXBZ00=decode(YXBZ00,'0','1','0') where CJBM00= :VCJBM00 and "
        "ZFMXBH=:VZFMXBH");
    AQuery.param("VCJBM00", ACJBM00);
    AQuery.param("VZFMXBH", AZFMXBH);
    AQuery.exec();
}

void Update_BM_CJZFMX_SETXML(db::Query& AQuery, std::string_view ACJBM00,
                             std::string_view AZFMXBH, std::string_view ASETXML) {
    AQuery.set_sql(
        "update BM_CJZFMX set SETXML=:VSETXML where CJBM00=:VCJBM00 and ZFMXBH=:VZFMXBH ");
    AQuery.param("VSETXML", ASETXML);
    AQuery.param("VCJBM00", ACJBM00);
    AQuery.param("VZFMXBH", AZFMXBH);
    AQuery.exec();
}

std::vector<PayWayCatalogueEntry> Get_BM_ZFFSMX_Active(db::Query& AQuery) {
    AQuery.set_sql("select * from BM_ZFFSMX where YXBZ00='1' order by ZFFSBH,ZFMXBH");
    AQuery.open();
    std::vector<PayWayCatalogueEntry> out;
    for (; !AQuery.eof(); AQuery.next()) {
        out.push_back(
            {column(AQuery, "ZFFSBH"), column(AQuery, "ZFMXBH"), column(AQuery, "ZFMXMC")});
    }
    AQuery.close();
    return out;
}

}  // namespace paxtide
