#pragma once
/// Routines: C++20 coroutines owned by a behaviour and resumed by the engine loop.
///
///   Routine Blink() { while (true) { Toggle(); co_await Wait(0.5f); } }
///   StartRoutine(Blink());
///
/// A routine runs at once up to its first co_await. Waits: Wait(seconds of game time),
/// WaitRealtime(seconds), NextFrame(), EndOfFrame(), WaitUntil(predicate), and another Routine
/// (runs it to its end). Routines resume after the frame updates (Wait, NextFrame, WaitUntil)
/// or after the late updates (EndOfFrame), never in the frame they suspended in (except
/// EndOfFrame). All of a behaviour's routines stop when it is destroyed or its node is
/// deactivated.
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace zel {

struct RoutineTask;

enum class WaitKind { None, Seconds, Realtime, NextFrame, EndOfFrame, Until };

class Routine {
 public:
  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<> continuation;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle Release() { return std::exchange(h_, {}); }
  bool valid() const { return static_cast<bool>(h_); }

  // Awaiting a routine runs it to its end inside the awaiting one.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() noexcept {}

 private:
  Handle h_;
};

/// A reusable wait for a number of seconds of game time (scaled time).
struct Wait {
  explicit Wait(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
/// Wait for seconds of unscaled time.
struct WaitRealtime {
  explicit WaitRealtime(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
/// Resume in the next frame, after the frame updates.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
/// Resume at the end of this frame, after the late updates.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
/// Resume in the first frame (after the frame updates) in which `pred` returns true.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : pred(std::move(p)) {}
  std::function<bool()> pred;
  bool await_ready() const { return pred(); }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace zel
