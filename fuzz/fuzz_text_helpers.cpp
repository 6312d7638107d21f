// The text helpers the channels read vendor replies with: element snippets,
// separated fields, the text between two markers and JSON members, and the
// masking every reply goes through before it is logged. The input is split
// into a reply and the names or markers looked for in it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/json_nesting.h"
#include "common/secret_mask.h"
#include "common/text_helpers.h"
#include "fuzz_check.h"

namespace {

bool blank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

bool trimmed(const std::string& s) {
    return s.empty() || (!blank(s.front()) && !blank(s.back()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string name = in.ConsumeRandomLengthString(24);
    const std::string other = in.ConsumeRandomLengthString(24);
    const int index = in.ConsumeIntegral<int>();
    const int width = in.ConsumeIntegralInRange<int>(-8, 600);
    const std::string reply = in.ConsumeRemainingBytesAsString();

    const std::string element = text::getElementValueFromXML(reply, name);
    FUZZ_CHECK(trimmed(element));
    FUZZ_CHECK(element.size() <= reply.size());
    const std::string with = text::setElementValueFromXML(reply, name, other);
    FUZZ_CHECK(with.compare(0, reply.size(), reply) == 0);

    const std::string between = text::getMidStrByTwoSubStr(reply, name, other);
    FUZZ_CHECK(between.empty() || reply.find(between) != std::string::npos);

    const std::string field = text::ReturnIndexEh(reply, name, index);
    FUZZ_CHECK(name.empty() || field.find(name) == std::string::npos);
    FUZZ_CHECK(field.size() <= reply.size());
    // The channels' own separators.
    for (const char* separator : {"|", ","}) {
        const std::string f = text::ReturnIndexEh(reply, separator, index);
        FUZZ_CHECK(f.find(separator) == std::string::npos);
    }

    const std::string member = text::Get_SuperJson_values(reply, name);
    FUZZ_CHECK(trimmed(member));
    FUZZ_CHECK(member.empty() || text::json_nesting_within(reply));

    FUZZ_CHECK(trimmed(text::Trim(reply)));
    FUZZ_CHECK(text::NullValue(reply, other) ==
               (text::Trim(reply).empty() ? other : text::Trim(reply)));
    const char fill = other.empty() ? ' ' : other.front();
    const std::string left = text::Lpad(name, width, fill);
    const std::string right = text::rpad(name, width, fill);
    FUZZ_CHECK(left.size() == right.size());
    FUZZ_CHECK(left.size() >= name.size());

    // Masking by name ends, and leaves a text that names no secret alone.
    if (!name.empty()) {
        const std::string masked = text::mask_secret_fields(reply, {name});
        bool named = false;
        for (std::size_t i = 0; !named && i + name.size() <= reply.size(); ++i) {
            std::size_t k = 0;
            auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
            while (k < name.size() && lower(reply[i + k]) == lower(name[k])) ++k;
            named = k == name.size();
        }
        if (!named) FUZZ_CHECK(masked == reply);
    }
    return 0;
}
