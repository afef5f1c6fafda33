#pragma once
// Media records of a whole source folder (with progress events) and of given paths.
#include <boost/asio/awaitable.hpp>

#include <string>
#include <vector>

#include "common/resultat.hpp"
#include "library/fichier_media.hpp"

inline constexpr std::size_t TAILLE_LOT_SCAN = 50;

// Walks `dossier`, reuses its folder cache for unchanged files, reads the others one at a
// time, and sends "scan-progression" {dossier, total, traites} at 0, at every 50th file and
// at the last, each but the first followed by "scan-lot" {dossier, fichiers}. Rewrites the
// folder cache at the end. "Dossier introuvable : {}" when the text names no folder.
boost::asio::awaitable<Resultat<std::vector<FichierMedia>>> scanner_dossier_source(std::string dossier);

// One record per path, in order, through the per-path cache; no extension filter.
// "Fichier introuvable : {}" for the first path that is not a file.
boost::asio::awaitable<Resultat<std::vector<FichierMedia>>> fichiers_media_depuis_chemins(std::vector<std::string> chemins);
