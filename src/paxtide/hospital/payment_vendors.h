// The payment vendors and the pay-way details each serves (BM_CJZFMX), and
// the hospital's catalogue of pay-way details (BM_ZFFSMX) a new vendor detail
// is chosen from. Every statement passes db::Error on; committing is the
// caller's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"
#include "paxtide/hospital/vendor_pay_way.h"

namespace paxtide {

// One vendor of the vendor list: its greatest name and flag over its rows, so
// a vendor shows "1" while any of its details is active.
struct VendorSummary {
    std::string CJBM00;
    std::string CJMC00;
    std::string YXBZ00;
};

// One entry of the pay-way detail catalogue.
struct PayWayCatalogueEntry {
    std::string ZFFSBH;
    std::string ZFMXBH;
    std::string ZFMXMC;
};

// Every vendor, ordered by code.
std::vector<VendorSummary> Get_BM_CJZFMX_Factories(db::Query& AQuery);

// Every detail row of one vendor, ordered by pay way and detail code.
std::vector<VendorPayWay> Get_BM_CJZFMX_PayWays(db::Query& AQuery, std::string_view ACJBM00);

// The current row of a query over BM_CJZFMX; a column the select left out
// reads as empty.
VendorPayWay read_vendor_pay_way(const db::Query& AQuery);

// Whether the vendor has any row, or (with a detail code) that detail.
bool ExistsCJ(db::Query& AQuery, std::string_view ACJBM00, std::string_view AZFMXBH = {});

// Inserts one row as given.
void Insert_BM_CJZFMX(db::Query& AQuery, const VendorPayWay& ARow);

// Stops every detail of a vendor.
void Update_BM_CJZFMX_Stop(db::Query& AQuery, std::string_view ACJBM00);

// Stops an active detail, re-activates a stopped one.
void Update_BM_CJZFMX_YXBZ00(db::Query& AQuery, std::string_view ACJBM00,
                             std::string_view AZFMXBH);

// Replaces the switch document of a detail.
void Update_BM_CJZFMX_SETXML(db::Query& AQuery, std::string_view ACJBM00,
                             std::string_view AZFMXBH, std::string_view ASETXML);

// The vendors with at least one active detail, with their greatest name,
// ordered by code (YXBZ00 is left empty).
std::vector<VendorSummary> Get_BM_CJZFMX_ActiveFactories(db::Query& AQuery);

// The active details of a vendor, ordered by pay way and detail code.
std::vector<VendorPayWay> Get_BM_CJZFMX_ActivePayWays(db::Query& AQuery, std::string_view ACJBM00);

// The first active detail, by vendor and detail code, that serves pay way
// AZFFSBH; nothing when no active detail does.
std::optional<VendorPayWay> Get_BM_CJZFMX_OfPayWay(db::Query& AQuery, double AZFFSBH);

// One detail of a vendor with the name of its pay way.
struct VendorPayWayDetail {
    std::string SETXML;
    double ZFFSBH = 0;
    std::string ZFFSMC;  // empty when BM_BRZFFS does not know the pay way
};
// The detail AZFMXBH of vendor ACJBM00; nothing when there is no such row.
std::optional<VendorPayWayDetail> Get_BM_CJZFMX_Detail(db::Query& AQuery, std::string_view ACJBM00,
                                                       std::string_view AZFMXBH);

// The active entries of the catalogue, ordered by pay way and detail code.
std::vector<PayWayCatalogueEntry> Get_BM_ZFFSMX_Active(db::Query& AQuery);

}  // namespace paxtide
