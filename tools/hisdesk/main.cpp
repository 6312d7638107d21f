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
#include "export_table.h"
#include "insurance.h"
#include "medtide_table.h"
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
                 "URI: sqlite:PATH, sqlite::memory: (default sqlite:hisdesk.db) or\n"
                 "     postgresql://USER[:PASSWORD]@HOST[:PORT]/DBNAME[?PARAM=VALUE...]\n";
    return 2;
}

void print_call(const hisdesk::ExportInfo& info, const hisdesk::CallOutput& out) {
    std::cout << info.name << " -> result " << out.result << "\n";
    for (const auto& [name, value] : out.outputs) std::cout << "  " << name << " = \"" << value << "\"\n";
}

// One of the libraries, loaded from the host folder (or --lib DIR).
class HostLibrary {
public:
    HostLibrary(const std::string& dir, const char* file) {
        path_ = (dir.empty() ? platform::host_folder() : dir + "/") + file;
        handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~HostLibrary() {
        if (handle_ != nullptr) dlclose(handle_);
    }
    bool loaded() const { return handle_ != nullptr; }
    const std::string& path() const { return path_; }
    void* symbol(const char* name) const { return dlsym(handle_, name); }

private:
    std::string path_;
    void* handle_ = nullptr;
};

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
    print_call(*info, info->invoke(fn, *info, input));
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

// The demo: a reference HIS database and the calls a cashier's desk makes.
// A WeChat payment through the unified payment platform and its refund,
// with WeChat listed among the methods the hospital books on the patient's
// prepaid account (so the demo needs no platform client), the payment log
// and account they leave; then a payment through the vendor dispatcher.
int demo(const HostLibrary& lib, hisdb* db) {
    std::cout << "Reference HIS ready; payment library " << lib.path() << "\n\n";
    db::exec(db,
             "update BM_TYZD00 set MC0000='24' where ZDMC00='支付统一平台参数' and "
             "BH0000='MZMLZFFS'");
    db::exec(db, "COMMIT");

    auto run = [&](const char* name, const std::vector<std::string>& assignments) {
        const hisdesk::ExportInfo* info = hisdesk::find_export(name);
        hisdesk::CallInput input;
        input.database = db;
        for (const std::string& a : assignments) {
            const auto eq = a.find('=');
            input.values[a.substr(0, eq)] = a.substr(eq + 1);
        }
        const hisdesk::CallOutput out = info->invoke(lib.symbol(name), *info, input);
        print_call(*info, out);
        std::cout << "\n";
        return out;
    };
    auto serial_of = [](const hisdesk::CallOutput& out) {
        for (const auto& [name, value] : out.outputs) {
            if (name == "PDDLSH0") return value;
        }
        return std::string();
    };
    const std::vector<std::string> desk = {"PXTDM00=9.0", "PCZY000=1001", "PCZYXM0=收费员张三",
                                           "pCZYKS0=12", "PBRID00=100001", "PGHID00=5001",
                                           "PGHH000=MZ20261214001", "PZFFS00=24",
                                           "PZFFSMC=微信扫码", "PCOMMIT=Y"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), desk.begin(), desk.end());
        return more;
    };
    const auto paid = run("His_QroPayPublic_MZ",
                          with({"PJKLXBH=3", "PJFBZ00=0", "PJFJE00=12.5",
                                "PFKTM00=134567890123456789"}));
    const auto refunded =
        run("His_QroPayPublic_MZ", with({"PJKLXBH=7", "PJFBZ00=1", "PJFJE00=-12.5",
                                         "PTKDDH0=" + serial_of(paid)}));
    if (paid.result != 0 || refunded.result != 0) return 1;

    std::cout << "Payment log (BM_ZFRZ00):\n";
    db::Query q(db);
    q.set_sql(
        "select DDLSH0,JFBZ00,JKLXBH,ZFFS00,JFJE00,TKDDH0,JKXYBM,JKXYXX,INCS00 from BM_ZFRZ00 "
        "order by DDLSH0");
    q.open();
    for (; !q.eof(); q.next()) {
        std::cout << "  " << q.field("DDLSH0").as_string()
                  << (q.field("JFBZ00").as_string() == "0" ? " pay    " : " refund ")
                  << "type " << q.field("JKLXBH").as_string() << " method "
                  << q.field("ZFFS00").as_string() << " amount " << q.field("JFJE00").as_string()
                  << " refunds [" << q.field("TKDDH0").as_string() << "] reply "
                  << q.field("JKXYBM").as_string() << " " << q.field("JKXYXX").as_string()
                  << "\n    request " << q.field("INCS00").as_string() << "\n";
    }
    q.set_sql("select ZHYE00 from SF_BRZHXX where BRID00=100001");
    q.open();
    std::cout << "Prepaid account of patient 100001: balance "
              << (q.eof() ? "?" : q.field("ZHYE00").as_string()) << "\n\n";

    return call(lib, hisdesk::find_export("His_DLL_PayPublic"), db,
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
        std::cerr << "hisdesk: cannot open " << opt.uri << ": " << hisdb_open_errmsg() << "\n";
        return 1;
    }
    int rc = 1;
    try {
        // The insurance side of the reference HIS exists on SQLite only; on
        // PostgreSQL the payment side is installed (its routines live in the
        // database, so nothing is registered on the connection).
        const bool postgres = std::strcmp(hisdb_backend(db), "postgresql") == 0;
        if (opt.init || opt.command == "demo") {
            refhis::install(db);
            if (!postgres) refhis::install_insurance(db);
        } else {
            refhis::register_routines(db);
            if (!postgres) refhis::register_insurance_routines(db);
        }
        if (postgres && (opt.init || opt.command == "demo")) {
            std::cerr << "hisdesk: the insurance tables of the reference HIS are SQLite only\n";
        }
        if (opt.command == "demo") {
            if (const auto lib = library_for(opt.lib_dir, false)) rc = demo(*lib, db);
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
