// An insurance test fixture on a fresh PostgreSQL reference database instead
// of its in-memory SQLite one. A derived SetUp returns at once when the
// server is missing (IsSkipped()).
#pragma once

#include <memory>
#include <string>

#include "pg_server.h"

namespace medtide::testing {

template <class Base>
class OnPostgres : public Base {
  protected:
    void SetUp() override {
        std::string why_not;
        database_ = pg_testing::reference_database(why_not);
        if (!database_) GTEST_SKIP() << why_not;
        Base::SetUp();
        hisdb_close(this->db_);
        this->db_ = pg_testing::open(*database_);
        ASSERT_NE(this->db_, nullptr);
    }
    void TearDown() override {
        if (!database_) return;
        Base::TearDown();
        this->db_ = nullptr;
        database_.reset();
    }

    std::unique_ptr<pg_testing::ScratchDatabase> database_;
};

}  // namespace medtide::testing
