/*
 * Handles the three SOAP 1.1 texts with pugixml. read_wsdl takes the port address, target
 * namespace and argument qualification from a WSDL; envelope uses that Endpoint to write a call;
 * read_reply pulls the result or the fault from the answer. Names are matched by local name
 * through local_name and child_named, which look only at direct children. Every failure is thrown
 * as a SoapError whose kind separates WSDL failures (unreachable) from reply failures.
 */
#include "paxtide/channels/soap/soap_envelope.h"

#include <pugixml.hpp>

namespace paxtide::channels::soap {
namespace {

constexpr const char* kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
using Kind = SoapError::Kind;

// Element and attribute names without their namespace prefix: WSDLs and
// replies choose their prefixes freely.
std::string_view local_name(const char* name) {
    const std::string_view n(name);
    const std::size_t colon = n.find(':');
    // "soap:Body" gives "Body"; a name without a colon is returned whole.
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

bool load(pugi::xml_document& doc, std::string_view text) {
    // A root element is required, so empty or comment-only text is not loaded.
    return doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8) &&
           first_element(doc);
}

// The SOAP fault of a reply, when it is one: "SOAP fault [code]: text".
std::string fault_of(const pugi::xml_document& doc) {
    const pugi::xml_node body = child_named(first_element(doc), "Body");
    const pugi::xml_node answer = first_element(body);
    // Only a Fault that is the Body's first element counts.
    if (!answer || local_name(answer.name()) != "Fault") return {};
    const std::string code = child_named(answer, "faultcode").text().get();
    const std::string text = child_named(answer, "faultstring").text().get();
    // For example, code "soap:Server" and text "x" give "SOAP fault [soap:Server]: x"; an empty
    // code drops the brackets.
    return "SOAP fault" + (code.empty() ? std::string() : " [" + code + "]") + ": " + text;
}

}  // namespace

Endpoint read_wsdl(const SoapInterface& api, std::string_view where, std::string_view wsdl) {
    const std::string source = "WSDL " + std::string(where);
    pugi::xml_document doc;
    if (!load(doc, wsdl)) throw SoapError(Kind::unreachable, source + " is not XML");
    const pugi::xml_node definitions = first_element(doc);
    Endpoint endpoint;
    endpoint.target_namespace = definitions.attribute("targetNamespace").value();
    // Only direct children of the root are scanned. If several ports match, the last one's address
    // wins.
    for (pugi::xml_node s = definitions.first_child(); s; s = s.next_sibling()) {
        if (local_name(s.name()) != "service" || s.attribute("name").value() != api.service) {
            continue;
        }
        for (pugi::xml_node p = s.first_child(); p; p = p.next_sibling()) {
            if (local_name(p.name()) != "port" || p.attribute("name").value() != api.port) continue;
            // The address is matched by local name, so soap:address and soap12:address both serve.
            endpoint.location = child_named(p, "address").attribute("location").value();
        }
    }
    if (endpoint.location.empty()) {
        throw SoapError(Kind::unreachable, source + " has no port " + std::string(api.port) +
                                               " of service " + std::string(api.service));
    }
    // Arguments are in the service's namespace when its schema says so.
    if (const pugi::xml_node types = child_named(definitions, "types")) {
        for (pugi::xml_node schema = types.first_child(); schema; schema = schema.next_sibling()) {
            // Only a schema with the WSDL's own targetNamespace can set the flag, and once set it
            // stays set.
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
    // ns is bound to the target namespace on the call element itself, so the operation element is
    // always qualified.
    call.append_attribute("xmlns:ns") = endpoint.target_namespace.c_str();
    const std::string arg_name =
        (endpoint.qualified_arguments ? "ns:" : "") + std::string(api.argument);
    // pugixml escapes the text on save, so markup in the argument arrives as text.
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

std::string read_reply(const SoapInterface& api, std::string_view operation, long status,
                       std::string_view transport_error, std::string_view body_text) {
    const std::string what(operation);
    pugi::xml_document doc;
    const bool xml = load(doc, body_text);
    if (xml) {
        // The fault is looked for before the status. A SOAP 1.1 fault may come with status 500,
        // and it must be reported as fault, not as http_status.
        if (std::string fault = fault_of(doc); !fault.empty()) {
            throw SoapError(Kind::fault, what + ": " + fault);
        }
    }
    if (status < 200 || status > 299) {
        throw SoapError(Kind::http_status, what + ": " + std::string(transport_error));
    }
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
    // When no result name is fixed and the answer has no child element, result is a null node and
    // the text returned is empty.
    return result.text().get();
}

}  // namespace paxtide::channels::soap
