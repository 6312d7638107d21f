// The flows' view of the host database: a query and a stored-procedure
// component over the hisdb C API, shaped like the components the business code
// was written for (set the SQL text, set parameters by name, open or execute,
// read fields by name).
//
// Every failure of the database reaches the caller as db::Error carrying the
// database's own text; nothing here crashes on a bad handle.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hisdb.h"

namespace db {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One column value of a buffered row, or one procedure parameter value.
class Field {
public:
    Field() = default;
    Field(int type, std::string text, double number)
        : type_(type), text_(std::move(text)), number_(number), number_known_(true) {}
    // A text value whose number is worked out from the text when first asked
    // for: most text columns are never read as numbers.
    Field(int type, std::string text) : type_(type), text_(std::move(text)) {}

    bool is_null() const { return type_ == HISDB_NULL; }
    int type() const { return type_; }
    // Text form; numbers are written in the shortest general form (100, 12.5).
    const std::string& as_string() const { return text_; }
    // Numeric form; text converts tolerantly, blank or non-numeric gives 0.
    double as_float() const;
    int64_t as_integer() const { return static_cast<int64_t>(as_float()); }

private:
    int type_ = HISDB_NULL;
    std::string text_;
    mutable double number_ = 0;
    mutable bool number_known_ = true;
};

// A statement with named parameters. open() runs it and buffers every row, so
// several queries can be in use on one connection and a COMMIT in between does
// not invalidate what was read.
class Query {
public:
    explicit Query(hisdb* db = nullptr) : db_(db) {}

    void set_database(hisdb* db) { db_ = db; }
    hisdb* database() const { return db_; }

    // Replaces the SQL text and forgets parameters and rows.
    void set_sql(std::string text);
    const std::string& sql() const { return sql_; }

    // Parameter values by name (without the colon), case-insensitive.
    void param(std::string_view name, std::string_view text);
    void param(std::string_view name, const char* text) { param(name, std::string_view(text)); }
    void param(std::string_view name, double value);
    void param_null(std::string_view name);

    void open();  // runs a select; throws db::Error
    void exec();  // runs any other statement; throws db::Error
    void close();

    bool active() const { return active_; }
    bool eof() const { return !active_ || row_ >= rows_.size(); }
    bool empty() const { return rows_.empty(); }
    void next() { ++row_; }
    void first() { row_ = 0; }
    std::size_t record_count() const { return rows_.size(); }
    int64_t rows_affected() const { return rows_affected_; }

    bool has_field(std::string_view name) const;
    // Field of the current row; throws db::Error when the column is absent or
    // there is no current row.
    const Field& field(std::string_view name) const;
    const std::vector<std::string>& column_names() const { return columns_; }

private:
    struct Param {
        std::string name;
        int type;
        std::string text;
        double number;
    };
    hisdb_stmt* prepare_and_bind();
    int column_index(std::string_view name) const;

    hisdb* db_;
    std::string sql_;
    std::vector<Param> params_;
    std::vector<std::string> columns_;
    std::vector<std::vector<Field>> rows_;
    std::size_t row_ = 0;
    bool active_ = false;
    int64_t rows_affected_ = 0;
};

// A stored procedure called by name with named, typed parameters.
class StoredProc {
public:
    StoredProc(hisdb* db = nullptr, std::string name = {}) : db_(db), name_(std::move(name)) {}
    ~StoredProc();
    StoredProc(const StoredProc&) = delete;
    StoredProc& operator=(const StoredProc&) = delete;

    void set_database(hisdb* db) { db_ = db; }
    void set_proc_name(std::string name) { name_ = std::move(name); }
    const std::string& proc_name() const { return name_; }

    // Forgets every parameter.
    void clear();
    void in(std::string_view name, std::string_view text);
    void in(std::string_view name, const char* text) { in(name, std::string_view(text)); }
    void in(std::string_view name, double value);
    // An output of the given type (HISDB_TEXT, HISDB_FLOAT, HISDB_INTEGER).
    void out(std::string_view name, int type);

    void exec();  // throws db::Error with the procedure's or database's text

    // Output (or input) values after exec; "" / 0 when absent or NULL.
    std::string text(std::string_view name) const;
    double number(std::string_view name) const;
    bool is_null(std::string_view name) const;

private:
    hisdb_params* params();

    hisdb* db_;
    std::string name_;
    hisdb_params* params_ = nullptr;
};

// Runs one statement without parameters (COMMIT, Rollback, DDL).
void exec(hisdb* db, std::string_view sql);

}  // namespace db
