// A payment platform on loopback for the length of one test: per path, the
// replies it gives in turn (the last one repeats), and the requests it got.
// It speaks plain HTTP (form posts, GETs) and serves a WSDL and SOAP replies
// for the web-service channels: canned ones, or a SOAP service that answers
// each call (operation and argument) as the test decides, slowly or with a
// fault when asked.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <pugixml.hpp>
#include <string>
#include <thread>
#include <vector>

namespace paxtide::testing {

class PlatformPeer {
  public:
    struct Request {
        std::string method, path, query, body, soap_action, access_token;
        // Of a SOAP call: the operation and its one text argument.
        std::string operation = {}, argument = {};
        // The request line's target as sent (path and raw query string).
        std::string target = {};
    };

    // How a SOAP service answers one call: the operation's result text (in
    // the element `result_element` of the response), or a SOAP fault when
    // `fault` is set; after `delay_ms`.
    struct SoapAnswer {
        std::string result;
        std::string fault = {};
        int delay_ms = 0;
        std::string result_element = "return";
    };
    using SoapHandler =
        std::function<SoapAnswer(const std::string& operation, const std::string& argument)>;

    PlatformPeer() {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            std::string query;
            for (const auto& [k, v] : req.params) query += (query.empty() ? "" : "&") + k + "=" + v;
            Request seen{req.method,
                         req.path,
                         query,
                         req.body,
                         req.get_header_value("SOAPAction"),
                         req.get_header_value("Access_Token")};
            read_soap_call(req.body, seen.operation, seen.argument);
            seen.target = req.target;
            requests_.push_back(seen);
            if (req.method == "POST" && services_.count(req.path) != 0) {
                const SoapHandler handler = services_[req.path];
                lock.unlock();
                const SoapAnswer answer = handler(seen.operation, seen.argument);
                if (answer.delay_ms > 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(answer.delay_ms));
                }
                if (!answer.fault.empty()) {
                    res.status = 500;
                    res.set_content(soap_fault_body(answer.fault), "text/xml; charset=utf-8");
                } else {
                    res.set_content(soap_body(seen.operation, answer.result_element, answer.result),
                                    "text/xml; charset=utf-8");
                }
                return;
            }
            auto& queue = replies_[req.method + " " + req.path];
            if (queue.empty()) {
                res.status = 404;
                return;
            }
            const Reply r = queue.front();
            if (queue.size() > 1) queue.erase(queue.begin());
            res.status = r.status;
            res.set_content(r.body, r.type);
        };
        server_.Get(".*", handle);
        server_.Post(".*", handle);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~PlatformPeer() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    // The next reply to METHOD on a path ("POST /q"); the last one repeats.
    void reply(const std::string& route, std::string body, int status = 200,
               std::string type = "text/plain; charset=utf-8") {
        std::lock_guard lock(mutex_);
        replies_[route].push_back({std::move(body), status, std::move(type)});
    }
    std::vector<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // A web service under `path`: its WSDL (at path + "?wsdl") names the
    // endpoint path for the service and port, in the namespace given.
    void serve_wsdl(const std::string& path, const std::string& service, const std::string& port,
                    const std::string& ns) {
        reply("GET " + path,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<wsdl:definitions xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\" "
              "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" targetNamespace=\"" +
                  ns + "\"><wsdl:service name=\"" + service + "\"><wsdl:port name=\"" + port +
                  "\" binding=\"b\"><soap:address location=\"" + url(path) +
                  "\"/></wsdl:port></wsdl:service></wsdl:definitions>",
              200, "text/xml; charset=utf-8");
    }
    // A SOAP reply whose result element carries `result` as text.
    void soap_reply(const std::string& path, const std::string& operation,
                    const std::string& result) {
        reply("POST " + path, soap_body(operation, "return", result), 200,
              "text/xml; charset=utf-8");
    }
    // A SOAP service under `path` (its WSDL served by serve_wsdl) whose
    // calls the handler answers; it takes precedence over canned replies.
    void soap_service(const std::string& path, SoapHandler handler) {
        std::lock_guard lock(mutex_);
        services_[path] = std::move(handler);
    }
    // The SOAP calls of one operation the peer received, in order.
    std::vector<Request> calls(const std::string& operation) const {
        std::vector<Request> out;
        for (const Request& r : requests()) {
            if (r.operation == operation) out.push_back(r);
        }
        return out;
    }
    // An address nothing listens on: a loopback port bound for a moment and
    // let go.
    static std::string closed_url(const std::string& path) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + path;
    }

  private:
    static std::string escaped(const std::string& text) {
        std::string out;
        for (const char c : text) {
            if (c == '<')
                out += "&lt;";
            else if (c == '>')
                out += "&gt;";
            else if (c == '&')
                out += "&amp;";
            else
                out += c;
        }
        return out;
    }
    static std::string soap_body(const std::string& operation, const std::string& element,
                                 const std::string& result) {
        return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Body><ns2:" +
               operation + "Response xmlns:ns2=\"urn:x\"><" + element + ">" + escaped(result) +
               "</" + element + "></ns2:" + operation + "Response></soap:Body></soap:Envelope>";
    }
    static std::string soap_fault_body(const std::string& text) {
        return "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>" +
               escaped(text) + "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
    }
    // The operation (the body's first element, without its prefix) and its
    // argument of a SOAP request; both empty for anything else.
    static void read_soap_call(const std::string& body, std::string& operation,
                               std::string& argument) {
        pugi::xml_document doc;
        // As sent: line ends are not normalised.
        if (!doc.load_buffer(body.data(), body.size(), pugi::parse_default & ~pugi::parse_eol)) {
            return;
        }
        pugi::xml_node envelope = doc.document_element();
        pugi::xml_node soap_body;
        for (pugi::xml_node c : envelope.children()) {
            if (std::string(c.name()).ends_with("Body")) soap_body = c;
        }
        const pugi::xml_node call = soap_body.first_child();
        if (!call) return;
        const std::string name = call.name();
        operation = name.substr(name.find(':') == std::string::npos ? 0 : name.find(':') + 1);
        argument = call.first_child().text().get();
    }

    struct Reply {
        std::string body;
        int status;
        std::string type;
    };
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<Reply>> replies_;
    std::map<std::string, SoapHandler> services_;
    std::vector<Request> requests_;
};

}  // namespace paxtide::testing
