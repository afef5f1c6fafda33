#pragma once
// Artist photos: a disk cache in <data folder>/photos-artistes, filled from two public
// music-data services (an artist search with fan counts first, then a second search
// service). Every failure answers none: the interface keeps its fallback picture.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/resultat.hpp"
#include "common/taches.hpp"

// The services' base addresses and the second one's key, settings with an environment
// override (VANTELOR_URL_DEEZER, VANTELOR_URL_AUDIODB, VANTELOR_CLE_AUDIODB).
std::string url_deezer();
std::string url_audiodb();
std::string cle_audiodb();

// Created with its parents at each call, or the data folder's failure / "Impossible de
// creer le dossier de photos d'artistes : {}".
Resultat<std::filesystem::path> dossier_photos_artistes();

// application/x-www-form-urlencoded: "Daft Punk" -> "Daft+Punk".
std::string encoder_formulaire(std::string_view texte);

struct ArtisteDeezer {
  std::string nom;
  std::optional<std::string> photo;
  std::uint64_t fans = 0;
};
// The picture of the exact name match (Unicode lower case on both sides) with the most
// fans, the later one of equal counts; none when no match or the best one has no picture.
std::optional<std::string> choisir_photo_deezer(std::string_view nom, const std::vector<ArtisteDeezer>& artistes);

// The cached photo's path, else searched, downloaded and stored; none on any failure or
// for a blank name (then nothing is created or sent).
asio::awaitable<std::optional<std::filesystem::path>> photo_artiste(std::string nom_artiste);
