// A fake of the social-security card library fzyktclient.dll. Each entry
// point records its arguments ('|'-separated) and answers from the script,
// the first field of the reply being the message it writes:
//   ykt_opendevice: "message|device handle"
//   ykt_readopencardno_local: "message|card number"
//   ykt_readopencardidentifier_local: "message|card number|identifier"
//   ykt_readopencardinfo_local: "message|issuer|issue date|card number|card
//     type|name|second name|sex|birth date|address|company|telephone"
//   ykt_closedevice: "message"
// Fields are written as the library does: up to the size of their area,
// the terminating zero only when it fits.
#include <string>

#include "fake_insurer_text.h"
#include "fake_script.h"

namespace {

// The library's areas, as its callers provide them.
constexpr std::size_t kMessage = 1025, kDevice = 64, kCardNumber = 64, kIdentifier = 34,
                      kIssuer = 64, kIssueDate = 16, kCardType = 8, kName = 31, kSex = 2,
                      kBirthDate = 8, kAddress = 71, kCompany = 81, kTelephone = 21;

// Puts '|' before a part only once the output already holds text, so join({"1", "2"}) gives "1|2",
// while join({"", "a"}) gives "a".
std::string join(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : "|") + p;
    return out;
}

}  // namespace

// Records "device_type|port|baud|region", with a null region recorded as "<null>". The scripted
// reply's field 0 goes to message and field 1 to device. A field the reply lacks is written as
// empty text. With nothing queued, the entry's fallback (empty text, -1) applies.
FAKE_EXPORT int FAKE_CALL ykt_opendevice(int device_type, int port, int baud, const char* region,
                                         char* device, char* message) {
    const fake::Reply r =
        fake::answer("ykt_opendevice", join({std::to_string(device_type), std::to_string(port),
                                             std::to_string(baud), fake::text_or_null(region)}));
    const auto out = fake::fields(r.text);
    fake::write_field(message, kMessage, fake::field(out, 0));
    fake::write_field(device, kDevice, fake::field(out, 1));
    return r.result;
}

// The work area is neither read nor written. The device area is read as input and recorded last,
// after the three texts, before it is overwritten with nothing, since only message and card_number
// are filled.
FAKE_EXPORT int FAKE_CALL ykt_readopencardno_local(const char* region, const char* code,
                                                   const char* empty, char* /*work*/,
                                                   char* card_number, char* device, char* message) {
    const fake::Reply r = fake::answer(
        "ykt_readopencardno_local", join({fake::text_or_null(region), fake::text_or_null(code),
                                          fake::text_or_null(empty), fake::text_or_null(device)}));
    const auto out = fake::fields(r.text);
    fake::write_field(message, kMessage, fake::field(out, 0));
    fake::write_field(card_number, kCardNumber, fake::field(out, 1));
    return r.result;
}

FAKE_EXPORT int FAKE_CALL ykt_readopencardidentifier_local(const char* region, const char* code,
                                                           const char* empty, char* /*work*/,
                                                           char* card_number, char* identifier,
                                                           char* device, char* message) {
    // The request recorded has the same four fields as ykt_readopencardno_local, so a test tells
    // the two calls apart only by entry name.
    const fake::Reply r =
        fake::answer("ykt_readopencardidentifier_local",
                     join({fake::text_or_null(region), fake::text_or_null(code),
                           fake::text_or_null(empty), fake::text_or_null(device)}));
    const auto out = fake::fields(r.text);
    fake::write_field(message, kMessage, fake::field(out, 0));
    fake::write_field(card_number, kCardNumber, fake::field(out, 1));
    // kIdentifier is 34, so a 34-byte identifier fills its area with no terminating zero, and a
    // 33-byte one gets its zero.
    fake::write_field(identifier, kIdentifier, fake::field(out, 2));
    return r.result;
}

FAKE_EXPORT int FAKE_CALL ykt_readopencardinfo_local(
    const char* region, const char* code, const char* empty, char* issuer, char* issue_date,
    char* /*work*/, char* card_number, char* card_type, char* name, char* second_name, char* sex,
    char* birth_date, char* address, char* company, char* telephone, char* device, char* message) {
    const fake::Reply r =
        fake::answer("ykt_readopencardinfo_local",
                     join({fake::text_or_null(region), fake::text_or_null(code),
                           fake::text_or_null(empty), fake::text_or_null(device)}));
    const auto out = fake::fields(r.text);
    // Listed in the order of the scripted reply's fields, so field i lands in area i. second_name
    // takes the same 31-byte size as name.
    const std::pair<char*, std::size_t> areas[] = {
        {message, kMessage},      {issuer, kIssuer},
        {issue_date, kIssueDate}, {card_number, kCardNumber},
        {card_type, kCardType},   {name, kName},
        {second_name, kName},     {sex, kSex},
        {birth_date, kBirthDate}, {address, kAddress},
        {company, kCompany},      {telephone, kTelephone}};
    // A reply with fewer than twelve fields leaves the remaining areas holding empty text: each
    // gets a lone zero, as every size here is above zero.
    for (std::size_t i = 0; i < std::size(areas); ++i) {
        fake::write_field(areas[i].first, areas[i].second, fake::field(out, i));
    }
    return r.result;
}

FAKE_EXPORT int FAKE_CALL ykt_closedevice(char* device, char* message) {
    // The device area is recorded as the request text itself, so a test sees whatever handle
    // ykt_opendevice wrote there earlier.
    const fake::Reply r = fake::answer("ykt_closedevice", fake::text_or_null(device));
    fake::write_field(message, kMessage, fake::field(fake::fields(r.text), 0));
    return r.result;
}
