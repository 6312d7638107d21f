/*
 * Reads the platform connection settings from the host process's environment; the time-outs are
 * looked up again on every call, so a changed variable counts from the next call.
 */
#include "paxtide/channels/peer_settings.h"

#include <cstdlib>

#include "platform/http_client.h"

namespace paxtide::channels {

std::string peer_ca_file() {
    return platform::ca_file_setting();
}

long timeout_setting_ms(const char* name, long fallback) {
    const char* setting = std::getenv(name);
    if (setting == nullptr) return fallback;
    char* end = nullptr;
    const long value = std::strtol(setting, &end, 10);
    // Only an all-digit positive value counts: "1500ms" leaves end on 'm', and "0" or "-5" fail
    // value > 0, so each falls back.
    return end != setting && *end == '\0' && value > 0 ? value : fallback;
}

long service_timeout_ms() {
    return timeout_setting_ms("PAXTIDE_SERVICE_TIMEOUT_MS", 30000);
}

}  // namespace paxtide::channels
