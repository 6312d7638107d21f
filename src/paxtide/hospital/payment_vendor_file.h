// The files in which a hospital carries its payment-vendor configuration from
// one database to another: a vendor file (root "root": the vendor's code and
// name and one zffsmx element per pay-way detail) and a pay-way file (one
// zffsmx element as the root). Written in UTF-8; read in whatever encoding
// the file declares, GBK included, since older files come from desks that
// wrote their own code page.
//
// A file is outside input: it is read completely and checked before anything
// is written to the database, and every fault is reported in words a
// cashier's administrator can act on.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "paxtide/hospital/vendor_pay_way.h"

namespace paxtide {

// A file that cannot be read or written, or is not a vendor or pay-way file.
// what() is the message shown to the operator.
class VendorFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct VendorFile {
    std::string CJBM00;
    std::string CJMC00;
    // Every detail, with the vendor's code and name filled in.
    std::vector<VendorPayWay> pay_ways;
};

// The text of a vendor file for this vendor and its detail rows.
std::string vendor_file_text(std::string_view CJBM00, std::string_view CJMC00,
                             const std::vector<VendorPayWay>& pay_ways);
// The text of a pay-way file for one detail row.
std::string pay_way_file_text(const VendorPayWay& pay_way);

// Reads a vendor file's bytes. Refuses (VendorFileError) a text that is not
// well-formed XML, has another root, lacks any of the elements a detail is
// made of, has an empty vendor or detail code or a pay-way code that is not a
// number, holds no detail or one detail twice, or carries a switch document that is not one.
VendorFile read_vendor_file(std::string_view bytes);
// Reads a pay-way file's bytes; the same checks for its one detail. The
// vendor code and name of the result are empty.
VendorPayWay read_pay_way_file(std::string_view bytes);

// The whole file at a path the operator chose (UTF-8). VendorFileError when
// it cannot be read or is larger than any configuration file can be.
std::string read_vendor_config_file(const std::string& path);
// Writes the text to that path, replacing the file. VendorFileError when it
// cannot be written.
void write_vendor_config_file(const std::string& path, std::string_view text);

}  // namespace paxtide
