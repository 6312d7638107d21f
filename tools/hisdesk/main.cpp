// hisdesk: a sample host. Opens a HIS database, loads the payment library by
// file name at run time the way a hospital system does, and calls any export
// with named arguments, printing the result and the outputs.
//
//   hisdesk [--db URI] [--lib DIR] [--init] [--cap N] EXPORT [NAME=VALUE ...]
//   hisdesk [--db URI] [--lib DIR] demo
//   hisdesk --list
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "db/query.h"
#include "export_table.h"
#include "platform/host_folder.h"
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
    std::cerr << "usage: hisdesk [--db URI] [--lib DIR] [--init] [--cap N] EXPORT [NAME=VALUE ...]\n"
                 "       hisdesk [--db URI] [--lib DIR] demo\n"
                 "       hisdesk --list\n"
                 "URI: sqlite:PATH or sqlite::memory: (default sqlite:hisdesk.db)\n";
    return 2;
}

void print_call(const hisdesk::ExportInfo& info, const hisdesk::CallOutput& out) {
    std::cout << info.name << " -> result " << out.result << "\n";
    for (const auto& [name, value] : out.outputs) std::cout << "  " << name << " = \"" << value << "\"\n";
}

class PaymentLibrary {
public:
    explicit PaymentLibrary(const std::string& dir) {
        path_ = (dir.empty() ? platform::host_folder() : dir + "/") + "libPaxtide.so";
        handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~PaymentLibrary() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    bool loaded() const { return handle_ != nullptr; }
    const std::string& path() const { return path_; }
    void* symbol(const char* name) const { return dlsym(handle_, name); }

private:
    std::string path_;
    void* handle_ = nullptr;
};

int call(const PaymentLibrary& lib, hisdb* db, const std::string& name,
         const std::vector<std::string>& assignments, int32_t capacity) {
    const hisdesk::ExportInfo* info = hisdesk::find_export(name);
    if (info == nullptr) {
        std::cerr << "hisdesk: no export named " << name << " (try --list)\n";
        return 2;
    }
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
    print_call(*info, info->invoke(fn, *info, input));
    return 0;
}

// The demo: a reference HIS database and two calls a cashier's desk makes.
int demo(const PaymentLibrary& lib, hisdb* db) {
    std::cout << "Reference HIS ready; payment library " << lib.path() << "\n\n";
    int rc = call(lib, db, "His_QroPay_Service",
                  {"PXTDM00=9.0", "PJKLXBH=3", "PCZY000=1001", "PCZYXM0=收费员张三",
                   "pCZYKS0=12"},
                  255);
    if (rc != 0) return rc;
    return call(lib, db, "His_DLL_PayPublic",
                {"PXTDM00=9.0", "PMZZYBZ=0", "PJKLXBH=4", "PCZY000=1001", "PCZYXM0=收费员张三",
                 "pCZYKS0=12", "PBRID00=100001", "PZYGHID=5001", "PZYHGHH=MZ20261214001",
                 "PJFBZ00=0", "PZFFS00=24", "PZFFSMC=微信扫码", "PJFJE00=12.5",
                 "PFKTM00=134567890123456789", "PCOMMIT=Y"},
                255);
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--list") {
            for (const auto& e : hisdesk::exports()) std::cout << e.name << "\n";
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
        std::cerr << "hisdesk: cannot open " << opt.uri << ": " << hisdb_open_errmsg() << "\n";
        return 1;
    }
    int rc = 1;
    try {
        if (opt.init || opt.command == "demo") {
            refhis::install(db);
        } else {
            refhis::register_routines(db);
        }
        PaymentLibrary lib(opt.lib_dir);
        if (!lib.loaded()) {
            std::cerr << "hisdesk: cannot load " << lib.path() << ": " << dlerror() << "\n";
        } else if (opt.command == "demo") {
            rc = demo(lib, db);
        } else {
            rc = call(lib, db, opt.command, opt.assignments, opt.capacity);
        }
    } catch (const db::Error& e) {
        std::cerr << "hisdesk: database: " << e.what() << "\n";
    }
    // The host ends its own transaction; the sample host keeps what the
    // library left uncommitted only if it was committed.
    hisdb_close(db);
    return rc;
}
