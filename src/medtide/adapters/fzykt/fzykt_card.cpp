/*
 * Reads a card through fzyktclient.dll. Exe_fzykt_ReadCard loads the library; a Reading then opens
 * the device, reads by kind and closes it, writing straight into the caller's message. Each step
 * looks up its function by name and passes its status and message through step, which keeps the
 * first failure's reason. read_card_number turns the context's reader settings into numbers, reads
 * kind "1" and cuts the message.
 */
#include "medtide/adapters/fzykt/fzykt_card.h"

#include "common/gbk.h"
#include "common/number_text.h"
#include "common/text_helpers.h"
#include "medtide.h"
#include "medtide/adapters/output_area.h"
#include "medtide/adapters/vendor_call_log.h"
#include "medtide/adapters/vendor_library.h"
#include "medtide/context/insurance_context.h"

namespace medtide::adapters::fzykt {
namespace {

using OpenDeviceFn = int32_t(MED_CALL*)(int32_t device_type, int32_t port, int32_t baud,
                                        const char* region, char* device, char* message);
using ReadCardNoFn = int32_t(MED_CALL*)(const char* region, const char* code, const char* empty,
                                        char* work, char* card_number, char* device, char* message);
using ReadIdentifierFn = int32_t(MED_CALL*)(const char* region, const char* code, const char* empty,
                                            char* work, char* card_number, char* identifier,
                                            char* device, char* message);
using ReadInfoFn = int32_t(MED_CALL*)(const char* region, const char* code, const char* empty,
                                      char* issuer, char* issue_date, char* work, char* card_number,
                                      char* card_type, char* name, char* second_name, char* sex,
                                      char* birth_date, char* address, char* company,
                                      char* telephone, char* device, char* message);
using CloseDeviceFn = int32_t(MED_CALL*)(char* device, char* message);

// An area of the library: as long as it says, and a byte more for the zero
// it may leave out.
class Area : public OutputArea {
  public:
    explicit Area(std::size_t size) : OutputArea(size + 1) {}
};

// The reading of one card: the library, the device it opened and the message
// of the step last run.
class Reading {
  public:
    // device_ lives as long as the Reading, so the same area goes to open, read and close.
    Reading(VendorLibrary& library, std::string& message)
        : library_(library), message_(message), device_(kDeviceHandleArea) {}

    bool open(const ReaderSettings& reader) {
        const auto fn = library_.find<OpenDeviceFn>("ykt_opendevice");
        if (fn == nullptr) return refuse("社保卡读卡失败,原因:打开卡具异常！");
        Area message(kMessageArea);
        // The region setting is held in UTF-8 and handed to the library in GBK.
        const std::string region = text::utf8_to_gbk(reader.region);
        return step(fn(reader.device_type, reader.port, reader.baud, region.c_str(), device_.data(),
                       message.data()),
                    message);
    }

    bool read(std::string_view kind, const std::string& region_utf8, std::string& result) {
        const std::string region = text::utf8_to_gbk(region_utf8);
        const std::string code(kCardCode);
        // The library takes one fixed empty text where it reads nothing.
        static const char empty[] = "";
        Area message(kMessageArea), work(kWorkArea), card(kCardNumberArea);
        // Any kind other than "1" or "2" falls through to the full information read below.
        if (kind == "1") {
            const auto fn = library_.find<ReadCardNoFn>("ykt_readopencardno_local");
            if (fn == nullptr) return refuse("社保卡读卡失败,原因:读取医保卡号异常！");
            const bool ok = step(fn(region.c_str(), code.c_str(), empty, work.data(), card.data(),
                                    device_.data(), message.data()),
                                 message);
            // The result is set even when the step failed, from whatever the area holds.
            result = text::Trim(card.text());
            return ok;
        }
        if (kind == "2") {
            const auto fn = library_.find<ReadIdentifierFn>("ykt_readopencardidentifier_local");
            if (fn == nullptr) return refuse("社保卡读卡失败,原因:读取医保卡号异常！");
            Area identifier(kIdentifierArea);
            const bool ok = step(fn(region.c_str(), code.c_str(), empty, work.data(), card.data(),
                                    identifier.data(), device_.data(), message.data()),
                                 message);
            result = text::Trim(card.text()) + "#" + text::Trim(identifier.text());
            return ok;
        }
        const auto fn = library_.find<ReadInfoFn>("ykt_readopencardinfo_local");
        if (fn == nullptr) return refuse("社保卡读卡失败,原因:读取社保卡信息异常！");
        // The library fills issuer, issue date, card type and the work area, but they are left out
        // of the result.
        Area issuer(kIssuerArea), issue_date(kIssueDateArea), card_type(kCardTypeArea),
            name(kNameArea), second_name(kNameArea), sex(kSexArea), birth_date(kBirthDateArea),
            address(kAddressArea), company(kCompanyArea), telephone(kTelephoneArea);
        const bool ok =
            step(fn(region.c_str(), code.c_str(), empty, issuer.data(), issue_date.data(),
                    work.data(), card.data(), card_type.data(), name.data(), second_name.data(),
                    sex.data(), birth_date.data(), address.data(), company.data(), telephone.data(),
                    device_.data(), message.data()),
                 message);
        // Example: card "123", name "A" and the other six fields empty give "###123#A######".
        result = "###" + text::Trim(card.text()) + "#";
        const Area* person[] = {&name,    &second_name, &sex,      &birth_date,
                                &address, &company,     &telephone};
        for (std::size_t i = 0; i < std::size(person); ++i) {
            if (i > 0) result += "#";
            result += text::Trim(person[i]->text());
        }
        return ok;
    }

    bool close() {
        const auto fn = library_.find<CloseDeviceFn>("ykt_closedevice");
        if (fn == nullptr) return refuse("社保卡读卡失败,原因:关闭卡具异常！");
        Area message(kMessageArea);
        return step(fn(device_.data(), message.data()), message);
    }

  private:
    // A step's message becomes the caller's, except that a later step does
    // not wipe out the reason an earlier one failed.
    bool step(int32_t status, const Area& message) {
        // Example: open ends with message "a", read fails with "b" and close ends with "c"; the
        // caller sees "b".
        if (!failed_) message_ = text::Trim(message.text());
        if (status != 0) failed_ = true;
        return status == 0;
    }
    // A missing function counts as a failed step, and its text takes the place of a library
    // message under the same first-failure rule.
    bool refuse(std::string why) {
        if (!failed_) message_ = std::move(why);
        failed_ = true;
        return false;
    }

    VendorLibrary& library_;
    std::string& message_;
    Area device_;
    // Set by the first failing step and never cleared, so one Reading serves one reading only.
    bool failed_ = false;
};

}  // namespace

int32_t Exe_fzykt_ReadCard(std::string_view AKind, const ReaderSettings& reader,
                           std::string& AResult, std::string& AMessage) {
    // Both outputs are cleared first, so a failure before any step leaves an empty result.
    AResult.clear();
    AMessage.clear();
    VendorLibrary library("fzyktclient.dll", library_folder());
    // A library that does not load ends the reading here with -1 and no summary log line.
    if (!library.loaded()) {
        if (!library.why().empty()) log_vendor_line(library.why());
        AMessage = card_library_refusal(library);
        return -1;
    }
    // reading writes into AMessage directly through its reference.
    Reading reading(library, AMessage);
    bool ok = false;
    try {
        // When open fails, read and close are not tried.
        if (reading.open(reader)) {
            ok = reading.read(AKind, reader.region, AResult);
            // An opened reader is closed whatever the read gave.
            ok = reading.close() && ok;
        }
    } catch (...) {
        // An exception from any step replaces whatever message the steps left.
        AMessage = "社保卡读卡失败,原因:执行" + library.file() + "异常！";
        ok = false;
    }
    // Logs the kind, 0 or -1, the result and the message, after the reader is closed.
    log_vendor_line("社保卡读卡(" + library.file() + ")类型:[" + std::string(AKind) + "] 结果:[" +
                    (ok ? "0" : "-1") + "] " + AResult + " 信息:" + AMessage);
    return ok ? 0 : -1;
}

std::string read_card_number(std::string& AMessage) {
    // A setting that is no small whole number counts as 0.
    auto whole = [](const std::string& setting) {
        const double value = text::strToFloat_bd(setting);
        // Values at or beyond the int32_t range, and a NaN, fail both tests and give 0. Others are
        // cut toward zero, so a value of 9600.9 gives 9600.
        return value > -2147483648.0 && value < 2147483648.0 ? static_cast<int32_t>(value) : 0;
    };
    ReaderSettings reader;
    // The settings are held as text in TJkxx; only the region is passed on as text.
    reader.device_type = whole(TJkxx.nDeviceType);
    reader.port = whole(TJkxx.nCom);
    reader.baud = whole(TJkxx.nBaud);
    reader.region = TJkxx.pRegion;
    std::string card;
    const int32_t result = Exe_fzykt_ReadCard("1", reader, card, AMessage);
    // The log line written inside the call recorded the message before this cut.
    AMessage = text::gbk_cut(AMessage, 255);
    // A failed reading returns "" even when part of a card number was read.
    return result == 0 ? card : std::string();
}

}  // namespace medtide::adapters::fzykt
