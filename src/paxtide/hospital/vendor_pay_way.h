// One row of the payment vendors' table BM_CJZFMX: a vendor ("factory") and
// one pay-way detail it serves, with that detail's switch document. The
// vendor forms, the vendor files and the deposit confirmation all carry rows
// in this shape.
#pragma once

#include <string>

namespace paxtide {

struct VendorPayWay {
    std::string CJBM00;  // vendor code
    std::string CJMC00;  // vendor name
    std::string SETXML;  // switch document of the detail (root setlist)
    std::string ZFFSBH;  // pay-way (payment method) code
    std::string ZFMXBH;  // pay-way detail code
    std::string ZFMXMC;  // detail name
    std::string YXBZ00;  // "1" active, "0" stopped

    bool operator==(const VendorPayWay&) const = default;
};

}  // namespace paxtide
