#pragma once
// Timed sequences as C++ coroutines. The first step runs inside the call that starts the
// sequence; `co_await WaitSeconds{s}` waits in scaled game time, `co_await WaitRealSeconds{s}`
// in real time. A sequence ends after its last step or with the object that owns it.
#include <coroutine>
#include <exception>
#include <utility>

namespace bc {

struct WaitSeconds { float seconds; };
struct WaitRealSeconds { float seconds; };

enum class WaitKind { None, Scaled, Real };

class Routine {
public:
    struct promise_type {
        WaitKind waitKind = WaitKind::None;
        float waitSeconds = 0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(WaitSeconds w) {
            waitKind = WaitKind::Scaled;
            waitSeconds = w.seconds;
            return {};
        }
        std::suspend_always await_transform(WaitRealSeconds w) {
            waitKind = WaitKind::Real;
            waitSeconds = w.seconds;
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { reset(); handle_ = std::exchange(o.handle_, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool done() const { return !handle_ || handle_.done(); }
    Handle release() { return std::exchange(handle_, {}); }

private:
    void reset() { if (handle_) handle_.destroy(); handle_ = {}; }
    Handle handle_{};
};

}  // namespace bc
