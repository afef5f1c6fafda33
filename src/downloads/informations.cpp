/*
 * Asks yt-dlp for a video's JSON description and draws from it the interface's record, a size
 * estimate or an audio bitrate. Each command builds its arguments with arguments_information,
 * waits for the whole output, parses it and hands the result to a pure reader. fetch_info turns
 * each failure into a message, while the two estimates go through description_silencieuse, which
 * reduces them all to none. The readers check the type of what they find, so an absent or odd
 * field costs only its own value.
 */
#include "downloads/informations.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/lecteur_json.hpp"
#include "common/taches.hpp"
#include "downloads/arguments.hpp"
#include "tools/chemins.hpp"
#include "tools/environnement.hpp"
#include "tools/processus.hpp"
#include "common/texte.hpp"

namespace {

// The pointer aims inside `objet` and lasts no longer than it. A key holding JSON null still gives
// a non-null pointer, hence the type checks in the callers.
const Json* membre(const Json& objet, std::string_view cle) {
  if (!objet.is_object()) return nullptr;
  auto it = objet.find(cle);
  return it == objet.end() ? nullptr : &*it;
}

Json texte_ou_null(const Json* v) { return v && v->is_string() ? *v : Json(nullptr); }

// The value under the first key of the first entry that has it, else under the second.
std::optional<Json> valeur_decisive(const Json& description, std::string_view premiere, std::string_view seconde) {
  const Json* demandes = membre(description, "requested_downloads");
  if (!demandes || !demandes->is_array()) return std::nullopt;
  for (const auto& e : *demandes) {
    // Presence decides, not type: an entry with "filesize": null ends the search there, and the
    // caller's type check then gives none.
    if (const Json* v = membre(e, premiere)) return *v;
    if (const Json* v = membre(e, seconde)) return *v;
  }
  return std::nullopt;
}

// These runs only ask for a description, so the ffmpeg path is left empty.
CheminsOutils outils_information() { return CheminsOutils{arguments_deno(), {}}; }

// The description of a successful information run, or none.
boost::asio::awaitable<std::optional<Json>> description_silencieuse(std::vector<std::string> arguments) {
  auto sortie = co_await executer_capture(chemin_yt_dlp(), std::move(arguments), EnvironnementEnfant::nettoye);
  if (!sortie || sortie->code != 0) co_return std::nullopt;
  auto json = analyser_json(sortie->sortie);
  if (!json) co_return std::nullopt;
  co_return std::move(*json);
}

}  // namespace

// Heights come back in the list's order, duplicates included; video_info sorts them. Audio
// streams, whose vcodec is "none", are skipped, as are entries without a text vcodec.
std::vector<std::int64_t> hauteurs_disponibles(const Json& formats) {
  std::vector<std::int64_t> h;
  if (!formats.is_array()) return h;
  for (const auto& f : formats) {
    const Json* vcodec = membre(f, "vcodec");
    if (!vcodec || !vcodec->is_string() || vcodec->get_ref<const std::string&>() == "none") continue;
    const Json* hauteur = membre(f, "height");
    if (!hauteur) continue;
    // The unsigned test comes first because is_number_integer() is true for unsigned values too. A
    // height beyond the signed range is dropped here, where a conversion would make it negative.
    if (hauteur->is_number_unsigned()) {
      auto u = hauteur->get<std::uint64_t>();
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) h.push_back(static_cast<std::int64_t>(u));
    } else if (hauteur->is_number_integer()) {
      h.push_back(hauteur->get<std::int64_t>());
    }
  }
  return h;
}

std::string libelle_hauteur(std::int64_t h) {
  if (h == 1440) return "2K (1440p)";
  if (h == 2160) return "4K (2160p)";
  if (h == 4320) return "8K (4320p)";
  return std::to_string(h) + "p";
}

Json video_info(const Json& d) {
  // Without a format list this is a JSON null, which gives no heights: the choices are then "best"
  // and the audio ones.
  auto h = hauteurs_disponibles(d.is_object() && d.contains("formats") ? d.at("formats") : Json());
  std::sort(h.begin(), h.end(), std::greater<>());
  // unique() removes neighbours only, so it relies on the sort: 720, 1080, 720 becomes 1080, 720,
  // 720, then 1080, 720.
  h.erase(std::unique(h.begin(), h.end()), h.end());
  Json qualites = Json::array();
  auto option = [&](std::string valeur, std::string libelle) {
    Json o = Json::object();
    o["value"] = std::move(valeur);
    o["label"] = std::move(libelle);
    qualites.push_back(std::move(o));
  };
  option("best", "Meilleure qualite");
  for (auto x : h) option(std::to_string(x), libelle_hauteur(x));
  option("audio", "Audio (MP3) - Automatique");
  option("audio-320", "Audio (MP3) - 320 kbps");
  option("audio-256", "Audio (MP3) - 256 kbps");

  const Json* titre = membre(d, "title");
  const Json* duree = membre(d, "duration");
  const Json* chapitres = membre(d, "chapters");
  Json artiste = nullptr;
  // The first key holding text wins; a null "artist" falls through to "creator", then "uploader".
  for (auto cle : {"artist", "creator", "uploader"})
    if (const Json* v = membre(d, cle); v && v->is_string()) {
      artiste = *v;
      break;
    }
  Json r = Json::object();
  r["title"] = titre && titre->is_string() ? *titre : Json("Sans titre");
  r["thumbnail"] = texte_ou_null(membre(d, "thumbnail"));
  r["duration"] = duree && duree->is_number() ? Json(duree->get<double>()) : Json(nullptr);
  r["extractor"] = texte_ou_null(membre(d, "extractor_key"));
  r["qualities"] = std::move(qualites);
  r["has_chapters"] = chapitres && chapitres->is_array() && !chapitres->empty();
  r["artist"] = std::move(artiste);
  r["ext"] = texte_ou_null(membre(d, "ext"));
  return r;
}

// Only a non-negative whole number counts as a size. On none, telecharger_et_traiter skips its
// target-size and disk-space checks.
std::optional<std::uint64_t> taille_estimee(const Json& description) {
  auto v = valeur_decisive(description, "filesize", "filesize_approx");
  if (!v || !v->is_number_unsigned()) return std::nullopt;
  return v->get<std::uint64_t>();
}

std::optional<std::int64_t> debit_audio_estime(const Json& description) {
  auto v = valeur_decisive(description, "abr", "tbr");
  if (!v || !v->is_number()) return std::nullopt;
  if (v->is_number_unsigned()) {
    auto u = v->get<std::uint64_t>();
    // A value above the signed maximum is held at that maximum, where hauteurs_disponibles drops
    // it.
    return u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(u);
  }
  if (v->is_number_integer()) return v->get<std::int64_t>();
  // Fractions round to the nearest whole, so 129.5 gives 130. A plain cast of a double outside the
  // integer's range would be undefined.
  return entier_sature(std::round(v->get<double>()));
}

asio::awaitable<Resultat<Json>> fetch_info(std::string url, std::string cookies) {
  // Refused before any process is started.
  if (is_playlist_only_url(url))
    co_return erreur(
        "Ce lien pointe vers une playlist entiere, pas vers une video precise. Ouvrez la video qui vous interesse "
        "(pas juste la page de la playlist) et collez son lien.");
  auto arguments = arguments_information(url, cookies, std::nullopt, outils_information());
  const auto programme = chemin_yt_dlp();
  // Logged before the run, which moves `arguments` away.
  journaliser_diagnostic(programme, arguments);
  auto sortie = co_await executer_capture_ou_cause(programme, std::move(arguments), EnvironnementEnfant::nettoye);
  if (!sortie) co_return erreur("Impossible de lancer yt-dlp : " + sortie.erreur());
  // The tool's error text may not be valid UTF-8, so it is decoded tolerantly before it joins the
  // message.
  if (sortie->code != 0) co_return erreur("yt-dlp a echoue : " + decoder_utf8_tolerant(sortie->erreur));
  auto json = analyser_json(sortie->sortie);
  if (!json) co_return erreur("Reponse yt-dlp illisible : " + json.erreur());
  co_return video_info(*json);
}

asio::awaitable<std::optional<std::uint64_t>> taille_pour_qualite(std::string url, std::string qualite,
                                                                  std::string cookies) {
  // Passing the quality adds the format selection, so the estimate concerns the streams that
  // choice would take.
  auto d = co_await description_silencieuse(arguments_information(url, cookies, qualite, outils_information()));
  co_return d ? taille_estimee(*d) : std::nullopt;
}

asio::awaitable<std::optional<std::int64_t>> debit_audio_pour_qualite_auto(std::string url, std::string cookies) {
  // "audio" is the value video_info gives the automatic MP3 choice.
  auto d = co_await description_silencieuse(
      arguments_information(url, cookies, std::string("audio"), outils_information()));
  co_return d ? debit_audio_estime(*d) : std::nullopt;
}
