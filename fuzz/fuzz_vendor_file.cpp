// A payment-vendor file or pay-way file an administrator imports: any bytes
// are refused with a message or read into rows, and rows that were read are
// written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "paxtide/hospital/pay_way_switches.h"
#include "paxtide/hospital/payment_vendor_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const paxtide::VendorFile file = paxtide::read_vendor_file(bytes);
        FUZZ_CHECK(!file.pay_ways.empty());
        for (const paxtide::VendorPayWay& row : file.pay_ways) {
            FUZZ_CHECK(row.CJBM00 == file.CJBM00);
            FUZZ_CHECK(!row.ZFMXBH.empty());
            FUZZ_CHECK(paxtide::PayWaySwitches().load(row.SETXML));
        }
        const paxtide::VendorFile again = paxtide::read_vendor_file(
            paxtide::vendor_file_text(file.CJBM00, file.CJMC00, file.pay_ways));
        FUZZ_CHECK(again.CJBM00 == file.CJBM00 && again.CJMC00 == file.CJMC00);
        FUZZ_CHECK(again.pay_ways == file.pay_ways);
    } catch (const paxtide::VendorFileError& e) {
        FUZZ_CHECK(e.what()[0] != '\0');
    }
    try {
        const paxtide::VendorPayWay row = paxtide::read_pay_way_file(bytes);
        FUZZ_CHECK(paxtide::read_pay_way_file(paxtide::pay_way_file_text(row)) == row);
    } catch (const paxtide::VendorFileError& e) {
        FUZZ_CHECK(e.what()[0] != '\0');
    }
    // A stored switch document: read, or refused with a reason.
    paxtide::PayWaySwitches switches;
    std::string why;
    if (switches.load(bytes, &why)) {
        paxtide::PayWaySwitches again;
        FUZZ_CHECK(again.load(switches.text()));
        FUZZ_CHECK(again.items() == switches.items());
    } else {
        FUZZ_CHECK(!why.empty());
    }
    return 0;
}
