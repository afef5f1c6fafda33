/*
 * Puts two questions to ffprobe about a media file, its duration and its quality, and turns the
 * printed answers into values. Each question has two halves: a coroutine builds the arguments,
 * runs the program and passes its standard output on, and a plain function parses that text. The
 * exit code is not consulted, so a run that started but went badly shows only through output that
 * does not parse.
 */
#include "tools/sondes.hpp"

#include <cstdint>
#include <limits>

#include "common/json.hpp"
#include "common/taches.hpp"
#include "tools/chemins.hpp"
#include "tools/processus.hpp"
#include "common/texte.hpp"

namespace {

struct Flux {
  std::string type;
  std::optional<std::uint32_t> hauteur;
  std::optional<std::string> debit;
  std::int32_t image_jointe = 0;
};

// The reading of ffprobe's records is strict: a member of another type than expected
// fails the whole reading, as a missing `codec_type` does.
std::optional<std::vector<Flux>> lire_flux(const Json& racine) {
  // A root that is not an object fails the reading, while a missing "streams" gives an empty list;
  // lire_qualite_ffprobe answers none for both.
  if (!racine.is_object()) return std::nullopt;
  std::vector<Flux> flux;
  auto streams = racine.find("streams");
  if (streams == racine.end()) return flux;
  if (!streams->is_array()) return std::nullopt;
  for (const auto& s : *streams) {
    if (!s.is_object()) return std::nullopt;
    Flux f;
    auto type = s.find("codec_type");
    if (type == s.end() || !type->is_string()) return std::nullopt;
    f.type = type->get<std::string>();
    if (auto h = s.find("height"); h != s.end() && !h->is_null()) {
      // The range is checked on 64 bits before the narrowing cast. A negative or fractional height
      // fails the whole reading, not just this stream.
      if (!h->is_number_unsigned() || h->get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
      f.hauteur = static_cast<std::uint32_t>(h->get<std::uint64_t>());
    }
    // The rate stays text here and is converted only for the audio stream finally chosen, so an
    // odd rate on another stream does no harm.
    if (auto d = s.find("bit_rate"); d != s.end() && !d->is_null()) {
      if (!d->is_string()) return std::nullopt;
      f.debit = d->get<std::string>();
    }
    if (auto disp = s.find("disposition"); disp != s.end()) {
      if (!disp->is_object()) return std::nullopt;
      if (auto a = disp->find("attached_pic"); a != disp->end()) {
        // The last test covers unsigned values beyond the signed 64-bit range: 2^64 - 1 read as
        // int64_t becomes -1 and would pass the two tests before it.
        if (!a->is_number_integer() || a->get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
            a->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max() ||
            (a->is_number_unsigned() && a->get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()))
          return std::nullopt;
        f.image_jointe = static_cast<std::int32_t>(a->get<std::int64_t>());
      }
    }
    flux.push_back(std::move(f));
  }
  return flux;
}

}  // namespace

std::optional<double> lire_duree_ffprobe(std::string_view sortie) {
  std::string texte = decoder_utf8_tolerant(sortie);
  // The trim removes the line end that follows the number. It gives a view into `texte`, which
  // must therefore outlive the call.
  return lire_decimal(rogner(texte));
}

std::optional<std::string> lire_qualite_ffprobe(std::string_view json) {
  // With exceptions turned off, malformed or empty text comes back as a discarded value.
  Json racine = Json::parse(json, nullptr, false);
  if (racine.is_discarded()) return std::nullopt;
  auto flux = lire_flux(racine);
  if (!flux) return std::nullopt;
  for (const auto& f : *flux) {
    // Cover art is listed as a video stream; without this test a song with a 600-pixel cover would
    // be labelled "600p".
    if (f.type != "video" || f.image_jointe != 0) continue;
    if (f.hauteur) return std::to_string(*f.hauteur) + "p";
    // The first real video stream settles the search: without a height, the audio is tried, not a
    // later video.
    break;
  }
  for (const auto& f : *flux) {
    if (f.type != "audio") continue;
    // Likewise the first audio stream decides alone, even if a later one has a rate.
    if (!f.debit) return std::nullopt;
    auto debit = lire_entier_non_signe(*f.debit);
    if (!debit) return std::nullopt;
    // The division drops the remainder: "127999" gives "127kbps".
    return std::to_string(*debit / 1000) + "kbps";
  }
  return std::nullopt;
}

asio::awaitable<std::optional<double>> duree_ffprobe(std::string chemin) {
  std::vector<std::string> arguments{"-v", "error", "-show_entries", "format=duration", "-of",
                                     "default=noprint_wrappers=1:nokey=1", std::move(chemin)};
  auto r = co_await executer_capture(chemin_ffprobe(), std::move(arguments), EnvironnementEnfant::herite);
  if (!r) co_return std::nullopt;
  co_return lire_duree_ffprobe(r->sortie);
}

asio::awaitable<std::optional<std::string>> qualite_reelle_fichier(std::string chemin) {
  std::vector<std::string> arguments{"-v", "error", "-print_format", "json", "-show_entries",
                                     "stream=codec_type,height,bit_rate:stream_disposition=attached_pic",
                                     std::move(chemin)};
  auto r = co_await executer_capture(chemin_ffprobe(), std::move(arguments), EnvironnementEnfant::herite);
  if (!r) co_return std::nullopt;
  co_return lire_qualite_ffprobe(r->sortie);
}
