#pragma once
// Cache files made by a tool: written under a work name beside the final one and moved
// over it only once the tool said success and left bytes, so that a reader never meets a
// half-written file under the final name and a failed run never becomes a cache hit.
#include <filesystem>
#include <functional>
#include <string>

#include "common/taches.hpp"

// A regular file (links followed) whose length is above 0.
bool fichier_non_vide(const std::filesystem::path& chemin);

// The work name for `final`: the same folder and extension, with a marker and a number
// that no other run of this process uses ("abc.mp4" -> "abc.en-cours-<pid>-<n>.mp4").
std::filesystem::path nom_en_cours(const std::filesystem::path& final);

// Removes, once per folder and process, the work files that an earlier run of the
// application left (a tool killed at the quit): those whose process is gone. Meant for the
// first use of a cache folder.
void retirer_restes_en_cours(const std::filesystem::path& dossier);

// `fabrique` writes the work file given to it and answers whether the tool succeeded. The
// work file is moved over `final` on success with bytes, else removed. True when `final`
// was written.
using Fabrique = std::function<asio::awaitable<bool>(std::filesystem::path)>;
asio::awaitable<bool> ecrire_par_nom_en_cours(std::filesystem::path final, Fabrique fabrique);

// The same, shared: callers for the same `final` at the same time join one run and get
// its outcome. A `final` already present is answered true without a run.
asio::awaitable<bool> produire_une_fois(std::filesystem::path final, Fabrique fabrique);
