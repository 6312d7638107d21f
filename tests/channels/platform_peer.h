// A payment platform on loopback for the length of one test: per path, the
// replies it gives in turn (the last one repeats), and the requests it got.
// It speaks plain HTTP (form posts, GETs) and serves a WSDL and SOAP replies
// for the web-service channels.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace paxtide::testing {

class PlatformPeer {
  public:
    struct Request {
        std::string method, path, query, body, soap_action, access_token;
    };

    PlatformPeer() {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            std::string query;
            for (const auto& [k, v] : req.params) query += (query.empty() ? "" : "&") + k + "=" + v;
            requests_.push_back({req.method, req.path, query, req.body,
                                 req.get_header_value("SOAPAction"),
                                 req.get_header_value("Access_Token")});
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
        std::string escaped;
        for (const char c : result) {
            if (c == '<')
                escaped += "&lt;";
            else if (c == '>')
                escaped += "&gt;";
            else if (c == '&')
                escaped += "&amp;";
            else
                escaped += c;
        }
        reply("POST " + path,
              "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
              "<soap:Body><ns2:" +
                  operation + "Response xmlns:ns2=\"urn:x\"><return>" + escaped +
                  "</return></ns2:" + operation + "Response></soap:Body></soap:Envelope>",
              200, "text/xml; charset=utf-8");
    }

  private:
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
    std::vector<Request> requests_;
};

}  // namespace paxtide::testing
