// The test's side of a fake vendor library: loads the same file the library
// under test will load (so both share one copy) and scripts it.
#pragma once

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace fake {

class FakeVendor {
public:
    explicit FakeVendor(const std::string& path)
        : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) throw std::runtime_error("cannot load fake " + path);
        reset_ = fn<void (*)()>("fake_script_reset");
        push_ = fn<void (*)(const char*, const char*, int)>("fake_script_push");
        fallback_ = fn<void (*)(const char*, const char*, int)>("fake_script_set_fallback");
        calls_ = fn<int (*)(const char*)>("fake_script_calls");
        request_ = fn<const char* (*)(const char*, int)>("fake_script_request");
        reset_();
    }
    ~FakeVendor() { dlclose(handle_); }
    FakeVendor(const FakeVendor&) = delete;
    FakeVendor& operator=(const FakeVendor&) = delete;

    // Queues the next reply of an entry point.
    void reply(const std::string& entry, const std::string& text, int result = 0) {
        push_(entry.c_str(), text.c_str(), result);
    }
    // The reply once the queue is empty (initially "" with result -1).
    void otherwise(const std::string& entry, const std::string& text, int result = 0) {
        fallback_(entry.c_str(), text.c_str(), result);
    }
    int calls(const std::string& entry) const { return calls_(entry.c_str()); }
    std::string request(const std::string& entry, int index = 0) const {
        return request_(entry.c_str(), index);
    }
    void reset() { reset_(); }

private:
    template <class F>
    F fn(const char* name) {
        void* p = dlsym(handle_, name);
        if (p == nullptr) throw std::runtime_error(std::string("fake lacks ") + name);
        return reinterpret_cast<F>(p);
    }
    void* handle_;
    void (*reset_)();
    void (*push_)(const char*, const char*, int);
    void (*fallback_)(const char*, const char*, int);
    int (*calls_)(const char*);
    const char* (*request_)(const char*, int);
};

}  // namespace fake
