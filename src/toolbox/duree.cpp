/*
 * Passes on ffprobe's duration, turning a missing, infinite or NaN value into none.
 */
#include "toolbox/duree.hpp"

#include <cmath>

#include "tools/sondes.hpp"

asio::awaitable<std::optional<double>> duree_fichier(std::string chemin) {
  auto d = co_await duree_ffprobe(std::move(chemin));
  if (!d || !std::isfinite(*d)) co_return std::nullopt;
  co_return d;
}
