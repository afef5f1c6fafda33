#pragma once
// Playable copies of the files the web view refuses, in <data folder>/remux-lecture/, made
// once by ffmpeg and kept until the cache is emptied: <key>-flux.mp4 with the streams
// copied (seconds for a film), <key>.mp4 with the video re-encoded fast.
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
std::vector<std::string> arguments_copie_flux(const std::string& source, const std::string& sortie);

// The copy's path; requests for the same path at once share one ffmpeg run. Without
// `reencoder`, a re-encoded copy already made, else the streams' copy, else (ffmpeg could
// not copy them into MP4) the re-encoded copy.
asio::awaitable<Resultat<std::string>> remuxer_pour_lecture(std::string chemin, bool reencoder = false);
// The bytes of the regular files directly in the folder (sub-folders and links count 0).
std::uint64_t taille_dossier(const std::filesystem::path& dossier);
// "12 Mo", "1.0 Go"; a cache that cannot be read counts 0.
std::string taille_cache_disque();
// Deletes the files directly in the folder; every failure is passed over.
void vider_cache_disque();
