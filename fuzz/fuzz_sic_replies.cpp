// The YH vendor's JSON answers, as SicClient leaves them in its reply area:
// the card reply with its fields and the base data picked from it, the
// transaction reply's code and message, and the mobile reversal's answer.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
#include <string>

#include "common/gbk.h"
#include "fuzz_check.h"
#include "medtide/adapters/output_area.h"
#include "medtide/adapters/sic/card_reply.h"
#include "medtide/adapters/sic/mobile_cancel_reply.h"

namespace sic = medtide::adapters::sic;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string code = in.ConsumeRandomLengthString(40);
    const std::string area = in.ConsumeRemainingBytesAsString();
    const std::string reply = medtide::adapters::area_text(area.data(), area.size());

    const medtide::CardReading card = sic::read_card_reply(reply);
    (void)sic::card_fallback(code, card);
    if (!sic::is_json_object(reply)) FUZZ_CHECK(card.pCardno.empty() && card.pStatusMsg.empty());

    // The cached base data is XML a reader can parse back, value for value.
    sic::BaseInfo base;
    sic::fill_base_info(base, reply);
    sic::fill_base_info(base, card.pStatusMsg);
    FUZZ_CHECK(base["bke284"].empty() && base["aaz501"].empty());
    const std::string xml = sic::base_info_xml(base);
    pugi::xml_document doc;
    FUZZ_CHECK(doc.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
    std::size_t i = 0;
    for (const pugi::xml_node element : doc.child("baseinfo").children()) {
        FUZZ_CHECK(i < sic::kBaseInfoFields.size());
        FUZZ_CHECK(element.name() == sic::kBaseInfoFields[i]);
        // Values without a zero byte come back as they went in.
        if (base.values[i].find('\0') == std::string::npos) {
            FUZZ_CHECK(element.text().as_string() == base.values[i]);
        }
        ++i;
    }
    FUZZ_CHECK(i == sic::kBaseInfoFields.size());

    (void)sic::read_trans_reply(reply);
    const sic::MobileCancelReply cancel = sic::read_mobile_cancel_reply(reply, code);
    FUZZ_CHECK(text::gbk_length(cancel.cancel_serial) <= 255);
    if (!sic::is_json_object(reply)) FUZZ_CHECK(cancel.code == "-2" || cancel.code == "999999");
    return 0;
}
