#pragma once
// The duration of a media file for the toolbox's progress bars.
#include <optional>
#include <string>

#include "common/taches.hpp"

// Seconds, or none when ffprobe gives no finite number.
asio::awaitable<std::optional<double>> duree_fichier(std::string chemin);
