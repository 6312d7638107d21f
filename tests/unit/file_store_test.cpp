// Exchange folders of the platform port: a local folder's files, and the
// share locations a hospital's settings name (the share itself is tested
// against a Samba server in tests/medtide/share_exchange_test.cpp).
#include "platform/file_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/share_location.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder under the system temp directory, named by process id so concurrent
// test processes do not share it. TearDown deletes it with everything inside.
class LocalFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("file_store_test_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(LocalFolder, FilesAreReplacedWholeAppendedRenamedAndRemoved) {
    // The hosts write their folders with backslashes.
    std::string hosts_form = dir_.string();
    // Every forward slash becomes a backslash, the way the hosts write their folders. location()
    // must give that text back unchanged.
    for (char& c : hosts_form) c = c == '/' ? '\\' : c;
    auto folder = platform::local_folder(hosts_form);
    EXPECT_EQ(folder->location(), hosts_form);
    // An absent file reads and stats as empty, while removing it still reports success.
    EXPECT_FALSE(folder->read("reply.txt"));
    EXPECT_FALSE(folder->stat("reply.txt"));
    EXPECT_TRUE(folder->remove("reply.txt"));

    // write replaces the whole content, so "first" then "second" leaves 6 bytes, not 11.
    folder->write("request.txt", "first");
    folder->write("request.txt", "second");
    EXPECT_EQ(folder->read("request.txt"), "second");
    EXPECT_EQ(folder->stat("request.txt")->size, 6u);
    // append adds to the end: "ab" then "cd" give "abcd". rename then replaces the existing
    // request.txt with it.
    folder->append("reply.txt", "ab");
    folder->append("reply.txt", "cd");
    folder->rename("reply.txt", "request.txt");
    EXPECT_EQ(folder->read("request.txt"), "abcd");
    // No temporary file is left behind.
    ASSERT_EQ(folder->list().size(), 1u);
    EXPECT_EQ(folder->list()[0].name, "request.txt");
    EXPECT_TRUE(folder->remove("request.txt"));
    EXPECT_TRUE(folder->list().empty());

    // A name with a separator, a dot name, an empty name or a control character is refused: write
    // throws and read returns nothing. The last check shows "../x.txt" wrote nothing into the
    // parent folder.
    for (const char* bad : {"../x.txt", "a/b", "..", ".", "", "a\\b", "a\nb"}) {
        EXPECT_THROW(folder->write(bad, "x"), platform::FileStoreError) << bad;
        EXPECT_FALSE(folder->read(bad)) << bad;
    }
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "x.txt"));
}

// A folder two levels below a missing one is not created by write or list; both throw. make_folder
// creates the whole path, including the intermediate "a".
TEST_F(LocalFolder, AMissingFolderIsReportedAndCanBeMade) {
    auto folder = platform::local_folder((dir_ / "a" / "b").string());
    EXPECT_THROW(folder->write("request.txt", "x"), platform::FileStoreError);
    EXPECT_THROW(folder->list(), platform::FileStoreError);
    EXPECT_TRUE(folder->make_folder());
    folder->write("request.txt", "x");
    EXPECT_EQ(folder->read("request.txt"), "x");
}

// Backslash and forward-slash forms and a case-insensitive smb scheme are all accepted; port 0
// stands for none given. Folder segments are joined with '/', and doubled or trailing separators
// are dropped. For example, "\\srv\\\\share\\\\a\\/b" gives share "share" and folder "a/b".
TEST(ShareLocation, SettingsNameAServerAShareAndAFolder) {
    const struct {
        const char* text;
        const char* server;
        int port;
        const char* share;
        const char* folder;
    } good[] = {
        {"\\\\10.0.0.5\\cdrg\\exchange\\in", "10.0.0.5", 0, "cdrg", "exchange/in"},
        {"//his-srv/ybjk/", "his-srv", 0, "ybjk", ""},
        {"SMB://Front_End:4450/交换/目录", "Front_End", 4450, "交换", "目录"},
        {"\\\\10.0.0.5", "10.0.0.5", 0, "", ""},
        {"\\\\srv\\\\share\\\\a\\/b", "srv", 0, "share", "a/b"},
    };
    for (const auto& g : good) {
        SCOPED_TRACE(g.text);
        const auto l = platform::parse_share_location(g.text);
        ASSERT_TRUE(l);
        EXPECT_EQ(l->server, g.server);
        EXPECT_EQ(l->port, g.port);
        EXPECT_EQ(l->share, g.share);
        EXPECT_EQ(l->folder, g.folder);
    }
    // Not a share, or one that could smuggle a login, options or a path.
    for (const char* bad :
         {"D:\\ybjk", "/srv/ybjk", "\\\\", "\\\\user:pw@srv\\s", "\\\\srv:0\\s", "\\\\srv:65536\\s",
          "\\\\srv:44a\\s", "\\\\s?rv\\s", "\\\\srv\\s\\..\\x", "\\\\srv\\s\\a\nb"}) {
        EXPECT_FALSE(platform::parse_share_location(bad)) << bad;
    }
    EXPECT_TRUE(platform::is_share_location("smb://x"));
    EXPECT_FALSE(platform::is_share_location("C:\\ybjk"));
}

// smb_url percent-encodes space, %, ? and # in the share and folder, so "s 1" becomes "s%201". The
// port 4450 does not appear in the URL, while share_display keeps the text as given, port
// included. listed_file_name passes non-ASCII names and rejects dot names, empty names, separators
// and control characters.
TEST(ShareLocation, AddressesKeepNamesFromBecomingOptions) {
    const auto l = *platform::parse_share_location("\\\\srv:4450\\s 1\\a%b?c#d");
    EXPECT_EQ(platform::smb_url(l), "smb://srv/s%201/a%25b%3Fc%23d");
    EXPECT_EQ(platform::smb_url(l, "reply.txt"), "smb://srv/s%201/a%25b%3Fc%23d/reply.txt");
    EXPECT_EQ(platform::share_display(l), "\\\\srv:4450\\s 1\\a%b?c#d");
    EXPECT_EQ(platform::listed_file_name("请求.txt"), "请求.txt");
    for (const char* bad : {".", "..", "", "a/b", "a\\b", "a\x01"}) {
        EXPECT_FALSE(platform::listed_file_name(bad)) << bad;
    }
}

}  // namespace
