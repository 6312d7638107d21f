/*
 * Loads an order's message fields from BM_ZFRZMX into FieldRow values, one per row sorted by
 * MXID00, and closes the query once every row is read. is_returned then picks out the fields
 * marked as returned.
 */
#include "paxtide/hospital/order_fields.h"

#include "common/text_helpers.h"

namespace paxtide {

std::vector<FieldRow> order_rows(db::Query& query, std::string_view serial) {
    query.set_sql(
        "select CSLXMC,ZDBM00,ZDSM00,VALUE0,FSLX00,MXID00,BWCD00,SFJM00,XML000 from BM_ZFRZMX "
        "where DDLSH0=:LvDDLSH0 order by MXID00");
    query.param("LvDDLSH0", serial);
    query.open();
    std::vector<FieldRow> rows;
    for (; !query.eof(); query.next()) {
        FieldRow r;
        r.CSLXMC = text::Trim(query.field("CSLXMC").as_string());
        r.ZDBM00 = text::Trim(query.field("ZDBM00").as_string());
        r.ZDSM00 = text::Trim(query.field("ZDSM00").as_string());
        r.VALUE0 = query.field("VALUE0").as_string();
        r.FSLX00 = text::Trim(query.field("FSLX00").as_string());
        r.SFJM00 = text::Trim(query.field("SFJM00").as_string());
        r.XML000 = query.field("XML000").as_string();
        // MXID00 and BWCD00 are narrowed from the database integer to int.
        r.MXID00 = static_cast<int>(query.field("MXID00").as_integer());
        r.BWCD00 = static_cast<int>(query.field("BWCD00").as_integer());
        rows.push_back(std::move(r));
    }
    query.close();
    return rows;
}

bool is_returned(const FieldRow& row) {
    // FSLX00 was already trimmed by order_rows, so a stored "1 " still counts.
    return row.FSLX00 == "1" || row.FSLX00 == "2";
}

}  // namespace paxtide
