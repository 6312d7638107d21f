// What every export does around its flow: read the counted texts, preset the
// outputs, adopt the host's window and database, keep the host object alive
// for exactly the call, and catch everything so nothing escapes into the host.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "paxtide.h"
#include "paxtide/entry/pay_main.h"

namespace paxtide {

// A counted GBK text argument as UTF-8. Only the length byte is trusted (at
// most 255 bytes are read); a null pointer is the empty text.
std::string counted_in(PAX_TEXT text);

// A NUL-terminated GBK text argument as UTF-8; null is the empty text.
std::string ctext_in(PAX_CTEXT text);

// One of the caller's counted-text output buffers.
class TextOut {
public:
    TextOut(PAX_TEXT_OUT buffer, PAX_CAPACITY capacity) : buffer_(buffer), capacity_(capacity) {}

    // Writes the UTF-8 text in GBK, cut to the capacity on a character
    // boundary, and sets the length byte. A null buffer is left alone; a
    // capacity of 0 or less gets the empty text.
    void write(std::string_view utf8) const;

private:
    PAX_TEXT_OUT buffer_;
    PAX_CAPACITY capacity_;
};

struct PresetOutput {
    const TextOut& out;
    std::string_view initial;
};

struct ExportFrame {
    const char* name;
    PAX_HWND window;
    PAX_HISDB database;
    std::initializer_list<PresetOutput> outputs;
    // The result when an exception escapes the flow or the call cannot start.
    int32_t failure_result = -1;
    // Runs after an escaped exception (some exports answer it with fixed texts).
    std::function<void()> on_failure = {};
};

// Runs one export call: presets the outputs, refuses a call that enters while
// another is running, creates the host object bound to the host database, runs
// the body and destroys the host object on every path. Never throws.
int32_t run_export(const ExportFrame& frame, const std::function<int32_t(TFrmPayMain&)>& body);

}  // namespace paxtide
