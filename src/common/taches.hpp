#pragma once
// The thread pools of the host: tasks (commands that wait), blocking work (tag reading,
// colour analysis, tracing, directory walks) and the state files' writes. Only this
// header's users pay for Asio; keep it out of other headers.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <chrono>
#include <functional>
#include <thread>
#include <type_traits>

namespace asio = boost::asio;

asio::thread_pool& pool_taches();
asio::thread_pool& pool_bloquant();

// One thread whose work must not be lost when the process ends (the state files' writes).
// Asio's own pool, destroyed at exit, stops and drops whatever is still queued; this one
// first lets the queued work run, for at most `delai`. A task still running past that is
// not joined: the pool is left to the process's end, so a stuck write cannot hold the quit.
class FilVideALaFin {
 public:
  explicit FilVideALaFin(std::chrono::milliseconds delai) : pool_(new asio::thread_pool(1)), delai_(delai) {}
  ~FilVideALaFin();
  FilVideALaFin(const FilVideALaFin&) = delete;
  FilVideALaFin& operator=(const FilVideALaFin&) = delete;
  asio::thread_pool& pool() { return *pool_; }
  // Waits, for at most `delai`, until the work queued so far has run; false past it, and
  // at once after a drain that failed (its task is still stuck).
  bool vider();

 private:
  asio::thread_pool* pool_;
  std::chrono::milliseconds delai_;
  bool bloque_ = false;
};

// The state files' thread, drained for up to five seconds at exit.
asio::thread_pool& fil_ecritures();
// The same drain, for the end of the application's run: before static objects, which the
// queued writes may use, are destroyed.
void vider_fil_ecritures();

// Starts a coroutine on the task pool; nothing keeps a handle on it.
template <typename F>
void lancer_tache(F&& fabrique) {
  asio::co_spawn(pool_taches(), std::forward<F>(fabrique), asio::detached);
}

// Runs `f` on `pool` and resumes the caller on its own executor with its result.
template <typename F>
auto sur_pool(asio::thread_pool& pool, F f) -> asio::awaitable<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  // Named, not a temporary of the co_await expression: g++ 12 destroys such a temporary
  // twice (a double free of whatever the lambda captured).
  auto travail = [f = std::move(f)]() mutable -> asio::awaitable<R> { co_return f(); };
  co_return co_await asio::co_spawn(pool, std::move(travail), asio::use_awaitable);
}

// The blocking pool's, resumed on the task pool.
template <typename F>
auto sur_pool_bloquant(F f) -> asio::awaitable<std::invoke_result_t<F>> {
  return sur_pool(pool_bloquant(), std::move(f));
}

// Runs `f` on a thread of its own and resumes the caller on its executor with its result:
// for work that waits on the network, which must not hold a thread of either pool. `f`
// must end by itself (its own limits), the thread being detached.
template <typename F>
auto sur_fil_propre(F f) -> asio::awaitable<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  auto lancer = [f = std::move(f)](auto suite) mutable {
    std::thread([f = std::move(f), suite = std::move(suite)]() mutable {
      auto executeur = asio::get_associated_executor(suite);
      asio::post(executeur, [suite = std::move(suite), r = f()]() mutable { std::move(suite)(std::move(r)); });
    }).detach();
  };
  auto attente = asio::async_initiate<decltype(asio::use_awaitable), void(R)>(std::move(lancer), asio::use_awaitable);
  co_return co_await std::move(attente);
}
