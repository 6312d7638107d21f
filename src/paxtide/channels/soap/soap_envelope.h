// The texts of a SOAP 1.1 exchange, without the transport: reading a
// service's WSDL, building the document-style envelope of a call, and
// reading the call's reply (its result, or the fault it reports). Pure text
// work, so that whatever a service sends can be read without a network.
#pragma once

#include <string>
#include <string_view>

#include "paxtide/channels/soap/soap_client.h"

namespace paxtide::channels::soap {

// Where and how to call a service, from its WSDL.
struct Endpoint {
    std::string location;          // the port's address
    std::string target_namespace;  // the service's namespace
    bool qualified_arguments = false;
};

// The endpoint of the interface's service and port in a WSDL document read
// from `where`. Throws SoapError (unreachable) when the WSDL is not XML or
// has no such port.
Endpoint read_wsdl(const SoapInterface& api, std::string_view where, std::string_view wsdl);

// The envelope of one call of `operation` with its text argument (escaped
// as XML text), in UTF-8.
std::string envelope(const Endpoint& endpoint, const SoapInterface& api, std::string_view operation,
                     std::string_view argument);

// The result text of a reply the service sent with HTTP status `status`
// (`transport_error` the HTTP client's text for a status that is not 2xx).
// Throws SoapError: fault for a SOAP fault (whatever the status),
// http_status for any other error status, bad_reply for a reply that is not
// the operation's response.
std::string read_reply(const SoapInterface& api, std::string_view operation, long status,
                       std::string_view transport_error, std::string_view body);

}  // namespace paxtide::channels::soap
