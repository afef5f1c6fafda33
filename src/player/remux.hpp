#pragma once
// Playable copies of the files the web view cannot read: <data folder>/remux-lecture/
// <key>.mp4, made once by ffmpeg (video re-encoded fast, audio copied) and kept until the
// cache is emptied.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/resultat.hpp"
#include "common/taches.hpp"

inline constexpr std::string_view TEXTE_REMUX_IMPOSSIBLE = "Impossible de preparer ce fichier .mkv pour la lecture.";

// Created with its parents at each call, or the data folder's failure / "Impossible de
// creer le dossier de remux : {}". Work files left by an earlier run are removed at the
// first call.
Resultat<std::filesystem::path> dossier_remux();
std::vector<std::string> arguments_remux(const std::string& source, const std::string& sortie);

// The copy's path; requests for the same path at once share one ffmpeg run.
asio::awaitable<Resultat<std::string>> remuxer_pour_lecture(std::string chemin);
// The bytes of the regular files directly in the folder (sub-folders and links count 0).
std::uint64_t taille_dossier(const std::filesystem::path& dossier);
// "12 Mo", "1.0 Go"; a cache that cannot be read counts 0.
std::string taille_cache_disque();
// Deletes the files directly in the folder; every failure is passed over.
void vider_cache_disque();
