// The exchange folder on another machine's share, against a real Samba
// server on loopback (scripts/smb-server.sh start sets PAXTIDE_SMB_*): the
// share's files through libsmbclient, the login and what is never kept of
// it, the flow's connection, and the same exchanges as on a local folder.
// Without a server every test reports itself skipped.
#include <gmock/gmock.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "file_exchange_fixture.h"
#include "medtide/adapters/file_exchange/reply_checks.h"
#include "medtide/forms/ybjk_splash_form.h"
#include "platform/smb_share.h"

namespace medtide::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::UnorderedElementsAre;

// Runs the share tests against a Samba server on loopback, whose server, port, share, user and
// password SambaServer reads from the PAXTIDE_SMB_* environment variables. ShareDay's SetUp skips
// a test when any variable is unset or empty, or when a probe login to the machine fails.
// Otherwise it gives the test a sub-folder of its own, created through front_end_store, a
// connection kept apart from the flow's. Tests then drive ShareConnection and FileStore directly,
// or write Login.ini through cdrg_settings and open the flow's connection with Connect_ShareDir
// inside a ShareDirScope. TearDown drops the flow's connection before the base fixture's teardown.
struct SambaServer {
    std::string server, port, share, user, password;

    // Fills the fields in the listed order and stops at the first variable that is unset or empty,
    // naming it in why. For example, with only PAXTIDE_SMB_SERVER set, why names PAXTIDE_SMB_PORT
    // and nothing is returned.
    static std::optional<SambaServer> from_environment(std::string& why) {
        SambaServer s;
        for (auto [name, field] :
             {std::pair{"PAXTIDE_SMB_SERVER", &s.server}, std::pair{"PAXTIDE_SMB_PORT", &s.port},
              std::pair{"PAXTIDE_SMB_SHARE", &s.share}, std::pair{"PAXTIDE_SMB_USER", &s.user},
              std::pair{"PAXTIDE_SMB_PASSWORD", &s.password}}) {
            const char* value = std::getenv(name);
            if (value == nullptr || *value == '\0') {
                why = std::string(name) + " is not set (scripts/smb-server.sh start sets it)";
                return std::nullopt;
            }
            *field = value;
        }
        return s;
    }
    // "\\server:port" and "\\server:port\share\folder", as Login.ini holds them.
    std::string machine() const { return "\\\\" + server + ":" + port; }
    // An empty sub names the share itself. For example, server srv, port 445, share ex and sub t1
    // give \\srv:445\ex\t1, and an empty sub gives \\srv:445\ex.
    std::string folder(const std::string& sub) const {
        return machine() + "\\" + share + (sub.empty() ? "" : "\\" + sub);
    }
    // The parse result is dereferenced without a check, so folder() must always yield a string
    // that parse_share_location accepts.
    platform::ShareLocation location(const std::string& sub) const {
        return *platform::parse_share_location(folder(sub));
    }
};

// A folder of its own on the share for each test.
std::string fresh_folder_name() {
    // The process id keeps names apart between processes using the same share, and the counter
    // keeps them apart within one process. For example, process 4321's third call gives t4321-3.
    static std::atomic<int> counter{0};
    return "t" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

class ShareDay : public FileExchangeDay {
  protected:
    void SetUp() override {
        FileExchangeDay::SetUp();
        std::string why;
        const auto found = SambaServer::from_environment(why);
        if (!found) GTEST_SKIP() << "no Samba server: " << why;
        smb_ = *found;
        // The probe logs in to the machine only, not to a folder, so a running server and a valid
        // login are all a test needs to go on.
        platform::ShareConnection probe(smb_.location(""), {smb_.user, smb_.password});
        if (!probe.connect_machine()) {
            GTEST_SKIP() << "no Samba server answers at " << smb_.machine() << ": "
                         << probe.last_error();
        }
        // The sub-folder is made before the test body through a connection of its own, and ASSERT
        // ends the test if the share refuses it.
        sub_ = fresh_folder_name();
        ASSERT_TRUE(front_end_store()->make_folder());
    }

    // The share folder as the front end's machine sees it: a connection of
    // its own.
    std::unique_ptr<platform::FileStore> front_end_store() {
        // Each call opens a new connection, so what a test reads here does not depend on the
        // flow's connection being open.
        return platform::open_share_folder(smb_.location(sub_), {smb_.user, smb_.password});
    }

    // Writes Login.ini with CRLF line ends. DIR and CDRG_ServiceDir point at the test's share
    // folder and CDRG_HisDir at a local folder. Reading it back is what makes the flow, including
    // Connect_ShareDir, log in with the given password.
    void cdrg_settings(const std::string& password) {
        login_ini("[YBJK]\r\nDIR=" + smb_.folder(sub_) + "\r\n[CDRG_Upload]\r\nCDRG_HisDir=" +
                  (host_.path() / "cdrg").string() + "\r\nCDRG_ServiceIP=" + smb_.machine() +
                  "\r\nCDRG_ServiceDir=" + smb_.folder(sub_) + "\r\nCDRG_ServiceUserName=" +
                  smb_.user + "\r\nCDRG_ServicePassWord=" + password + "\r\n");
        file_exchange::read_login_ini();
    }

    // Every line the library wrote under the host folder: logs and archive
    // copies (Login.ini is the hospital's own).
    std::string everything_written() {
        std::string all;
        // Reads every regular file under the host folder except Login.ini, converting each from
        // GBK. Tests use this to check what was archived and that the share password never appears
        // in it.
        for (const auto& e : fs::recursive_directory_iterator(host_.path())) {
            if (e.is_regular_file() && e.path().filename() != "Login.ini") {
                all += text::gbk_to_utf8(read_file(e.path())) + "\n";
            }
        }
        return all;
    }

    void TearDown() override {
        // Drops the flow's connection here, so a test that fails while connected leaves no open
        // login for the next test.
        file_exchange::Disconnect_ShareDir();
        FileExchangeDay::TearDown();
    }

    SambaServer smb_;
    std::string sub_;
};

// On an empty folder, reading a missing file gives nothing and removing it still succeeds. After
// that come GBK-encoded non-ASCII names, a 102400-byte body whose stat size must match, and
// appends that join ("ab" + "cd" gives "abcd").
TEST_F(ShareDay, TheSharesFilesAreReadWrittenListedAndRemoved) {
    auto folder = front_end_store();
    EXPECT_EQ(folder->location(), smb_.folder(sub_));
    EXPECT_FALSE(folder->read("reply.txt"));
    EXPECT_TRUE(folder->remove("reply.txt"));  // nothing to remove is no failure

    const std::string big(100 * 1024, 'x');
    folder->write("请求.txt", text::utf8_to_gbk("王芳\r\n"));
    folder->write("big.bin", big);
    folder->append("part.txt", "ab");
    folder->append("part.txt", "cd");
    EXPECT_EQ(folder->read("请求.txt"), text::utf8_to_gbk("王芳\r\n"));
    EXPECT_EQ(folder->read("big.bin"), big);
    EXPECT_EQ(folder->read("part.txt"), "abcd");
    EXPECT_EQ(folder->stat("big.bin")->size, big.size());

    // A rename replaces what it lands on, as the front ends' renames do.
    folder->write("reply.txt", "old");
    // part.txt lands on the existing reply.txt, and the read shows the old content "old" is gone.
    folder->rename("part.txt", "reply.txt");
    EXPECT_EQ(folder->read("reply.txt"), "abcd");

    std::vector<std::string> names;
    for (const platform::FileEntry& e : folder->list()) names.push_back(e.name);
    // part.txt no longer appears in the list after the rename; only the three remaining names do.
    EXPECT_THAT(names, UnorderedElementsAre("请求.txt", "big.bin", "reply.txt"));

    EXPECT_TRUE(folder->remove("reply.txt"));
    EXPECT_FALSE(folder->stat("reply.txt"));
    // A write that climbs out of the folder throws. A read with a backslash climb returns nothing
    // and does not throw.
    EXPECT_THROW(folder->write("../escape.txt", "x"), platform::FileStoreError);
    EXPECT_FALSE(folder->read("..\\big.bin"));
}

// A wrong password fails both the machine and the folder login, and its error text must not
// contain the password. An empty login is refused too.
TEST_F(ShareDay, AWrongOrMissingLoginIsRefusedAndAClosedConnectionReachesNothing) {
    platform::ShareConnection wrong(smb_.location(""), {smb_.user, "not-the-password"});
    EXPECT_FALSE(wrong.connect_machine());
    EXPECT_FALSE(wrong.connect_folder(smb_.location(sub_)));
    EXPECT_THAT(wrong.last_error(), Not(HasSubstr("not-the-password")));
    // No quiet fall-back to a guest: the share admits its user only.
    platform::ShareConnection anonymous(smb_.location(""), {});
    EXPECT_FALSE(anonymous.connect_folder(smb_.location(sub_)));

    platform::ShareConnection right(smb_.location(""), {smb_.user, smb_.password});
    ASSERT_TRUE(right.connect_folder(smb_.location(sub_)));
    auto folder = right.folder(smb_.location(sub_));
    folder->write("a.txt", "1");
    // After close, the FileStore taken from this connection reads nothing and throws on write. A
    // fresh connection still finds the file written before close.
    right.close();
    EXPECT_FALSE(right.is_open());
    EXPECT_FALSE(folder->read("a.txt"));
    EXPECT_THROW(folder->write("b.txt", "2"), platform::FileStoreError);
    EXPECT_EQ(front_end_store()->read("a.txt"), "1");
}

TEST_F(ShareDay, TheFlowsConnectionStandsUntilItIsDropped) {
    cdrg_settings(smb_.password);
    {
        // The scope's end drops the flow's connection, so share_connected is false after the
        // closing brace.
        file_exchange::ShareDirScope scope;
        ASSERT_TRUE(file_exchange::Connect_ShareDir()) << file_exchange::share_error();
        EXPECT_TRUE(file_exchange::share_connected());
        file_exchange::exchange_folder(TYbjk.CDRG_ServiceDir)->write("request.txt", "[zycdrg]\r\n");
    }
    EXPECT_FALSE(file_exchange::share_connected());
    EXPECT_EQ(front_end_store()->read("request.txt"), "[zycdrg]\r\n");
    // Without the flow's login the folder cannot be reached.
    EXPECT_FALSE(file_exchange::exchange_folder(TYbjk.CDRG_ServiceDir)->read("request.txt"));

    // With a wrong password in Login.ini, Connect_ShareDir fails. share_error names the machine
    // but must never contain the password.
    cdrg_settings("wrong-pass-123");
    EXPECT_FALSE(file_exchange::Connect_ShareDir());
    EXPECT_FALSE(file_exchange::share_connected());
    EXPECT_THAT(file_exchange::share_error(), HasSubstr(smb_.machine()));
    EXPECT_THAT(file_exchange::share_error(), Not(HasSubstr("wrong-pass-123")));
}

TEST_F(ShareDay, TheMaternityExchangeWorksTheSameOnTheShare) {
    cdrg_settings(smb_.password);
    file_exchange::ShareDirScope scope;
    ASSERT_TRUE(file_exchange::Connect_ShareDir()) << file_exchange::share_error();
    // Item kind "1" is sent (zyh000=Z001 appears in the request), while the kind "2" items jsid00
    // and reply are filled from the front end's answer.
    item("ZY0001", "zysyjs", "1", 1, "zyh000", "住院号", "Z001");
    item("ZY0001", "zysyjs", "2", 2, "jsid00", "结算单号");
    item("ZY0001", "zysyjs", "2", 3, "reply", "交易标志");

    // The fake front end works through a connection separate from the flow's and answers once the
    // splash form is shown.
    FakeFrontEnd remote(front_end_store());
    auto& waiting = scenario_.op().when_shown("TfrmYBJK_Splash");
    remote.answer_in_two_parts(waiting, 250, 320,
                               FakeFrontEnd::new_style("zysyjs", "TRUE", {{"jsid00", "J0001"}}), 2);
    ASSERT_EQ(exchange(), 1) << result_.text();
    EXPECT_THAT(remote.requests().at(0), ElementsAre("zysyjs", "request=true", "zyh000=Z001"));
    EXPECT_EQ(returned("jsid00"), "J0001");
    EXPECT_EQ(returned("reply"), "TRUE");
    // Archived beside the host program, copied from the share.
    EXPECT_THAT(everything_written(), HasSubstr("jsid00=J0001"));
    // The archive copy is checked for the reply's content and for the absence of the share
    // password.
    EXPECT_THAT(everything_written(), Not(HasSubstr(smb_.password)));
}

TEST_F(ShareDay, TheReviewUploadWaitsOnTheRemoteFolder) {
    cdrg_settings(smb_.password);
    file_exchange::ShareDirScope scope;
    ASSERT_TRUE(file_exchange::Connect_ShareDir()) << file_exchange::share_error();
    TYbjk.interface_code = "zycdrg";
    FakeFrontEnd remote(front_end_store());
    // The request file is already on the share before the form opens. The scenario takes it and
    // writes a legacy-style reply 500 ms after the splash form shows.
    remote.folder().write("request.txt", FakeFrontEnd::bytes_of({"[zycdrg]", "zyid00=6001"}));
    scenario_.op()
        .when_shown("TfrmYBJK_Splash")
        .after(500)
        .run("the review answers", [&](ui::Form&) {
            EXPECT_THAT(*remote.take_request(), ElementsAre("[zycdrg]", "zyid00=6001"));
            remote.reply(FakeFrontEnd::legacy("zycdrg", "TRUE", "TRUE", "", {{"cardno", "C0001"}}));
        });
    // The form is built with the reply checks, and its upload timer, enabled by hand, must end the
    // dialog with mrOk once the reply's cardno reaches TYbjk.legacy.
    forms::TfrmYBJK_Splash form(file_exchange::reply_checks());
    form.Timer_zycdrg_Upload.set_enabled(true);
    EXPECT_EQ(form.ShowModal(), ui::mrOk);
    EXPECT_EQ(TYbjk.legacy.cardno, "C0001");
}

}  // namespace
}  // namespace medtide::testing
