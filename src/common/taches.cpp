#include "common/taches.hpp"

#include <algorithm>
#include <thread>

asio::thread_pool& pool_taches() {
  static asio::thread_pool pool(std::max(2u, std::thread::hardware_concurrency()));
  return pool;
}

asio::thread_pool& pool_bloquant() {
  static asio::thread_pool pool(std::max(4u, std::thread::hardware_concurrency()));
  return pool;
}
