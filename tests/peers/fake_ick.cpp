// A fake of the card library ICK_DLL.dll: SBK_YKT_ICGETINFO records its input
// and mode and answers "answer|error" through pointers to texts that live in
// the library. When nothing is scripted (the test does not hold the library,
// so it is unloaded after each call), the answer is taken from the variable
// FAKE_ICK_ANSWER; the library overwrites its texts when it is unloaded, so a
// caller that reads them afterwards finds them spoilt.
#include <cstdlib>
#include <string>

#include "fake_insurer_text.h"
#include "fake_script.h"

namespace {

char answer_text[4096];
char error_text[1024];

__attribute__((destructor)) void spoil_texts() {
    std::memset(answer_text, '#', sizeof answer_text - 1);
    std::memset(error_text, '#', sizeof error_text - 1);
}

}  // namespace

FAKE_EXPORT int FAKE_CALL SBK_YKT_ICGETINFO(const char* input, int mode, char** output,
                                            char** error) {
    fake::Reply r =
        fake::answer("SBK_YKT_ICGETINFO", fake::text_or_null(input) + "\n" + std::to_string(mode));
    const char* unscripted = std::getenv("FAKE_ICK_ANSWER");
    if (r.result == -1 && r.text.empty() && unscripted != nullptr) r = {unscripted, 0};
    const auto texts = fake::fields(r.text);
    std::snprintf(answer_text, sizeof answer_text, "%s", fake::field(texts, 0).c_str());
    std::snprintf(error_text, sizeof error_text, "%s", fake::field(texts, 1).c_str());
    if (output != nullptr) *output = answer_text;
    if (error != nullptr) *error = error_text;
    return r.result;
}
