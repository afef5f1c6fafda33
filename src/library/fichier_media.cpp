/*
 * Builds the media record of one file from its path and its ffprobe tags, and writes that record
 * as JSON in two key orders. Blank tags become absent, and a missing title is replaced by a name
 * taken from the path. Durations may be infinite or not-a-number inside the record; they become
 * null only when the JSON is made.
 */
#include "library/fichier_media.hpp"

#include <fcntl.h>

#include <cmath>
#include <limits>

#include "common/extensions_media.hpp"
#include "tools/chemins.hpp"
#include "common/texte.hpp"

namespace {

Json texte_ou_null(const std::optional<std::string>& t) { return t ? Json(*t) : Json(nullptr); }
// JSON has no infinity or not-a-number, so those values are reported as null, like an absent
// number.
Json nombre_ou_null(const std::optional<double>& x) { return x && std::isfinite(*x) ? Json(*x) : Json(nullptr); }

// Blank means empty once Unicode white space is trimmed at both ends; the text itself is
// kept with its spaces.
std::optional<std::string> non_vide(std::optional<std::string> t) {
  if (!t || rogner(*t).empty()) return std::nullopt;
  return t;
}

// Only `a` is lowered, and only its ASCII letters, so `b` must be given in lower case.
bool egal_sans_casse(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    if (c != b[i]) return false;
  }
  return true;
}

std::string nom_par_defaut(const std::filesystem::path& chemin) {
  std::filesystem::path nom = chemin.filename();
  if (nom.empty() || nom == "." || nom == "..") return "Sans titre";
  // Only the last extension goes: "live.2019.mp3" gives "live.2019". A name that is not valid
  // UTF-8 gets the fixed title.
  std::string tige = nom.stem().string();
  if (tige.empty() || !est_utf8_valide(tige)) return "Sans titre";
  return tige;
}

}  // namespace

Json json_fichier_media(const FichierMedia& f) {
  Json j = Json::object();
  j["chemin"] = f.chemin;
  j["nom"] = f.nom;
  j["artiste"] = texte_ou_null(f.artiste);
  j["album"] = texte_ou_null(f.album);
  j["typeMedia"] = f.typeMedia;
  j["duree"] = nombre_ou_null(f.duree);
  j["dateAjout"] = nombre_ou_null(f.dateAjout);
  j["genre"] = texte_ou_null(f.genre);
  return j;
}

Json json_fichier_media_alphabetique(const FichierMedia& f) {
  Json j = Json::object();
  j["album"] = texte_ou_null(f.album);
  j["artiste"] = texte_ou_null(f.artiste);
  j["chemin"] = f.chemin;
  j["dateAjout"] = nombre_ou_null(f.dateAjout);
  j["duree"] = nombre_ou_null(f.duree);
  j["genre"] = texte_ou_null(f.genre);
  j["nom"] = f.nom;
  j["typeMedia"] = f.typeMedia;
  return j;
}

std::string type_media_chemin(const std::filesystem::path& chemin) {
  return type_media_par_extension(chemin) == TypeMedia::video ? "video" : "audio";
}

std::optional<double> secondes_depuis_1970(const struct timespec& t) {
  if (t.tv_sec < 0) return std::nullopt;
  // For example 10 s and 500000000 ns give 10.5.
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::optional<double> date_creation(const std::filesystem::path& chemin) {
  struct statx sx;
  // The call can succeed on a file system without birth times, so the returned mask must also be
  // checked before the field is read.
  if (statx(AT_FDCWD, chemin.c_str(), 0, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME)) return std::nullopt;
  struct timespec t{static_cast<time_t>(sx.stx_btime.tv_sec), static_cast<long>(sx.stx_btime.tv_nsec)};
  return secondes_depuis_1970(t);
}

std::optional<double> lire_duree(std::string_view texte) {
  // The sign is removed only to compare the words: "-Infinity" gives minus infinity, while "-3.5"
  // reaches lire_decimal whole, with its sign.
  std::string_view mot = texte;
  bool negatif = false;
  if (!mot.empty() && (mot.front() == '+' || mot.front() == '-')) {
    negatif = mot.front() == '-';
    mot.remove_prefix(1);
  }
  if (egal_sans_casse(mot, "inf") || egal_sans_casse(mot, "infinity"))
    return negatif ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (egal_sans_casse(mot, "nan")) return std::numeric_limits<double>::quiet_NaN();
  return lire_decimal(texte);
}

FichierMedia construire_fichier_media(const std::filesystem::path& chemin, std::string type_media,
                                      FfprobeFormat metadonnees) {
  FichierMedia f;
  f.chemin = texte_chemin(chemin);
  auto titre = non_vide(std::move(metadonnees.tags.title));
  // With a blank or absent title, "/m/Song.mp3" is named "Song".
  f.nom = titre ? std::move(*titre) : nom_par_defaut(chemin);
  f.artiste = non_vide(std::move(metadonnees.tags.artist));
  f.album = non_vide(std::move(metadonnees.tags.album));
  f.typeMedia = std::move(type_media);
  // An unreadable duration text leaves the field empty, as if ffprobe had given none.
  if (metadonnees.duration) f.duree = lire_duree(*metadonnees.duration);
  f.dateAjout = date_creation(chemin);
  f.genre = non_vide(std::move(metadonnees.tags.genre));
  return f;
}
