// What every export does around its flow: read the counted texts, preset the
// outputs, adopt the host's window and database, keep the host object alive
// for exactly the call, and catch everything so nothing escapes into the host.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/boundary_text.h"
#include "paxtide.h"
#include "paxtide/hospital/pay_main.h"

namespace paxtide {

// The texts of the entry points (counted and zero-terminated GBK in, counted
// GBK out), shared with the insurance library.
using text::counted_in;
using text::ctext_in;
using text::TextOut;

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
    // The call's direction ("0" pay, "1" refund) when the export has one,
    // known before the settings are loaded.
    std::string direction = "0";
    // The export's message output: a call that cannot start, or whose flow
    // lets an error escape, tells the host why there.
    const TextOut* message = nullptr;
};

// Runs one export call: presets the outputs, refuses a call that enters while
// another is running, creates the host object bound to the host database, runs
// the body and destroys the host object on every path. An error that escapes
// the body (or stops the call before it: no usable database) is written to
// the day log whatever Log_Open says and, unless the export answers it with
// texts of its own, to the message output with the database's own words.
// Never throws.
int32_t run_export(const ExportFrame& frame, const std::function<int32_t(TFrmPayMain&)>& body);

}  // namespace paxtide
