// What every insurance export does around its flow: read its texts, preset its
// outputs, refuse a call that enters while another runs, and catch everything
// so nothing escapes into the host.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/boundary_text.h"
#include "medtide.h"

namespace medtide {

// The texts of the entry points (counted and zero-terminated GBK in, counted
// GBK out), shared with the payment library.
using text::counted_in;
using text::ctext_in;
using text::TextOut;

// A host text (layout in medtide.h) as UTF-8. Reads the length before the
// characters and the characters, nothing else; null and a negative length are
// the empty text.
std::string host_text_in(MED_HOSTTEXT text);

struct PresetOutput {
    const TextOut& out;
    std::string_view initial;
};

struct ExportFrame {
    const char* name;
    // The host's main window: the owner of every window of the call.
    MED_HWND window;
    std::initializer_list<PresetOutput> outputs;
    // The result when an error escapes the flow or the call is refused.
    int32_t failure_result;
    // The export's own log folder: the insurance log names its files after
    // it for this call, whatever an earlier call of another export left in
    // the context. Empty: the default folder.
    std::string_view log_title = {};
};

// Runs one export call: presets the outputs, refuses a call that enters while
// another is running, makes the host's window the owner of the call's windows
// and sends what an unattended renderer answers on its own to the insurance
// log (both put back afterwards, for a call nested in one of the payment
// library), runs the body and answers an escaped error with the failure
// result after writing it to the log. Never throws. The body creates
// its host form itself (HostFormScope), since the settlement interface routes
// some requests before it has one.
int32_t run_export(const ExportFrame& frame, const std::function<int32_t()>& body);

}  // namespace medtide
