// The platform port: clock, host folder, INI files, HTTP, host address and
// library loading, plus the network helpers built on it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/gbk.h"
#include "common/utf8.h"
#include "common/net_helpers.h"
#include "platform/clock.h"
#include "platform/host_address.h"
#include "platform/host_folder.h"
#include "platform/http_client.h"
#include "platform/ini_file.h"
#include "platform/library.h"

namespace {

namespace fs = std::filesystem;
using platform::DateTime;

// ---------------------------------------------------------------- clock

TEST(Clock, FormatsTheHostsDatePatterns) {
    // The fixed time has a one-digit month, day, hour and minute and a two-digit millisecond, so
    // each expected string shows the padding: 3 becomes 03 and 42 becomes 042.
    const DateTime t{2024, 3, 5, 9, 7, 31, 42};
    EXPECT_EQ(platform::log_timestamp(t), "2024-03-05 09:07:31:042");
    EXPECT_EQ(platform::yyyymmdd(t), "20240305");
    EXPECT_EQ(platform::yyyymm(t), "202403");
    EXPECT_EQ(platform::format_datetime(t, "yyyymmddhhnnsszzz"), "20240305090731042");
    // Upper-case pattern letters work like lower-case ones, and fields come out in pattern order:
    // DDMM gives 0503, day before month. NN is the minute.
    EXPECT_EQ(platform::format_datetime(t, "YYYYDDMMHHNNSS"), "20240503090731");
    EXPECT_EQ(platform::format_datetime(t, "HH:NN:SS"), "09:07:31");
    // yy gives the two-digit year. A single m or d, and an unknown letter such as x, are copied
    // through as literal text.
    EXPECT_EQ(platform::format_datetime(t, "yy/m d x"), "24/m d x");
}

TEST(Clock, FixedClockAdvancesAcrossCalendarBoundaries) {
    // Starting one millisecond before a new year means a single advance has to carry through
    // milliseconds, seconds, minutes, hours, day, month and year.
    platform::FixedClock c({2023, 12, 31, 23, 59, 59, 999});
    c.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(c.now(), (DateTime{2024, 1, 1, 0, 0, 0, 0}));
    // 2024 is a leap year, so 24 hours after noon on 28 February lands on the 29th rather than on
    // 1 March.
    c.set({2024, 2, 28, 12, 0, 0, 0});
    c.advance(std::chrono::hours(24));
    EXPECT_EQ(c.now(), (DateTime{2024, 2, 29, 12, 0, 0, 0}));
    // 41 * 3 = 123 seconds, which is 2 minutes and 3 seconds past 12:00.
    c.advance(std::chrono::seconds(41 * 3));
    EXPECT_EQ(c.now(), (DateTime{2024, 2, 29, 12, 2, 3, 0}));
}

TEST(Clock, ProcessClockCanBeSubstitutedAndRestored) {
    platform::FixedClock fixed({2024, 3, 5, 9, 7, 31, 42});
    // set_clock replaces the process-wide clock that platform::clock() returns. Passing nullptr
    // below brings the real clock back, and it has to be done before the test ends so that later
    // tests see real time.
    platform::set_clock(&fixed);
    EXPECT_EQ(platform::clock().now(), (DateTime{2024, 3, 5, 9, 7, 31, 42}));
    platform::set_clock(nullptr);

    // The real clock is local time: compare with the C library's view.
    const std::time_t secs = std::time(nullptr);
    // localtime_r fills a caller-owned tm. tm_year counts from 1900 and tm_mon from 0, hence the
    // +1900 and +1 below.
    std::tm local{};
    localtime_r(&secs, &local);
    const DateTime expected{local.tm_year + 1900,
                            local.tm_mon + 1,
                            local.tm_mday,
                            local.tm_hour,
                            local.tm_min,
                            local.tm_sec,
                            0};
    // The C library reading has whole seconds only, so the millisecond field is range-checked and
    // then zeroed before the two times are compared.
    DateTime real = platform::clock().now();
    EXPECT_GE(real.millisecond, 0);
    EXPECT_LT(real.millisecond, 1000);
    real.millisecond = 0;
    // Two seconds of slack covers the time between the two readings, including a second boundary
    // crossed between them.
    const auto gap = platform::to_time_point(real) - platform::to_time_point(expected);
    EXPECT_LE(std::chrono::abs(gap), std::chrono::seconds(2));
}

// ---------------------------------------------------------------- host folder

class HostFolder : public ::testing::Test {
  protected:
    // The override lives in the process environment, so it is cleared after each test to keep it
    // from leaking into other tests.
    void TearDown() override { unsetenv(platform::kHostDirVariable); }
};

TEST_F(HostFolder, IsTheExecutablesFolderUnlessOverridden) {
    // Cleared first in case the environment running the tests already sets it.
    unsetenv(platform::kHostDirVariable);
    const std::string folder = platform::host_folder();
    ASSERT_FALSE(folder.empty());
    // The trailing slash lets host_path append names directly.
    EXPECT_EQ(folder.back(), '/');
    // Relies on the test executable being named common_tests.
    EXPECT_TRUE(fs::exists(platform::host_path("common_tests")));
    EXPECT_EQ(platform::host_title(), "common_tests");

    // When the variable is set, the folder is its value with a slash added if missing. Both
    // spellings below give the same result.
    setenv(platform::kHostDirVariable, "/opt/his", 1);
    EXPECT_EQ(platform::host_folder(), "/opt/his/");
    setenv(platform::kHostDirVariable, "/opt/his/", 1);
    EXPECT_EQ(platform::host_folder(), "/opt/his/");
    // Backslashes in a Windows-style relative path become slashes under the folder.
    EXPECT_EQ(platform::host_path("Log\\BAJK\\202403\\20240305.log"),
              "/opt/his/Log/BAJK/202403/20240305.log");

    // An empty value counts as unset and falls back to the executable's folder.
    setenv(platform::kHostDirVariable, "", 1);
    EXPECT_EQ(platform::host_folder(), folder);
}

// ---------------------------------------------------------------- INI files

class IniFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps this directory apart from other test processes running at the same
        // time. TearDown removes it with everything in it.
        dir_ = fs::temp_directory_path() / ("ini_test_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes the file as the hosts do: GBK on disk.
    std::string write(const std::string& name, const std::string& utf8_text, bool as_utf8 = false) {
        const std::string path = (dir_ / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the path is returned and read.
        std::ofstream(path, std::ios::binary)
            << (as_utf8 ? utf8_text : text::utf8_to_gbk(utf8_text));
        return path;
    }

    fs::path dir_;
};

TEST_F(IniFile, FollowsTheProfileLookupRules) {
    // The file mixes the cases the lookup must handle: a comment line, CRLF ends, a key repeated
    // in another case, an indented key, semicolons inside a value, a Chinese value, a quoted
    // value, an empty value, a key with a colon, a line without '=', another section, and the
    // first section reopened in upper case.
    const std::string path = write("FZ_PreAmtClient.ini",
                                   "; settings of the prepaid client\r\n"
                                   "[Setting]\r\n"
                                   "LogFlag = 1 \r\n"
                                   "logflag=2\r\n"
                                   "  Indented = yes\r\n"
                                   "Url=http://h:8080/a;b ;c\r\n"
                                   "Name=医院\r\n"
                                   "Quoted=\"  q  \"\r\n"
                                   "Empty=\r\n"
                                   "a:b=colon\r\n"
                                   "not a pair\r\n"
                                   "[Other]\r\n"
                                   "LogFlag=9\r\n"
                                   "[SETTING]\r\n"
                                   "Later=x\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // Read together, the cases show the rules. Section and key lookups ignore case. Spaces around
    // keys and values are trimmed, but a surrounding pair of double quotes is removed with its
    // inner spaces kept. A semicolon inside a value is not a comment. The reopened [SETTING] adds
    // Later to the same section.
    const Case cases[] = {
        {"SETTING", "LOGFLAG", "1"},  // any case; first occurrence wins; trimmed
        {"Other", "LogFlag", "9"},
        {"setting", "Indented", "yes"},
        {"SETTING", "Url", "http://h:8080/a;b ;c"},
        {"SETTING", "Name", "医院"},
        {"SETTING", "Quoted", "  q  "},
        {"SETTING", "Empty", ""},  // present but empty: not the default
        {"SETTING", "a:b", "colon"},
        {"SETTING", "Later", "x"},
        {"SETTING", "Missing", "0"},
        {"Nowhere", "LogFlag", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ini_read(path, c.section, c.key, "0"), c.expected)
            << c.section << "/" << c.key;
    }
    // A file that does not exist also yields the default, not an error.
    EXPECT_EQ(platform::ini_read((dir_ / "absent.ini").string(), "SETTING", "LogFlag", "0"), "0");
}

TEST_F(IniFile, AnOverlongLineIsCutWithoutDisturbingTheNext) {
    // The line is Long= followed by 300 x's and then =y, longer than the reader keeps. The value
    // is cut somewhere inside the x's.
    const std::string path =
        write("Login.ini", "[Login]\nLong=" + std::string(300, 'x') + "=y\nAfter=ok\n");
    const std::string value = platform::ini_read(path, "Login", "Long", "");
    // The exact cut point is not pinned. The value only has to be longer than 150 characters and
    // made only of x's.
    EXPECT_GT(value.size(), 150u);
    EXPECT_EQ(value.find_first_not_of('x'), std::string::npos);
    // After must still be found. This shows the dropped tail of the long line was skipped rather
    // than read as a line of its own.
    EXPECT_EQ(platform::ini_read(path, "Login", "After", ""), "ok");
}

TEST_F(IniFile, ReadsUtf8FilesWithAByteOrderMark) {
    // Written as UTF-8 with a leading byte order mark. The mark must be skipped so the first line
    // is still seen as a section header. Section and key are given in lower case here.
    const std::string path = write("Login.ini", "\xEF\xBB\xBF[Login]\nUser=张三\n", true);
    EXPECT_EQ(platform::ini_read(path, "login", "user", ""), "张三");
}

// What the callers get is UTF-8 whatever the file holds: bytes a UTF-8 file
// should not have, or a character the line's length limit cut in two.
TEST_F(IniFile, ValuesAreWellFormedUtf8) {
    // The LogFlag value ends in two bytes that are not valid UTF-8. Long holds 193 x's and then
    // two three-byte characters, so the line length limit can cut one of them in two.
    const std::string path = write("FZ_PreAmtClient.ini",
                                   "\xEF\xBB\xBF[SETTING]\nLogFlag=1\xC6\xC6\nLong=" +
                                       std::string(193, 'x') + "张三\n",
                                   true);
    // Each byte that is not valid UTF-8 comes back as a question mark, one per byte.
    EXPECT_EQ(platform::ini_read(path, "SETTING", "LogFlag", "0"), "1??");
    const std::string cut = platform::ini_read(path, "SETTING", "Long", "");
    // Only validity is checked. Wherever the cut falls, the partial character must not reach the
    // caller as broken bytes.
    EXPECT_TRUE(text::is_valid_utf8(cut)) << cut;
}

// ---------------------------------------------------------------- HTTP

// A loopback HTTP peer run in-process for the length of one test.
template <typename Server>
class Peer {
  public:
    // Forwards constructor arguments, so the same wrapper builds a plain server or a TLS server
    // from certificate and key paths.
    template <typename... Args>
    explicit Peer(Args&&... args) : server_(std::forward<Args>(args)...) {}

    void start() {
        // Binding to any port lets the system pick a free one, and url() later puts that port in
        // addresses.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        // listen_after_bind blocks while serving, so it runs on its own thread. start then polls
        // until the server reports it is running, so no request goes out before the server can
        // accept it.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Peer() {
        // Set before stop so that handlers checking stopping() return early. Without it, stop and
        // join would wait out a slow handler.
        stopping_ = true;
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    Server& server() { return server_; }
    std::string url(const std::string& scheme, const std::string& path) const {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Read on server threads while the destructor writes it, which is why the flag is atomic.
    bool stopping() const { return stopping_; }

  private:
    Server server_;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
};

// A loopback port nobody listens on: bound, never listened on, closed.
int closed_port() {
    // Binding to port 0 makes the kernel choose a port, getsockname reads which one, and closing
    // the socket leaves no listener there. A connect to it is then refused.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

class Http : public ::testing::Test {
  protected:
    void SetUp() override {
        // Routes are registered before start. Each gives one outcome: a UTF-8 body, a 404 with a
        // body, a body labelled gbk, a slow reply, an echo of what arrived, and a redirect to a
        // file address.
        auto& s = peer_.server();
        s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("你好", "text/plain; charset=utf-8");
        });
        s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("nope", "text/plain");
        });
        s.Get("/gbk", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("\xD6\xD0", "text/plain; charset=gbk");
        });
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // At most 200 sleeps of 10 ms, about 2 seconds, ending early once the peer is
            // stopping. The 200 ms timeout test therefore does not hold up teardown.
            for (int i = 0; i < 200 && !peer_.stopping(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            res.set_content("late", "text/plain");
        });
        // Joins method, X-Trace, Content-Type and body with spaces, so one string shows which
        // parts reached the server.
        auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.method + " " + req.get_header_value("X-Trace") + " " +
                                req.get_header_value("Content-Type") + " " + req.body,
                            "text/plain");
        };
        s.Post("/echo", echo);
        s.Put("/echo", echo);
        s.Get("/away", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        peer_.start();
    }

    std::string url(const std::string& path) const { return peer_.url("http", path); }

    // One peer per test. SetUp starts it, and its destructor stops it when the fixture is
    // destroyed.
    Peer<httplib::Server> peer_;
};

TEST_F(Http, GetReturnsBodyStatusAndHeaders) {
    // Designated initializers: fields left out keep the defaults HttpRequest declares.
    const auto r = platform::http_send({.url = url("/hello")});
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "你好");
    EXPECT_TRUE(r.error.empty());
    bool has_type = false;
    // Headers come as name/value pairs. The match here needs the exact spelling Content-Type.
    for (const auto& [name, value] : r.headers) {
        if (name == "Content-Type") has_type = value == "text/plain; charset=utf-8";
    }
    EXPECT_TRUE(has_type);
}

TEST_F(Http, BodyPostsCarryHeadersAndBody) {
    // C++ requires designators in declaration order, here url, then method, then body.
    platform::HttpRequest req{.url = url("/echo"), .method = "POST", .body = R"({"a":1})"};
    req.headers = {{"Content-Type", "application/json"}, {"X-Trace", "t1"}};
    auto r = platform::http_send(req);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, R"(POST t1 application/json {"a":1})");

    req.method = "PUT";
    // 100000 bytes take several reads on the peer, so the echo shows the whole body was sent.
    req.body = std::string(100000, 'x');  // several reads on the peer side
    r = platform::http_send(req);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, "PUT t1 application/json " + req.body);
}

TEST_F(Http, FailuresAreReportedNotThrown) {
    // An error status still fills in status and body, with ok false and error "HTTP <status>".
    auto r = platform::http_send({.url = url("/missing")});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.error, "HTTP 404");
    EXPECT_EQ(r.body, "nope");  // kept: platforms explain their refusals there

    // The client gives up after 200 ms while the handler sleeps about 2 s. Status 0 means no reply
    // arrived.
    r = platform::http_send({.url = url("/slow"), .timeout_ms = 200});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("timed out"), std::string::npos) << r.error;
    // The slow peer got the request: what it did with it is unknown.
    EXPECT_TRUE(r.request_sent);

    // The connection is refused, so nothing was sent. request_sent is false, unlike the timeout
    // above, where the peer may have acted on the request.
    r = platform::http_send({.url = "http://127.0.0.1:" + std::to_string(closed_port()) + "/"});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(r.request_sent);

    // An address that cannot be parsed also yields a message rather than an exception.
    r = platform::http_send({.url = "not a url"});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}

// A dictionary address is spoken to over the web only: another scheme reads
// nothing, and a redirect cannot lead off the web either.
TEST_F(Http, OnlyHttpAndHttpsAreSpoken) {
    // A real file at a known path, so any body that held its text would show that a file address
    // had been read.
    const std::string secret = (std::filesystem::temp_directory_path() /
                                ("http-scheme-" + std::to_string(::getpid()))).string();
    std::ofstream(secret) << "病人名单";
    // The scheme check ignores case, as FILE shows. Every scheme other than http and https gets
    // the same refusal and an empty body.
    for (const std::string& address :
         std::vector<std::string>{"file://" + secret, "FILE://" + secret, "ftp://127.0.0.1/x",
                                  "gopher://127.0.0.1/"}) {
        SCOPED_TRACE(address);
        const auto r = platform::http_send({.url = address});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.body, "");
        EXPECT_NE(r.error.find("only http and https"), std::string::npos) << r.error;
    }
    // /away redirects to a file address. Following it must fail, and the body must not hold that
    // file's contents.
    const auto redirected = platform::http_send({.url = url("/away"), .follow_redirects = true});
    EXPECT_FALSE(redirected.ok);
    EXPECT_EQ(redirected.body.find("root:"), std::string::npos);
    std::filesystem::remove(secret);
    // An address written without a scheme is the web's, as always.
    const std::string bare = url("/hello").substr(std::string("http://").size());
    EXPECT_TRUE(platform::http_send({.url = bare}).ok);
}

TEST_F(Http, IdHTTPGetWantsAUtf8Body) {
    // err starts non-empty, so the check below shows that success clears it.
    std::string err = "left from before";
    EXPECT_EQ(text::IdHTTPGet(url("/hello"), err), "你好");
    EXPECT_EQ(err, "");

    // On failure the result is empty, and err is a fixed Chinese prefix followed by http_send's
    // error text.
    EXPECT_EQ(text::IdHTTPGet(url("/missing"), err), "");
    EXPECT_EQ(err, "连接服务失败!,错误信息:HTTP 404");

    // A reply labelled gbk is refused. Some explanation follows the prefix, but its exact text is
    // not pinned.
    EXPECT_EQ(text::IdHTTPGet(url("/gbk"), err), "");
    EXPECT_TRUE(err.starts_with("连接服务失败!,错误信息:")) << err;
    EXPECT_GT(err.size(), std::string("连接服务失败!,错误信息:").size());
}

TEST(HttpTls, VerifiesTheServerCertificateAndName) {
    // COMMON_TEST_DATA_DIR comes from the build. The same self-signed certificate serves as the
    // server's certificate and, through ca_file, as the trusted authority.
    const std::string cert = std::string(COMMON_TEST_DATA_DIR) + "/loopback_cert.pem";
    const std::string key = std::string(COMMON_TEST_DATA_DIR) + "/loopback_key.pem";
    Peer<httplib::SSLServer> peer(cert.c_str(), key.c_str());
    // is_valid is false when the certificate or key could not be loaded, and the assertion stops
    // the test before start.
    ASSERT_TRUE(peer.server().is_valid());
    peer.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secure", "text/plain");
    });
    peer.start();

    // Trusted through ca_file.
    auto r = platform::http_send({.url = peer.url("https", "/hello"), .ca_file = cert});
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, "secure");

    // A self-signed certificate the system does not trust.
    r = platform::http_send({.url = peer.url("https", "/hello")});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;

    // Trusted, but issued for another name.
    std::string other_name = peer.url("https", "/hello");
    other_name.replace(other_name.find("127.0.0.1"), 9, "localhost");
    r = platform::http_send({.url = other_name, .ca_file = cert});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.error.find("localhost"), std::string::npos) << r.error;
}

// A POST goes on only to its own host: what it carries was meant for the
// host the settings name. A GET may go anywhere on the web's schemes.
TEST(HttpRedirects, AreFollowedOnlyWhereTheRequestMayGo) {
    Peer<httplib::Server> peer;
    // Counts requests that reached /echo, so a refused redirect can be shown to have sent nothing.
    std::atomic<int> echoed{0};
    auto& s = peer.server();
    // Builds a handler that answers with a redirect to target, using status 302 unless another is
    // given.
    auto to = [](std::string target, int status = 302) {
        return [target, status](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(target, status);
        };
    };
    auto echo = [&echoed](const httplib::Request& req, httplib::Response& res) {
        ++echoed;
        res.set_content(req.method + " " + req.body, "text/plain");
    };
    s.Get("/echo", echo);
    s.Post("/echo", echo);
    s.Get("/loop", to("/loop"));
    s.Get("/to-file", to("file:///etc/passwd"));
    peer.start();
    // elsewhere reaches the same server as localhost, so it counts as another host while staying
    // on loopback. The routes using it are added after start because it needs the bound port.
    std::string elsewhere = peer.url("http", "/echo");
    elsewhere.replace(elsewhere.find("127.0.0.1"), 9, "localhost");
    s.Get("/get-away", to(elsewhere));
    s.Post("/post-307", to("/echo", 307));
    s.Post("/post-303", to("/echo", 303));
    s.Post("/post-away", to(elsewhere, 307));

    // Only a POST carries a body, x=1. Redirects are followed unless follow is false.
    auto send = [&](const std::string& method, const std::string& path, bool follow = true) {
        return platform::http_send({.url = peer.url("http", path),
                                    .method = method,
                                    .body = method == "POST" ? "x=1" : "",
                                    .follow_redirects = follow});
    };
    // A GET redirected to another host is followed, and the echo shows a GET with no body arrived
    // there.
    auto r = send("GET", "/get-away");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, "GET ");
    r = send("POST", "/post-307");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.body, "POST x=1");  // same host: the POST is repeated there
    r = send("POST", "/post-303");
    EXPECT_TRUE(r.ok) << r.error;
    // A 303 turns the POST into a bodiless GET at the target.
    EXPECT_EQ(r.body, "GET ");

    echoed = 0;
    // A 307 carrying a body toward another host is refused before anything is sent, so echoed
    // stays 0.
    r = send("POST", "/post-away");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "redirect of a request with a body to another host refused: " + elsewhere);
    EXPECT_EQ(echoed, 0);
    // With following turned off, the 307 comes back as a failure carrying its status.
    r = send("POST", "/post-307", false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "HTTP 307");
    EXPECT_EQ(echoed, 0);

    // /loop redirects to itself, and the client gives up after 10 redirects.
    r = send("GET", "/loop");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "too many redirects (10)");
    r = send("GET", "/to-file");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "redirect to an unsupported address refused: file:///etc/passwd");
}

TEST(HttpReplyLimit, ABodyPastTheLimitIsRefusedWhetherAnnouncedOrNot) {
    Peer<httplib::Server> peer;
    // 5000 bytes. The limits below are one byte short of this and exactly this, showing that a
    // body equal to the limit passes.
    const std::string big(5000, 'b');
    peer.server().Get("/announced", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "text/plain");
    });
    peer.server().Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
        // A chunked reply gives no length up front, so the limit has to be enforced while reading.
        // The body is five writes of 1000 bytes.
        res.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
            for (int i = 0; i < 5; ++i) sink.write(big.data(), 1000);
            sink.done();
            return true;
        });
    });
    peer.start();
    for (const char* path : {"/announced", "/chunked"}) {
        SCOPED_TRACE(path);
        auto r = platform::http_send({.url = peer.url("http", path), .max_body_bytes = 4999});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "reply larger than 4999 bytes");
        // A reply over the limit leaves body empty rather than holding a partial read.
        EXPECT_TRUE(r.body.empty());
        r = platform::http_send({.url = peer.url("http", path), .max_body_bytes = 5000});
        EXPECT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.body, big);
    }
}

TEST(HttpTls, APostIsNotLetDownToHttpAndTheHospitalsAuthoritiesAreASetting) {
    const std::string cert = std::string(COMMON_TEST_DATA_DIR) + "/loopback_cert.pem";
    const std::string key = std::string(COMMON_TEST_DATA_DIR) + "/loopback_key.pem";
    Peer<httplib::SSLServer> peer(cert.c_str(), key.c_str());
    ASSERT_TRUE(peer.server().is_valid());
    // Routes are added after start because the redirect target needs the bound port. That target
    // is the same port under the http scheme, so the scheme alone decides the outcome.
    peer.start();
    const std::string plain = peer.url("http", "/echo");
    peer.server().Post("/down", [&](const httplib::Request&, httplib::Response& res) {
        res.set_redirect(plain, 307);
    });
    peer.server().Post("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("secure", "text/plain");
    });

    ::setenv(platform::kCaFileVariable, cert.c_str(), 1);
    // ca_file_setting returns the variable named by kCaFileVariable, and an empty string once it
    // is unset.
    EXPECT_EQ(platform::ca_file_setting(), cert);
    auto r = platform::http_send({.url = peer.url("https", "/hello"),
                                  .method = "POST",
                                  .body = "x=1",
                                  .ca_file = platform::ca_file_setting()});
    EXPECT_TRUE(r.ok) << r.error;
    r = platform::http_send({.url = peer.url("https", "/down"),
                             .method = "POST",
                             .body = "x=1",
                             .ca_file = platform::ca_file_setting(),
                             .follow_redirects = true});
    EXPECT_FALSE(r.ok);
    // A redirect of a request with a body from https down to http is refused, with the target in
    // the message.
    EXPECT_EQ(r.error, "redirect of a request with a body from https to http refused: " + plain);
    ::unsetenv(platform::kCaFileVariable);
    EXPECT_EQ(platform::ca_file_setting(), "");
}

TEST(Url, EncodesEveryReservedByte) {
    // Letters, digits and ~-_. stay as they are. Space, &, = and / become %XX in upper-case hex,
    // and each of the three UTF-8 bytes of 中 is encoded on its own.
    EXPECT_EQ(platform::url_encode("a b&c=中/~-_."), "a%20b%26c%3D%E4%B8%AD%2F~-_.");
    EXPECT_EQ(platform::url_encode(""), "");
}

// ---------------------------------------------------------------- host address

TEST(HostAddress, IsADottedIpv4AddressOrEmpty) {
    // The address may be empty. When it is not, it must parse as dotted IPv4, and both functions
    // must agree.
    const std::string ip = text::GetHostIP();
    if (!ip.empty()) {
        in_addr parsed{};
        EXPECT_EQ(inet_pton(AF_INET, ip.c_str(), &parsed), 1) << ip;
    }
    EXPECT_EQ(ip, platform::host_ipv4());
}

// ---------------------------------------------------------------- libraries

TEST(Library, LoadsAndResolvesExports) {
    std::string error = "stale";
    // load returns null and fills error on failure. On success it clears error, which is why error
    // starts as "stale".
    auto lib = platform::Library::load("libm.so.6", error);
    ASSERT_NE(lib, nullptr) << error;
    EXPECT_TRUE(error.empty());
    auto* cos_fn = reinterpret_cast<double (*)(double)>(lib->symbol("cos"));
    ASSERT_NE(cos_fn, nullptr);
    // cos(0) is exactly 1.0, so an exact comparison holds.
    EXPECT_EQ(cos_fn(0.0), 1.0);
    EXPECT_EQ(lib->symbol("no_such_export"), nullptr);

    // The error text must include the path that failed to load.
    EXPECT_EQ(platform::Library::load("/nonexistent/libSiInterface.so", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/libSiInterface.so"), std::string::npos) << error;
}

TEST(Library, WindowsNamesMapToSharedObjects) {
    struct Case {
        const char* windows_name;
        const char* expected;
    };
    // A trailing .dll in any case becomes .so, and lib is put before the file name while any
    // folder is kept. Names without .dll pass through unchanged.
    const Case cases[] = {
        {"SiInterface.dll", "libSiInterface.so"},
        {"YHPay.DLL", "libYHPay.so"},
        {"/opt/his/Trans.dll", "/opt/his/libTrans.so"},
        {"libY.so", "libY.so"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::library_file_name(c.windows_name), c.expected) << c.windows_name;
    }
}

}  // namespace
