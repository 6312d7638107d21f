// An in-memory reference HIS with the payment dictionary emptied, so each
// test states exactly the settings it needs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/gbk.h"
#include "db/query.h"
#include "paxtide/context/transaction_context.h"
#include "reference_his.h"

namespace paxtide::testing {

class ReferenceHis : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(hisdb_open("sqlite::memory:", &db_), HISDB_OK);
        refhis::install(db_);
        db::exec(db_, "delete from BM_TYZD00");
        db::exec(db_, "COMMIT");
        TJyxx = PJYXX00{};
        TBrxx = PBRXX00{};
        TYgxx = PCZYXX0{};
    }
    void TearDown() override { hisdb_close(db_); }

    void setting(const std::string& dictionary, const std::string& key, const std::string& value,
                 int order = 0) {
        db::Query q(db_);
        q.set_sql(
            "insert into BM_TYZD00 (ZDMC00, BH0000, MC0000, XSXH00) values (:d, :k, :v, :o)");
        q.param("d", dictionary);
        q.param("k", key);
        q.param("v", value);
        q.param("o", static_cast<double>(order));
        q.exec();
    }

    // The first column of the first row as text; empty without a row.
    std::string scalar(const std::string& sql) {
        db::Query q(db_);
        q.set_sql(sql);
        q.open();
        return q.eof() ? std::string() : q.field(q.column_names().front()).as_string();
    }

    hisdb* db_ = nullptr;
};

// A counted GBK text built from UTF-8, as the host passes it.
struct Counted {
    explicit Counted(std::string_view utf8) {
        const std::string gbk = text::utf8_to_gbk(utf8);
        bytes.push_back(static_cast<unsigned char>(gbk.size()));
        bytes.insert(bytes.end(), gbk.begin(), gbk.end());
    }
    const unsigned char* get() const { return bytes.data(); }
    std::vector<unsigned char> bytes;
};

// A counted output buffer, read back as UTF-8 or as the bytes written.
struct Out {
    unsigned char buffer[256] = {};
    std::string utf8() const {
        return text::gbk_to_utf8(std::string_view(reinterpret_cast<const char*>(buffer + 1), buffer[0]));
    }
    std::string raw() const { return std::string(reinterpret_cast<const char*>(buffer + 1), buffer[0]); }
};

}  // namespace paxtide::testing
