// Reading the items of an order from the interface-message store, for the
// adapters that build their requests from them and write the replies back.
// The side is "0" for the outpatient tables (SF_) and anything else for the
// inpatient ones (ZY_). Items come in MXID00 order. A database error reaches
// the caller.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/query.h"

namespace medtide {

struct MessageItem {
    std::string node;     // JDBM00; a null node is "Body"
    std::string kind;     // FSLX00: "1" sent, "2" returned, "3" both
    std::string code;     // JKFSBM
    std::string value;    // JKFSZ0, the value sent
    std::string element;  // XML000, the item as an element
};

// Which items: the item table (SF_YBFSZX / ZY_YBFSZX) or the node table of
// the JSON messages (SF_YBFSJD / ZY_YBFSJD); the kinds wanted (empty: all);
// one node only (empty: every node) or every node but one.
struct ItemSelection {
    enum class Table { items, nodes };
    Table table = Table::items;
    std::vector<std::string_view> kinds;
    std::string_view node;
    bool all_but_node = false;
};

// Kinds of the items sent, and of the items returned.
inline const std::vector<std::string_view> kSentKinds = {"1", "3"};
inline const std::vector<std::string_view> kReturnedKinds = {"2", "3"};

std::vector<MessageItem> read_message_items(db::Query& AQuery, std::string_view AMZZYBZ,
                                            std::string_view ADDLSH0, const ItemSelection& which);

}  // namespace medtide
