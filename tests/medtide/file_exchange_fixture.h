// A ward's day with the insurance front end: the reference HIS, the exchange
// folders of Login.ini (YBJK and NHJK, each a folder of its own under the
// host folder), the fake front end watching the YBJK folder, and a
// maternity settlement whose items wait in the message store.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/boundary_text.h"
#include "fake_front_end.h"
#include "insurance_fixture.h"
#include "medtide/adapters/file_exchange/exchange_folders.h"
#include "medtide/adapters/file_exchange/file_trans.h"

namespace medtide::testing {

namespace fs = std::filesystem;
using peers::FakeFrontEnd;

// Reads the counted text the library wrote into a caller's buffer.
class OutputBuffer {
  public:
    OutputBuffer() = default;
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;
    const text::TextOut& out() const { return out_; }
    void clear() { buffer_[0] = 0; }
    std::string text() const { return text::counted_in(buffer_); }

  private:
    unsigned char buffer_[256] = {};
    text::TextOut out_{buffer_, 255};
};

class FileExchangeDay : public InsuranceHis {
  protected:
    void SetUp() override {
        InsuranceHis::SetUp();
        fs::create_directories(ybjk_);
        fs::create_directories(nhjk_);
        login_ini("[YBJK]\r\nDIR=" + ybjk_.string() + "\r\n[NHJK]\r\nDIR=" + nhjk_.string() +
                  "\r\n");
        q1_.set_database(db_);
        q2_.set_database(db_);

        TYbjk.interface_code = "zysyjs";
        TYbjk.display_name = "生育结算";
        TYbjk.ZYH000 = "Z001";
        TYbjk.CZYXM0 = "李护士";
        TYbjk.log_title = "医保生育(新)接口日志";
        TBrxx.BRXM00 = "王芳";
        TXtcs.Log_Open = "Y";
    }

    // Login.ini beside the host program, in GBK as the hosts write it.
    void login_ini(const std::string& utf8) {
        std::ofstream(host_.path() / "Login.ini", std::ios::binary) << text::utf8_to_gbk(utf8);
    }

    // One item of an order in the message store.
    void item(const std::string& order, const std::string& node, const std::string& kind, int mxid,
              const std::string& code, const std::string& name, const std::string& sent = "") {
        db::Query q(db_);
        q.set_sql(
            "insert into ZY_YBFSZX (DDLSH0, JDBM00, FSLX00, MXID00, JKFSBM, JKFSMC, JKFSZ0) "
            "values (:o, :n, :k, :m, :c, :na, :s)");
        q.param("o", order);
        q.param("n", node);
        q.param("k", kind);
        q.param("m", static_cast<double>(mxid));
        q.param("c", code);
        q.param("na", name);
        q.param("s", sent);
        q.exec();
    }

    // The value the store holds as returned for an item of the order.
    std::string returned(const std::string& code, const std::string& order = "ZY0001") {
        return value_of("select JKFHZ0 from ZY_YBFSZX where DDLSH0='" + order + "' and JKFSBM='" +
                        code + "'");
    }

    // The exchange of the maternity settlement, as its flow runs it; the
    // milliseconds the wait took.
    int exchange(std::int64_t* waited = nullptr) {
        Get_YBJK_Dir();
        const std::int64_t start = scenario_.clock().now_ms();
        const int result = file_exchange::Exe_YBJK_FileTrans(q1_, q2_, "ZY0001", result_.out());
        if (waited != nullptr) *waited = scenario_.clock().now_ms() - start;
        return result;
    }

    std::string Get_YBJK_Dir() { return file_exchange::Get_YBJK_Dir(); }

    static std::string read_file(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path ybjk_ = host_.path() / "ybjk";
    fs::path nhjk_ = host_.path() / "nhjk";
    db::Query q1_{nullptr};
    db::Query q2_{nullptr};
    OutputBuffer result_;
    FakeFrontEnd front_{platform::local_folder(ybjk_.string())};
};

}  // namespace medtide::testing
