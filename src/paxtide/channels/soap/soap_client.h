// Calling the platforms' SOAP web services: the client reads the service's
// WSDL from the address the hospital configured, takes the endpoint of the
// named service and port and the service's namespace from it, and sends one
// document-style call of an operation that takes one text and answers one
// text. UTF-8 throughout; envelopes are built and read with pugixml over the
// platform's HTTP client.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace paxtide::channels {

// One web-service interface: where to look in its WSDL and how its
// operations are called.
struct SoapInterface {
    std::string_view service;   // wsdl:service name
    std::string_view port;      // wsdl:port name
    std::string_view argument;  // the one text argument of every operation
    bool soap_action = true;    // send SOAPAction = namespace + operation
};

// The RB platform's payment service.
inline constexpr SoapInterface IWindowPayWebServiceV2{
    "WindowPayWebServiceImplV2Service", "WindowPayWebServiceImplV2Port", "inputStr", true};

// Transport errors, SOAP faults, and WSDLs or replies that are not what the
// interface describes.
class SoapError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Calls `operation` of the interface whose WSDL is at wsdl_url with the
// argument text and returns the operation's result text. Throws SoapError.
std::string soap_call(const SoapInterface& api, std::string_view wsdl_url,
                      std::string_view operation, std::string_view argument,
                      long timeout_ms = 30000);

}  // namespace paxtide::channels
