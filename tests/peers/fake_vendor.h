// The test's side of a fake vendor library: loads the same file the library
// under test will load (so both share one copy) and scripts it.
#pragma once

#include <dlfcn.h>

#include <functional>
#include <map>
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
    ~FakeVendor() {
        if (set_hook_ != nullptr) {
            for (const auto& [entry, action] : hooks_) set_hook_(entry.c_str(), nullptr, nullptr);
        }
        dlclose(handle_);
    }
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
    // Forgets replies, requests and on_call actions.
    void reset() {
        reset_();
        hooks_.clear();
    }
    // Runs `action` with each request of the entry point before it answers.
    void on_call(const std::string& entry, std::function<void(const std::string&)> action) {
        if (set_hook_ == nullptr) {
            set_hook_ = fn<void (*)(const char*, Hook, void*)>("fake_script_set_hook");
        }
        auto& slot = hooks_[entry];
        slot = std::move(action);
        set_hook_(entry.c_str(), &FakeVendor::run_hook, &slot);
    }

private:
    using Hook = void (*)(const char*, const char*, void*);
    static void run_hook(const char*, const char* request, void* user) {
        (*static_cast<std::function<void(const std::string&)>*>(user))(request);
    }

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
    void (*set_hook_)(const char*, Hook, void*) = nullptr;
    // std::map keeps each action at one address while the fake holds it.
    std::map<std::string, std::function<void(const std::string&)>> hooks_;
};

}  // namespace fake
