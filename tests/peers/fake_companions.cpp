// Fakes of the companion libraries, one source built under each file name
// (only the entry point of the library it stands for is compiled in). Each
// records every argument ('|'-separated; numbers as %g, counted texts as
// their text) and writes the scripted reply's '|'-separated fields into its
// outputs:
//   Corvane.dll  His_Corvane_ZY: "PDDLSH0|PZXZT00|PERRMSG|PFHXX00"
//   Lumbrix.dll  His_ReadCard_Public: "out1|out2|out3|out4|number"
//   Tavelin.dll  His_QroPrint_Public: "out1|out2|out3"
//   Ferrask.dll  reqHisService: the result alone
// The counted outputs record their capacities too.
#include <cstdint>
#include <string>

#include "fake_insurer_text.h"
#include "fake_script.h"

namespace {

using fake::counted;
using fake::number;

// Joins parts with '|' and no trailing separator, so {"a","","b"} gives "a||b" and an empty list
// gives "". It is [[maybe_unused]] because each build compiles a single entry point, and
// reqHisService uses neither helper.
[[maybe_unused]] std::string join(std::initializer_list<std::string> parts) {
    std::string out;
    bool first = true;
    for (const std::string& p : parts) {
        if (!first) out += "|";
        out += p;
        first = false;
    }
    return out;
}

[[maybe_unused]] std::string handle(std::uintptr_t h) {
    // The handle is recorded as its decimal integer value.
    return std::to_string(h);
}

}  // namespace

#if defined(FAKE_CORVANE)
FAKE_EXPORT int32_t FAKE_CALL His_Corvane_ZY(
    std::uintptr_t HNDL00, void* HISDb, const unsigned char* PXTDM00, const unsigned char* DDLSH0,
    double PJKLXBH, double PCZY000, const unsigned char* PCZYXM0, double PCZYKS0, double PBRID00,
    double PZYID00, const unsigned char* PZYH000, double PJZDH00, const unsigned char* PQROZDH,
    const unsigned char* PZJBH00, const unsigned char* PCHQDBM, const unsigned char* PINCS00,
    unsigned char* PDDLSH0, int32_t PDDLSH0_capacity, unsigned char* PZXZT00,
    int32_t PZXZT00_capacity, unsigned char* PERRMSG, int32_t PERRMSG_capacity,
    unsigned char* PFHXX00, int32_t PFHXX00_capacity) {
    // Arguments are recorded in call order, with the four output capacities last. The database
    // pointer is recorded only as "db" or "nodb", so a script never depends on an address.
    const fake::Reply r = fake::answer("His_Corvane_ZY", join({handle(HNDL00),
                                                               HISDb != nullptr ? "db" : "nodb",
                                                               counted(PXTDM00),
                                                               counted(DDLSH0),
                                                               number(PJKLXBH),
                                                               number(PCZY000),
                                                               counted(PCZYXM0),
                                                               number(PCZYKS0),
                                                               number(PBRID00),
                                                               number(PZYID00),
                                                               counted(PZYH000),
                                                               number(PJZDH00),
                                                               counted(PQROZDH),
                                                               counted(PZJBH00),
                                                               counted(PCHQDBM),
                                                               counted(PINCS00),
                                                               std::to_string(PDDLSH0_capacity),
                                                               std::to_string(PZXZT00_capacity),
                                                               std::to_string(PERRMSG_capacity),
                                                               std::to_string(PFHXX00_capacity)}));
    // Reply fields go in the order the header lists: field 0 to PDDLSH0, 1 to PZXZT00, 2 to
    // PERRMSG, 3 to PFHXX00. Each is written within its capacity.
    const auto out = fake::fields(r.text);
    fake::write_counted(PDDLSH0, PDDLSH0_capacity, fake::field(out, 0));
    fake::write_counted(PZXZT00, PZXZT00_capacity, fake::field(out, 1));
    fake::write_counted(PERRMSG, PERRMSG_capacity, fake::field(out, 2));
    fake::write_counted(PFHXX00, PFHXX00_capacity, fake::field(out, 3));
    return r.result;
}
#endif

#if defined(FAKE_LUMBRIX)
FAKE_EXPORT int32_t FAKE_CALL
His_ReadCard_Public(std::uintptr_t app, void* db, const unsigned char* system_code, double number1,
                    const unsigned char* text, const unsigned char* side, double operator_,
                    const unsigned char* operator_name, double department, double patient,
                    const unsigned char* card, const unsigned char* text2, const char* prompt,
                    const unsigned char* text3, unsigned char* out1, int32_t capacity1,
                    unsigned char* out2, int32_t capacity2, unsigned char* out3, int32_t capacity3,
                    unsigned char* out4, int32_t capacity4, double* out_number) {
    // prompt is a plain char* and is recorded through text_or_null, unlike the counted texts
    // around it.
    const fake::Reply r = fake::answer(
        "His_ReadCard_Public",
        join({handle(app), db != nullptr ? "db" : "nodb", counted(system_code), number(number1),
              counted(text), counted(side), number(operator_), counted(operator_name),
              number(department), number(patient), counted(card), counted(text2),
              fake::text_or_null(prompt), counted(text3), std::to_string(capacity1),
              std::to_string(capacity2), std::to_string(capacity3), std::to_string(capacity4)}));
    const auto out = fake::fields(r.text);
    fake::write_counted(out1, capacity1, fake::field(out, 0));
    fake::write_counted(out2, capacity2, fake::field(out, 1));
    fake::write_counted(out3, capacity3, fake::field(out, 2));
    fake::write_counted(out4, capacity4, fake::field(out, 3));
    // The fifth field is parsed with atof, so non-numeric text gives 0. A null out_number is
    // skipped.
    if (out_number != nullptr) *out_number = std::atof(fake::field(out, 4).c_str());
    return r.result;
}
#endif

#if defined(FAKE_TAVELIN)
FAKE_EXPORT int32_t FAKE_CALL His_QroPrint_Public(
    std::uintptr_t app, void* db, const unsigned char* system_code, const unsigned char* business,
    const unsigned char* side, double operator_, const unsigned char* operator_name,
    double department, double patient, double number1, const unsigned char* text1,
    const unsigned char* order, double number2, const unsigned char* t1, const unsigned char* t2,
    const unsigned char* t3, const unsigned char* t4, const unsigned char* t5,
    const unsigned char* empty, const unsigned char* last1, const unsigned char* last2,
    unsigned char* out1, int32_t capacity1, unsigned char* out2, int32_t capacity2,
    unsigned char* out3, int32_t capacity3) {
    // The 21 inputs are recorded in call order, with the three output capacities last.
    const fake::Reply r = fake::answer("His_QroPrint_Public", join({handle(app),
                                                                    db != nullptr ? "db" : "nodb",
                                                                    counted(system_code),
                                                                    counted(business),
                                                                    counted(side),
                                                                    number(operator_),
                                                                    counted(operator_name),
                                                                    number(department),
                                                                    number(patient),
                                                                    number(number1),
                                                                    counted(text1),
                                                                    counted(order),
                                                                    number(number2),
                                                                    counted(t1),
                                                                    counted(t2),
                                                                    counted(t3),
                                                                    counted(t4),
                                                                    counted(t5),
                                                                    counted(empty),
                                                                    counted(last1),
                                                                    counted(last2),
                                                                    std::to_string(capacity1),
                                                                    std::to_string(capacity2),
                                                                    std::to_string(capacity3)}));
    // Only three outputs exist here, so reply fields beyond the third are never read.
    const auto out = fake::fields(r.text);
    fake::write_counted(out1, capacity1, fake::field(out, 0));
    fake::write_counted(out2, capacity2, fake::field(out, 1));
    fake::write_counted(out3, capacity3, fake::field(out, 2));
    return r.result;
}
#endif

#if defined(FAKE_FERRASK)
FAKE_EXPORT int32_t FAKE_CALL reqHisService(const char* request) {
    // Only the request is recorded; the scripted result is returned, and its text is never used.
    return fake::answer("reqHisService", fake::text_or_null(request)).result;
}
#endif
