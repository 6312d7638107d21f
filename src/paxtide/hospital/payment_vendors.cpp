/*
 * Reads and writes the vendor pay-way table BM_CJZFMX, and reads the active entries of the
 * catalogue BM_ZFFSMX. Each function sets its own SQL and parameters on the caller's query and
 * runs it. Reads open the query, copy each row into a plain struct and close it before returning,
 * so the same query object can serve the next call. Writes only exec and leave any commit to the
 * caller. Two private helpers share the row loops: one for grouped vendor lists, one for full
 * detail rows through read_vendor_pay_way.
 */
#include "paxtide/hospital/payment_vendors.h"

#include <algorithm>

namespace paxtide {

namespace {

// Gives the empty string when the select did not return that column, so a narrower select still
// fills a struct; the active-vendor list selects no YXBZ00, and its flag comes back empty.
std::string column(const db::Query& q, std::string_view name) {
    return q.has_field(name) ? q.field(name).as_string() : std::string();
}

// The vendors of a grouped select. It comes back in whatever order the
// database grouped in; a list must not reshuffle between two refreshes.
std::vector<VendorSummary> vendors_by_code(db::Query& q) {
    q.open();
    std::vector<VendorSummary> out;
    for (; !q.eof(); q.next()) {
        out.push_back({column(q, "CJBM00"), column(q, "CJMC00"), column(q, "YXBZ00")});
    }
    q.close();
    // The comparison is plain string order, so code "10" sorts before "9".
    std::sort(out.begin(), out.end(),
              [](const VendorSummary& a, const VendorSummary& b) { return a.CJBM00 < b.CJBM00; });
    return out;
}

// Expects a query already given its SQL and parameters; rows keep the order the select returns
// them, and the result is empty when no row matches.
std::vector<VendorPayWay> pay_way_rows(db::Query& q) {
    q.open();
    std::vector<VendorPayWay> out;
    for (; !q.eof(); q.next()) out.push_back(read_vendor_pay_way(q));
    q.close();
    return out;
}

}  // namespace

std::vector<VendorSummary> Get_BM_CJZFMX_Factories(db::Query& AQuery) {
    AQuery.set_sql(
        "select CJBM00,max(CJMC00) CJMC00,max(YXBZ00) YXBZ00 from BM_CJZFMX a group by CJBM00 ");
    return vendors_by_code(AQuery);
}

std::vector<VendorSummary> Get_BM_CJZFMX_ActiveFactories(db::Query& AQuery) {
    AQuery.set_sql(
        "select CJBM00,max(CJMC00) CJMC00 from BM_CJZFMX where YXBZ00='1' group by CJBM00 ");
    return vendors_by_code(AQuery);
}

std::vector<VendorPayWay> Get_BM_CJZFMX_ActivePayWays(db::Query& AQuery, std::string_view ACJBM00) {
    AQuery.set_sql(
        "select * from BM_CJZFMX where CJBM00=:VCJBM00 and YXBZ00='1' order by ZFFSBH,ZFMXBH");
    AQuery.param("VCJBM00", ACJBM00);
    return pay_way_rows(AQuery);
}

std::optional<VendorPayWay> Get_BM_CJZFMX_OfPayWay(db::Query& AQuery, double AZFFSBH) {
    AQuery.set_sql(
        "select * from BM_CJZFMX where ZFFSBH=:VZFFSBH and YXBZ00='1' order by CJBM00,ZFMXBH");
    AQuery.param("VZFFSBH", AZFFSBH);
    // Opened here rather than through pay_way_rows, so only the first row is read; the order by
    // vendor and detail code decides which vendor answers when several serve the same pay way.
    AQuery.open();
    std::optional<VendorPayWay> out;
    if (!AQuery.eof()) out = read_vendor_pay_way(AQuery);
    AQuery.close();
    return out;
}

std::optional<VendorPayWayDetail> Get_BM_CJZFMX_Detail(db::Query& AQuery, std::string_view ACJBM00,
                                                       std::string_view AZFMXBH) {
    // A pay way the method table lacks still gives its number and switches.
    AQuery.set_sql(
        "select a.SETXML,a.ZFFSBH,b.ZFFSMC from BM_CJZFMX a left join BM_BRZFFS b on "
        "a.ZFFSBH=b.ZFFSBH where a.CJBM00=:VCJBM00 and a.ZFMXBH=:VZFMXBH");
    AQuery.param("VCJBM00", ACJBM00);
    AQuery.param("VZFMXBH", AZFMXBH);
    AQuery.open();
    std::optional<VendorPayWayDetail> out;
    if (!AQuery.eof()) {
        // Only the first matching row is read; if several rows share vendor and detail code, the
        // rest are not looked at.
        out = VendorPayWayDetail{column(AQuery, "SETXML"), AQuery.field("ZFFSBH").as_float(),
                                 column(AQuery, "ZFFSMC")};
    }
    AQuery.close();
    return out;
}

std::vector<VendorPayWay> Get_BM_CJZFMX_PayWays(db::Query& AQuery, std::string_view ACJBM00) {
    AQuery.set_sql("select * from BM_CJZFMX where CJBM00=:VCJBM00 order by ZFFSBH,ZFMXBH");
    AQuery.param("VCJBM00", ACJBM00);
    return pay_way_rows(AQuery);
}

VendorPayWay read_vendor_pay_way(const db::Query& AQuery) {
    return {column(AQuery, "CJBM00"), column(AQuery, "CJMC00"), column(AQuery, "SETXML"),
            column(AQuery, "ZFFSBH"), column(AQuery, "ZFMXBH"), column(AQuery, "ZFMXMC"),
            column(AQuery, "YXBZ00")};
}

bool ExistsCJ(db::Query& AQuery, std::string_view ACJBM00, std::string_view AZFMXBH) {
    // With a detail code the count is narrowed to that detail; with the empty default only the
    // vendor is checked. The parameter is bound only when its placeholder is in the SQL, so the
    // two checks on AZFMXBH must stay in step.
    std::string sql = "select count(1) num from BM_CJZFMX where CJBM00 =:VCJBM00 ";
    if (!AZFMXBH.empty()) sql += " and ZFMXBH =:VZFMXBH ";
    AQuery.set_sql(std::move(sql));
    AQuery.param("VCJBM00", ACJBM00);
    if (!AZFMXBH.empty()) AQuery.param("VZFMXBH", AZFMXBH);
    AQuery.open();
    // A count without group by returns one row, so eof is only a guard; any count above zero means
    // present.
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
    // No existence check runs here; ExistsCJ answers whether the vendor or detail already has a
    // row.
    AQuery.exec();
}

void Update_BM_CJZFMX_Stop(db::Query& AQuery, std::string_view ACJBM00) {
    // Stops every row of the vendor at once, whatever its detail or current flag.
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
    // Rows keep the select's order, unlike the vendor lists, which are sorted in code.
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
