#include "paxtide/channels/soap/soap_client.h"

#include <pugixml.hpp>

#include "paxtide/channels/peer_settings.h"
#include "platform/http_client.h"

namespace paxtide::channels {
namespace {

constexpr const char* kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
using Kind = SoapError::Kind;

// Element and attribute names without their namespace prefix: WSDLs and
// replies choose their prefixes freely.
std::string_view local_name(const char* name) {
    const std::string_view n(name);
    const std::size_t colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

pugi::xml_node child_named(pugi::xml_node parent, std::string_view name) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && local_name(c.name()) == name) return c;
    }
    return {};
}

pugi::xml_node first_element(pugi::xml_node parent) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) return c;
    }
    return {};
}

bool load(pugi::xml_document& doc, const std::string& text) {
    return doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8) &&
           first_element(doc);
}

struct Endpoint {
    std::string location;
    std::string target_namespace;
    bool qualified_arguments = false;
};

// Nothing of the operation has been sent while the WSDL is read: any
// failure here leaves the service untouched.
Endpoint read_wsdl(const SoapInterface& api, std::string_view wsdl_url, long timeout_ms) {
    const std::string where = "WSDL " + std::string(wsdl_url);
    const platform::HttpResponse response = platform::http_send(
        {.url = std::string(wsdl_url), .timeout_ms = timeout_ms, .ca_file = peer_ca_file()});
    if (!response.ok) throw SoapError(Kind::unreachable, where + ": " + response.error);
    pugi::xml_document wsdl;
    if (!load(wsdl, response.body)) throw SoapError(Kind::unreachable, where + " is not XML");
    const pugi::xml_node definitions = first_element(wsdl);
    Endpoint endpoint;
    endpoint.target_namespace = definitions.attribute("targetNamespace").value();
    for (pugi::xml_node s = definitions.first_child(); s; s = s.next_sibling()) {
        if (local_name(s.name()) != "service" || s.attribute("name").value() != api.service) {
            continue;
        }
        for (pugi::xml_node p = s.first_child(); p; p = p.next_sibling()) {
            if (local_name(p.name()) != "port" || p.attribute("name").value() != api.port) continue;
            endpoint.location = child_named(p, "address").attribute("location").value();
        }
    }
    if (endpoint.location.empty()) {
        throw SoapError(Kind::unreachable, where + " has no port " + std::string(api.port) +
                                               " of service " + std::string(api.service));
    }
    // Arguments are in the service's namespace when its schema says so.
    if (const pugi::xml_node types = child_named(definitions, "types")) {
        for (pugi::xml_node schema = types.first_child(); schema; schema = schema.next_sibling()) {
            if (local_name(schema.name()) == "schema" &&
                schema.attribute("targetNamespace").value() == endpoint.target_namespace &&
                std::string_view(schema.attribute("elementFormDefault").value()) == "qualified") {
                endpoint.qualified_arguments = true;
            }
        }
    }
    return endpoint;
}

std::string envelope(const Endpoint& endpoint, const SoapInterface& api, std::string_view operation,
                     std::string_view argument) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node env = doc.append_child("soap:Envelope");
    env.append_attribute("xmlns:soap") = kEnvelopeNs;
    pugi::xml_node body = env.append_child("soap:Body");
    pugi::xml_node call = body.append_child(("ns:" + std::string(operation)).c_str());
    call.append_attribute("xmlns:ns") = endpoint.target_namespace.c_str();
    const std::string arg_name =
        (endpoint.qualified_arguments ? "ns:" : "") + std::string(api.argument);
    call.append_child(arg_name.c_str()).text().set(std::string(argument).c_str());
    std::string out;
    struct Writer : pugi::xml_writer {
        std::string& out;
        explicit Writer(std::string& o) : out(o) {}
        void write(const void* data, size_t size) override {
            out.append(static_cast<const char*>(data), size);
        }
    } writer(out);
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return out;
}

// The SOAP fault of a reply, when it is one: "SOAP fault [code]: text".
std::string fault_of(const pugi::xml_document& doc) {
    const pugi::xml_node body = child_named(first_element(doc), "Body");
    const pugi::xml_node answer = first_element(body);
    if (!answer || local_name(answer.name()) != "Fault") return {};
    const std::string code = child_named(answer, "faultcode").text().get();
    const std::string text = child_named(answer, "faultstring").text().get();
    return "SOAP fault" + (code.empty() ? std::string() : " [" + code + "]") + ": " + text;
}

std::string read_result(const SoapInterface& api, std::string_view operation,
                        const platform::HttpResponse& response) {
    const std::string what(operation);
    pugi::xml_document doc;
    const bool xml = load(doc, response.body);
    if (xml) {
        if (std::string fault = fault_of(doc); !fault.empty()) {
            throw SoapError(Kind::fault, what + ": " + fault);
        }
    }
    if (!response.ok) throw SoapError(Kind::http_status, what + ": " + response.error);
    if (!xml) throw SoapError(Kind::bad_reply, what + ": the service's reply is not XML");
    const pugi::xml_node body = child_named(first_element(doc), "Body");
    if (!body) throw SoapError(Kind::bad_reply, what + ": the service's reply has no SOAP body");
    const pugi::xml_node answer = first_element(body);
    const pugi::xml_node result =
        api.result.empty() ? first_element(answer) : child_named(answer, api.result);
    if (!answer || (!api.result.empty() && !result)) {
        throw SoapError(Kind::bad_reply,
                        what + ": the service's reply has no result " + std::string(api.result));
    }
    return result.text().get();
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
    const Endpoint endpoint = read_wsdl(api, wsdl_url, timeout_ms);
    platform::HttpRequest request{.url = endpoint.location,
                                  .method = "POST",
                                  .body = envelope(endpoint, api, operation, argument),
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
    return read_result(api, operation, response);
}

std::string soap_call(const SoapInterface& api, std::string_view wsdl_url,
                      std::string_view operation, std::string_view argument) {
    return soap_call(api, wsdl_url, operation, argument, service_timeout_ms());
}

}  // namespace paxtide::channels
