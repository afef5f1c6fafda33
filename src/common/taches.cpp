/*
 * Each pool is a function static, built by its first caller; the writes' pool sits in a wrapper
 * that drains it before deleting it.
 */
#include "common/taches.hpp"

#include <algorithm>
#include <future>
#include <memory>
#include <thread>

asio::thread_pool& pool_taches() {
  // hardware_concurrency may return 0, when the count is unknown.
  static asio::thread_pool pool(std::max(2u, std::thread::hardware_concurrency()));
  return pool;
}

asio::thread_pool& pool_bloquant() {
  static asio::thread_pool pool(std::max(4u, std::thread::hardware_concurrency()));
  return pool;
}

bool FilVideALaFin::vider() {
  if (bloque_) return false;
  // One thread runs its queue in order: once this mark has run, so has everything before it.
  auto marque = std::make_shared<std::promise<void>>();
  auto vide = marque->get_future();
  // The lambda shares ownership of the promise, so a mark that runs after the wait has timed out
  // still finds it alive.
  asio::post(*pool_, [marque] { marque->set_value(); });
  bloque_ = vide.wait_for(delai_) != std::future_status::ready;
  return !bloque_;
}

FilVideALaFin::~FilVideALaFin() {
  if (vider()) delete pool_;
}

namespace {
FilVideALaFin& fil_des_ecritures() {
  static FilVideALaFin fil(std::chrono::seconds(5));
  return fil;
}
}  // namespace

asio::thread_pool& fil_ecritures() { return fil_des_ecritures().pool(); }
void vider_fil_ecritures() { fil_des_ecritures().vider(); }
