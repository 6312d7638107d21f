// hisdesk: a sample host. Opens a HIS database, loads the payment or the
// insurance library (whichever has the export asked for) by file name at run
// time the way a hospital system does, and calls any export with named
// arguments, printing the result and the outputs.
//
//   hisdesk [--db URI] [--lib DIR] [--init] [--cap N] EXPORT [NAME=VALUE ...]
//   hisdesk [--db URI] [--lib DIR] demo
//   hisdesk --list
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "db/query.h"
#include "demo.h"
#include "export_table.h"
#include "host_library.h"
#include "insurance.h"
#include "medtide_table.h"
#include "reference_his.h"

namespace {

struct Options {
    std::string uri = "sqlite:hisdesk.db";
    std::string lib_dir;
    bool init = false;
    int32_t capacity = 255;
    std::string command;
    std::vector<std::string> assignments;
};

int usage() {
    std::cerr
        << "usage: hisdesk [--db URI] [--lib DIR] [--init] [--cap N] EXPORT [NAME=VALUE ...]\n"
           "       hisdesk [--db URI] [--lib DIR] demo\n"
           "       hisdesk --list\n"
           "URI: sqlite:PATH, sqlite::memory: (default sqlite:hisdesk.db) or\n"
           "     postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME[?PARAM=VALUE...] or\n"
           "     odbc:CONNECTION-STRING (odbc:DSN=NAME;UID=USER;PWD=PASSWORD)\n";
    return 2;
}

using hisdesk::HostLibrary;

int call(const HostLibrary& lib, const hisdesk::ExportInfo* info, hisdb* db,
         const std::vector<std::string>& assignments, int32_t capacity) {
    const std::string name = info->name;
    void* fn = lib.symbol(info->name);
    if (fn == nullptr) {
        std::cerr << "hisdesk: " << lib.path() << " has no entry point " << name << "\n";
        return 1;
    }
    hisdesk::CallInput input;
    input.database = db;
    input.capacity = capacity;
    for (const std::string& a : assignments) {
        const auto eq = a.find('=');
        if (eq == std::string::npos) {
            std::cerr << "hisdesk: argument \"" << a << "\" is not NAME=VALUE\n";
            return 2;
        }
        input.values[a.substr(0, eq)] = a.substr(eq + 1);
    }
    hisdesk::print_call(std::cout, *info, info->invoke(fn, *info, input));
    return 0;
}

// The library that has the export, loaded, or nullptr after saying why.
std::unique_ptr<HostLibrary> library_for(const std::string& dir, bool insurance) {
    auto lib = std::make_unique<HostLibrary>(dir, insurance ? "libMedtide.so" : "libPaxtide.so");
    if (!lib->loaded()) {
        std::cerr << "hisdesk: cannot load " << lib->path() << ": " << dlerror() << "\n";
        return nullptr;
    }
    return lib;
}

int call_by_name(const std::string& dir, hisdb* db, const std::string& name,
                 const std::vector<std::string>& assignments, int32_t capacity) {
    const hisdesk::ExportInfo* info = hisdesk::find_export(name);
    const bool insurance = info == nullptr;
    if (insurance) info = hisdesk::find_medtide_export(name);
    if (info == nullptr) {
        std::cerr << "hisdesk: no export named " << name << " (try --list)\n";
        return 2;
    }
    const auto lib = library_for(dir, insurance);
    return lib ? call(*lib, info, db, assignments, capacity) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--list") {
            for (const auto& e : hisdesk::exports()) std::cout << e.name << "\n";
            for (const auto& e : hisdesk::medtide_exports()) std::cout << e.name << "\n";
            return 0;
        } else if (a == "--db" && i + 1 < argc) {
            opt.uri = argv[++i];
        } else if (a == "--lib" && i + 1 < argc) {
            opt.lib_dir = argv[++i];
        } else if (a == "--cap" && i + 1 < argc) {
            opt.capacity = std::atoi(argv[++i]);
        } else if (a == "--init") {
            opt.init = true;
        } else if (a == "-h" || a == "--help") {
            return usage();
        } else if (opt.command.empty()) {
            opt.command = a;
        } else {
            opt.assignments.push_back(a);
        }
    }
    if (opt.command.empty()) return usage();

    hisdb* db = nullptr;
    if (hisdb_open(opt.uri.c_str(), &db) != HISDB_OK) {
        // An ODBC connection string may carry a password: it is not echoed.
        const bool odbc = opt.uri.rfind("odbc:", 0) == 0;
        std::cerr << "hisdesk: cannot open " << (odbc ? "the ODBC data source" : opt.uri) << ": "
                  << hisdb_open_errmsg() << "\n";
        return 1;
    }
    int rc = 1;
    try {
        // Both sides of the reference HIS; on PostgreSQL their routines live
        // in the database, so nothing is registered on the connection.
        if (opt.init || opt.command == "demo") {
            refhis::install(db);
            refhis::install_insurance(db);
        } else {
            refhis::register_routines(db);
            refhis::register_insurance_routines(db);
        }
        if (opt.command == "demo") {
            if (const auto lib = library_for(opt.lib_dir, false)) rc = hisdesk::run_demo(*lib, db);
        } else {
            rc = call_by_name(opt.lib_dir, db, opt.command, opt.assignments, opt.capacity);
        }
    } catch (const db::Error& e) {
        std::cerr << "hisdesk: database: " << e.what() << "\n";
    }
    // The host ends its own transaction; the sample host keeps what the
    // library left uncommitted only if it was committed.
    hisdb_close(db);
    return rc;
}
