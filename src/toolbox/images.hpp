#pragma once
// The image tools: size probe, crop and format conversion, compression to a target size and
// keying one colour out, each an ffmpeg or ffprobe run whose result lands beside the source
// through a "~tmp-" file moved into place at the end.
#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/resultat.hpp"

struct DimensionsImage {
  std::uint32_t largeur = 0, hauteur = 0;
  bool operator==(const DimensionsImage&) const = default;
};

// ffprobe's "640x480" (pieces after the second ignored); none when a piece is missing or
// is not a plain unsigned 32-bit number.
std::optional<DimensionsImage> lire_dimensions(std::string_view sortie_ffprobe);
boost::asio::awaitable<std::optional<DimensionsImage>> dimensions_image(std::string chemin);

// The pieces of a source path that the result names are built from.
struct NomsImage {
  std::string dossier;    // the parent folder as text
  std::string base;       // the file name without its extension, "sortie" without one
  std::string extension;  // lower case, empty without one
};
Resultat<NomsImage> noms_image(const std::string& source);

// "{dossier}/~tmp-{pid}-{n}-{base}{fin}", n counting the runs of this process: two runs on
// one source at once each write, move and remove a work file of their own.
std::string nom_de_travail(const std::string& dossier, std::string_view base, std::string_view fin);

struct DemandeImage {
  std::string source;
  std::optional<std::string> format;
  std::optional<std::uint32_t> largeur, hauteur, x, y;
};
struct PlanImage {
  std::string final, temporaire;
  std::vector<std::string> arguments;  // ffmpeg's, in order
};
// `existe` tells whether a name is taken: a result never replaces a file already there,
// it takes the first free " (n)" name instead.
Resultat<PlanImage> planifier_image(const DemandeImage& d, bool (*existe)(const std::string&));
// The result never lands over a file that appeared meanwhile either (another run on the same
// source): it takes the next free name.
boost::asio::awaitable<Resultat<std::string>> traiter_image(DemandeImage d);

// The quality ladder of a format (none outside JPEG and WebP), best first: JPEG's scale
// falls as quality rises, WebP's climbs with it.
std::vector<int> echelle_qualites(std::string_view extension);
inline constexpr double ECHELLES_COMPRESSION[] = {0.8, 0.65, 0.5, 0.35, 0.22, 0.12};
std::vector<std::string> arguments_encodage(const std::string& source, const std::string& temporaire,
                                            DimensionsImage d, double echelle, std::optional<int> qualite);
boost::asio::awaitable<Resultat<std::string>> compresser_image(std::string source, double taille_visee_mo);

// "colorkey=0x{rrggbb}:{similarity}:0.1": the colour is six hexadecimal digits after any
// leading "#", since anything else in ffmpeg's filter text could add filters.
Resultat<std::string> filtre_detourage(std::string_view couleur, double tolerance);
boost::asio::awaitable<Resultat<std::string>> detourer_image(std::string source, std::string couleur,
                                                             double tolerance);
