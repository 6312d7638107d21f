// Calling the platforms' SOAP web services: the client reads the service's
// WSDL from the address the hospital configured, takes the endpoint of the
// named service and port and the service's namespace from it, and sends one
// document-style SOAP 1.1 call of an operation that takes one text and
// answers one text. UTF-8 throughout (body and Content-Type); envelopes are
// built and read with pugixml over the platform's HTTP client, so the text
// argument is escaped as XML whatever it holds.
//
// A new interface is one SoapInterface value: its WSDL service and port, the
// name of its operations' argument, whether it sends a SOAP action, and the
// name of the result element when the service fixes one.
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
    bool soap_action = true;    // SOAPAction = namespace + operation; else ""
    // The element of the operation's response that carries the result text;
    // empty: the response's first child element, whatever its name.
    std::string_view result = {};
};

// The hospital-side web service of the LKWL platform, also asked by the RB
// channel's stand-alone order query (FWC_IF_Barcode_Pay, _Refund, _Query).
inline constexpr SoapInterface WSFromHospitalSoap{"WSFromHospital", "WSFromHospitalSoap", "xml",
                                                  true};

// The RB platform's payment service (microPay, scanRefund, qryPayStatus,
// qryRefund, reverseOrder).
inline constexpr SoapInterface IWindowPayWebServiceV2{
    "WindowPayWebServiceImplV2Service", "WindowPayWebServiceImplV2Port", "inputStr", true};

// The QROVM wristband vendor's one operation, unifyExteriorPort: no SOAP
// action, the result in the element "String".
inline constexpr SoapInterface WlzfWsPort{"WdzfWsPort", "WdzfWsPortImplPort", "arg0", false,
                                          "String"};

// Transport errors, SOAP faults, and WSDLs or replies that are not what the
// interface describes. The kind says how far the call got.
class SoapError : public std::runtime_error {
  public:
    enum class Kind {
        unreachable,  // the operation never reached the service (WSDL, connection)
        no_answer,    // the request went out and no complete reply came back
        fault,        // the service answered with a SOAP fault
        http_status,  // the service answered with an HTTP error that is no fault
        bad_reply,    // the service answered something that is not its reply
    };
    SoapError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const noexcept { return kind_; }
    // The service may have received the call and carried it out: a caller
    // that moves money must find out before it takes the call as failed.
    bool outcome_unknown() const noexcept { return kind_ == Kind::no_answer; }

  private:
    Kind kind_;
};

// Calls `operation` of the interface whose WSDL is at wsdl_url with the
// argument text and returns the operation's result text. Each of the two
// exchanges (WSDL, call) may take timeout_ms; HTTPS peers are verified
// (PAXTIDE_CA_FILE names the trusted authorities when set). Throws SoapError.
std::string soap_call(const SoapInterface& api, std::string_view wsdl_url,
                      std::string_view operation, std::string_view argument, long timeout_ms);
// The same with the services' configured time-out (service_timeout_ms).
std::string soap_call(const SoapInterface& api, std::string_view wsdl_url,
                      std::string_view operation, std::string_view argument);

}  // namespace paxtide::channels
