#include "paxtide/channels/soap/soap_client.h"

#include "paxtide/channels/peer_settings.h"
#include "paxtide/channels/soap/soap_envelope.h"
#include "paxtide/hospital/payment_log.h"
#include "platform/http_client.h"

namespace paxtide::channels {
namespace {

using Kind = SoapError::Kind;

// Nothing of the operation has been sent while the WSDL is read: any
// failure here leaves the service untouched.
soap::Endpoint fetch_endpoint(const SoapInterface& api, std::string_view wsdl_url,
                              long timeout_ms) {
    const platform::HttpResponse response = platform::http_send(
        {.url = std::string(wsdl_url), .timeout_ms = timeout_ms, .ca_file = peer_ca_file()});
    if (!response.ok) {
        throw SoapError(Kind::unreachable, "WSDL " + std::string(wsdl_url) + ": " + response.error);
    }
    return soap::read_wsdl(api, wsdl_url, response.body);
}

// The transport gave up before a whole reply arrived (no status, or a
// reply cut off): the error is its own text, not an HTTP status.
bool transport_failed(const platform::HttpResponse& response) {
    return !response.ok &&
           (response.status == 0 || response.error != "HTTP " + std::to_string(response.status));
}

}  // namespace

std::string soap_call(const SoapInterface& api, std::string_view wsdl_url,
                      std::string_view operation, std::string_view argument, long timeout_ms) {
    // No write transaction of the host's waits with the service.
    commit_before_wait();
    const soap::Endpoint endpoint = fetch_endpoint(api, wsdl_url, timeout_ms);
    platform::HttpRequest request{.url = endpoint.location,
                                  .method = "POST",
                                  .body = soap::envelope(endpoint, api, operation, argument),
                                  .timeout_ms = timeout_ms,
                                  .ca_file = peer_ca_file()};
    request.headers.emplace_back("Content-Type", "text/xml; charset=utf-8");
    request.headers.emplace_back("SOAPAction", api.soap_action ? "\"" + endpoint.target_namespace +
                                                                     std::string(operation) + "\""
                                                               : "\"\"");
    const platform::HttpResponse response = platform::http_send(request);
    if (transport_failed(response)) {
        throw SoapError(response.request_sent ? Kind::no_answer : Kind::unreachable,
                        std::string(operation) + ": " + response.error);
    }
    return soap::read_reply(api, operation, response.status, response.error, response.body);
}

std::string soap_call(const SoapInterface& api, std::string_view wsdl_url,
                      std::string_view operation, std::string_view argument) {
    return soap_call(api, wsdl_url, operation, argument, service_timeout_ms());
}

}  // namespace paxtide::channels
