#pragma once
// The media record the host reports for every file of the library. Built by the folder scan
// and by the records from paths only; never read back.
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"
#include "library/metadonnees.hpp"

struct FichierMedia {
  std::string chemin;
  std::string nom;
  std::optional<std::string> artiste;
  std::optional<std::string> album;
  std::string typeMedia;
  std::optional<double> duree;
  std::optional<double> dateAjout;  // creation time, seconds since 1970 (not milliseconds)
  std::optional<std::string> genre;
};

// In the record's own order, the form of command replies.
Json json_fichier_media(const FichierMedia& f);
// The same eight keys in alphabetical order, the form of the scan's batches.
Json json_fichier_media_alphabetique(const FichierMedia& f);

// "video" for mp4, mov, avi, mkv, webm (any letter case), "audio" for everything else.
std::string type_media_chemin(const std::filesystem::path& chemin);

// Seconds since 1970 with the fraction; none before 1970.
std::optional<double> secondes_depuis_1970(const struct timespec& t);
// The birth time, following links; none where the file system keeps none.
std::optional<double> date_creation(const std::filesystem::path& chemin);

// A duration text read as a double: the decimal grammar plus the words for infinity and
// not-a-number, untrimmed; anything else gives none.
std::optional<double> lire_duree(std::string_view texte);

// Reads the creation time and nothing else from the file system.
FichierMedia construire_fichier_media(const std::filesystem::path& chemin, std::string type_media,
                                      FfprobeFormat metadonnees);
