#pragma once
// A value behind its own mutex. `avec` runs a plain function under the lock, so the lock
// cannot be held across a co_await.
#include <mutex>

template <typename T>
class Verrouille {
 public:
  template <typename F>
  decltype(auto) avec(F&& f) {
    std::lock_guard garde(verrou_);
    return f(valeur_);
  }

 private:
  std::mutex verrou_;
  T valeur_{};
};
