#pragma once
// The file commands of the library's context menu.
#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "common/resultat.hpp"

// Asks the file manager to show the file selected (org.freedesktop.FileManager1.ShowItems,
// the file's URI as a message argument); when that call fails, opens the folder in the
// default file manager instead. Main thread; returns at once. Fails with "Impossible
// d'ouvrir l'Explorateur : {}" only when neither road can even be started.
Resultat<Rien> emplacement_fichier(const std::string& chemin);

// "file:///..." of the file and of its folder (the path itself when it has no parent).
std::string uri_fichier(const std::string& chemin);
std::string uri_dossier_parent(const std::string& chemin);

// The size in bytes, following links; none on any failure.
std::optional<std::uint64_t> taille_fichier(const std::string& chemin);

// unlink on the blocking pool: permanent, and a folder is refused.
// "Impossible de supprimer le fichier : {}".
boost::asio::awaitable<Resultat<Rien>> supprimer_fichier_disque(std::string chemin);
