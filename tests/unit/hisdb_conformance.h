// The hisdb conformance suite: what every backend does the same way, run
// once per backend. A backend under test makes a fresh database for each
// test and says how its database words what the suite checks (the spelling
// of unquoted names, the texts of its errors, how a sequence comes to be).
//
// The suite's tests are in hisdb_conformance_test.cpp and query_test.cpp;
// each test program instantiates them for its backend.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "hisdb.h"

namespace hisdb_conformance {

// One database made for one test; dropped when destroyed.
class Database {
public:
    virtual ~Database() = default;
    // What hisdb_open takes to connect to it (any number of times).
    virtual std::string uri() const = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    // As hisdb_backend() reports it.
    virtual std::string name() const = 0;
    // A fresh, empty database in which the host's Oracle-style helpers
    // (nvl, decode, dual) exist; null with the reason when none can be made
    // (the test is then skipped).
    virtual std::unique_ptr<Database> create(std::string& why_not) = 0;
    // The name the database reports for an unquoted name written so.
    virtual std::string reported(std::string_view unquoted) const = 0;
    // Makes a sequence known to the database before its first use.
    virtual void create_sequence(hisdb* db, const std::string& name) const = 0;
    // Parts of the database's error texts.
    virtual std::string missing_table_error(const std::string& table) const = 0;
    virtual std::string duplicate_key_error() const = 0;
};

using BackendPtr = std::shared_ptr<Backend>;

// Every row of a statement as texts; an error fails the test.
using Rows = std::vector<std::vector<std::string>>;
Rows rows(hisdb* db, const char* sql);
// The first value of the first row ("<no row>" when none).
std::string scalar(hisdb* db, const char* sql);
// ASCII letters folded, as names compare.
std::string lower(std::string_view s);

// A fixture with a fresh database of the backend and one connection to it.
class Conformance : public ::testing::TestWithParam<BackendPtr> {
protected:
    void SetUp() override;
    void TearDown() override;

    const Backend& backend() const { return *GetParam(); }
    std::string uri() const { return database_->uri(); }
    // Another connection to the same database, closed with the fixture.
    hisdb* open_again();
    void exec(const char* sql);

    hisdb* db_ = nullptr;

private:
    std::unique_ptr<Database> database_;
    std::vector<hisdb*> others_;
};

// Test names carry the backend's name, and so does the parameter's print.
std::string backend_name(const ::testing::TestParamInfo<BackendPtr>& info);
void PrintTo(const BackendPtr& backend, std::ostream* os);

}  // namespace hisdb_conformance

// The two halves of the suite: the C API, and the query components over it
// (with a small payment-log table made for each test).
class HisdbConformance : public hisdb_conformance::Conformance {};
class QueryConformance : public hisdb_conformance::Conformance {
protected:
    void SetUp() override;
};

// Instantiates the whole suite for one backend.
#define HISDB_CONFORMANCE_SUITE(prefix, backend)                                   \
    INSTANTIATE_TEST_SUITE_P(prefix, HisdbConformance, ::testing::Values(backend), \
                             ::hisdb_conformance::backend_name);                   \
    INSTANTIATE_TEST_SUITE_P(prefix, QueryConformance, ::testing::Values(backend), \
                             ::hisdb_conformance::backend_name)
