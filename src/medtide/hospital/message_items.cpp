/*
 * Builds one select over a fixed table chosen by the side and the ItemSelection, narrowed by order
 * number, by optional kinds and by an optional node. Every matching row comes back as a
 * MessageItem.
 */
#include "medtide/hospital/message_items.h"

#include "common/text_helpers.h"

namespace medtide {

std::vector<MessageItem> read_message_items(db::Query& AQuery, std::string_view AMZZYBZ,
                                            std::string_view ADDLSH0, const ItemSelection& which) {
    const bool outpatient = AMZZYBZ == "0";
    const char* table = which.table == ItemSelection::Table::items
                            ? (outpatient ? "SF_YBFSZX" : "ZY_YBFSZX")
                            : (outpatient ? "SF_YBFSJD" : "ZY_YBFSJD");
    // Only fixed names and parameter markers go into the statement.
    std::string sql = std::string(
                          "select nvl(JDBM00,'Body') as JDBM00,FSLX00,JKFSBM,JKFSZ0,XML000 "
                          "from ") +
                      table + " where DDLSH0=:lvDDLSH0";
    // Each kind gets its own numbered marker: kinds {"1","3"} add " and FSLX00 in
    // (:lvFSLX0,:lvFSLX1)", and the loop below binds them with the same numbers.
    if (!which.kinds.empty()) {
        sql += " and FSLX00 in (";
        for (std::size_t i = 0; i < which.kinds.size(); ++i) {
            sql += (i == 0 ? ":lvFSLX" : ",:lvFSLX") + std::to_string(i);
        }
        sql += ")";
    }
    if (!which.node.empty()) {
        // A null node compares as "Body" here, so the node "Body" also selects, or excludes, the
        // rows that have no node.
        sql += which.all_but_node ? " and nvl(JDBM00,'Body')<>:lvJDBM00"
                                  : " and nvl(JDBM00,'Body')=:lvJDBM00";
    }
    sql += " order by MXID00";

    AQuery.close();
    AQuery.set_sql(sql);
    AQuery.param("lvDDLSH0", ADDLSH0);
    for (std::size_t i = 0; i < which.kinds.size(); ++i) {
        AQuery.param("lvFSLX" + std::to_string(i), which.kinds[i]);
    }
    if (!which.node.empty()) AQuery.param("lvJDBM00", which.node);
    AQuery.open();
    std::vector<MessageItem> items;
    // The query is left closed after the rows are read, and an empty result gives an empty vector.
    for (; !AQuery.eof(); AQuery.next()) {
        // Codes and nodes may stand in padded columns; values are sent as kept.
        items.push_back({text::Trim(AQuery.field("JDBM00").as_string()),
                         text::Trim(AQuery.field("FSLX00").as_string()),
                         text::Trim(AQuery.field("JKFSBM").as_string()),
                         AQuery.field("JKFSZ0").as_string(), AQuery.field("XML000").as_string()});
    }
    AQuery.close();
    return items;
}

}  // namespace medtide
