// What the statement downloads of both prepaid platforms share: the
// statement folder beside the host program, the outside client library
// loaded for one call, the statement file written and read back, and the
// statement stored under a new reconciliation serial.
#pragma once

#include <cstddef>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "common/bounded_text.h"
#include "db/query.h"
#include "paxtide/hospital/statement_store.h"
#include "platform/library.h"

namespace paxtide {

// A client's output area, zero-filled (what the client does not write costs
// no memory), released with the call; empty when it cannot be had.
struct FreeClientArea {
    void operator()(char* area) const;
};
using ClientArea = std::unique_ptr<char, FreeClientArea>;
ClientArea client_area(std::size_t bytes);

// The folder the statement files of a log title are kept in: the host
// program's folder, the title and '/'; made when missing.
std::string statement_folder(std::string_view title);

// A date (or anything the host passes for one) that can stand in a file
// name: no folder separators.
bool usable_in_file_name(std::string_view text);

// A file name the platform gives for a file of the statement folder: a plain
// name, nothing that leads out of the folder.
bool plain_file_name(std::string_view name);

// The reconciliation serial of a new run: the next value of the sequence
// SF_SSTDZ0_DZLSH0. Throws db::Error.
std::string next_reconciliation_serial(db::Query& AQuery);

// The statement client `windows_name` (e.g. "MstClient.dll") from the host
// program's folder, loaded for this call. When it is missing or cannot be
// loaded: nullptr, the message in FERRMSG, also shown to the operator under
// `caption`.
std::unique_ptr<platform::Library> load_statement_client(std::string_view windows_name,
                                                         std::string_view caption,
                                                         text::Counted& FERRMSG);

// The client's file name as this platform names it.
std::string statement_client_file(std::string_view windows_name);

// An entry point of the client. A missing one raises, as the operating
// system reports a procedure a library does not have.
void* statement_entry(const platform::Library& library, const char* name);

// A statement file written in pieces (GBK, as the platform sends it),
// replacing an earlier file of the same name: the statement of a day and
// kind downloaded again is the platform's latest.
class StatementFileWriter {
  public:
    explicit StatementFileWriter(const std::string& path);
    void write(std::string_view gbk);
    // Closes the file; false with the reason when it could not be written.
    bool finish(std::string& error);

  private:
    std::string path_;
    std::ofstream out_;
};

// Copies a file the platform names into a statement file; false with the
// reason when the source is missing or the copy fails.
bool copy_statement_file(const std::string& from, const std::string& to, std::string& error);

struct StoredStatement {
    // Empty when every line is stored; otherwise the reason, with the line
    // number where one line is at fault.
    std::string error;
    std::size_t lines = 0;
};

// Stores every line of the statement file `path` for the run in SF_SSTMX0.
// reported_lines is the number of lines the platform says the statement
// has (-1 when it says nothing): a file with fewer lines was cut short, one
// with more is not the statement reported, and both fail.
StoredStatement store_statement_file(hisdb* db, const std::string& path, const StatementRun& run,
                                     long long reported_lines);

}  // namespace paxtide
