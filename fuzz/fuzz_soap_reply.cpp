// What a SOAP service sends: its WSDL (read for the endpoint of the
// interface's service and port) and the reply to a call (the result, a
// fault or an error status), for each of the three interfaces.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "paxtide/channels/soap/soap_envelope.h"

namespace channels = paxtide::channels;
namespace soap = paxtide::channels::soap;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static constexpr std::array<channels::SoapInterface, 3> kInterfaces = {
        channels::IWindowPayWebServiceV2, channels::WSFromHospitalSoap, channels::WlzfWsPort};
    FuzzedDataProvider in(data, size);
    const channels::SoapInterface& api = kInterfaces[in.ConsumeIntegralInRange<std::size_t>(0, 2)];
    const long status = in.ConsumeIntegralInRange<long>(0, 999);
    const std::string operation = in.ConsumeRandomLengthString(24);
    const std::string body = in.ConsumeRemainingBytesAsString();

    try {
        (void)soap::read_reply(api, operation, status, "HTTP " + std::to_string(status), body);
        // A result is read only from a reply that came with success.
        FUZZ_CHECK(status >= 200 && status <= 299);
    } catch (const channels::SoapError& e) {
        // The service answered: its reply never leaves the outcome open.
        FUZZ_CHECK(!e.outcome_unknown());
        FUZZ_CHECK(e.kind() != channels::SoapError::Kind::unreachable);
    }

    try {
        const soap::Endpoint endpoint = soap::read_wsdl(api, "fuzz", body);
        FUZZ_CHECK(!endpoint.location.empty());
        FUZZ_CHECK(!soap::envelope(endpoint, api, "op", body).empty());
    } catch (const channels::SoapError& e) {
        FUZZ_CHECK(e.kind() == channels::SoapError::Kind::unreachable);
    }
    return 0;
}
