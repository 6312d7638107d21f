// Settings of the connections to the platforms that live outside the
// hospital database, in the host process's environment: the certificate
// authorities trusted for HTTPS and the time-outs of the exchanges.
#pragma once

#include <string>

namespace paxtide::channels {

// The PEM file trusted for the platforms' HTTPS instead of the system store
// (hospitals whose platform certificates come from their own authority): the
// environment setting PAXTIDE_CA_FILE, empty when unset.
std::string peer_ca_file();

// A time-out in milliseconds: the environment setting `name` when it is a
// positive whole number, `fallback` otherwise.
long timeout_setting_ms(const char* name, long fallback);

// The whole-exchange time-out of the SOAP services and the wristband
// vendors' HTTP post: PAXTIDE_SERVICE_TIMEOUT_MS, 30000 by default.
long service_timeout_ms();

}  // namespace paxtide::channels
