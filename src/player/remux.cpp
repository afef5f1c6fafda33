/*
 * Turns a source file into an MP4 through ffmpeg and answers the stored copy on later requests.
 * `remuxer_pour_lecture` derives two file names from one key and picks the cheaper copy that
 * works, while `produire_copie` runs the argument builder it is given and decides whether the
 * result may stay. The size and emptying functions walk the same folder, obtained again through
 * `dossier_remux` at each call.
 */
#include "player/remux.hpp"

#include "common/cle_cache.hpp"
#include "common/donnees.hpp"
#include "common/fichier_produit.hpp"
#include "tools/chemins.hpp"
#include "tools/debits.hpp"
#include "tools/processus.hpp"

namespace fs = std::filesystem;

Resultat<fs::path> dossier_remux() {
  auto donnees = preparer_dossier_donnees_application();
  if (!donnees) return erreur(donnees.erreur());
  fs::path dossier = *donnees / "remux-lecture";
  std::error_code ec;
  fs::create_directories(dossier, ec);
  if (ec) return erreur("Impossible de creer le dossier de remux : " + ec.message());
  retirer_restes_en_cours(dossier);
  return dossier;
}

// `+genpts` fills in missing presentation times and `make_zero` shifts the timestamps to start at
// 0. Only the video is re-encoded; the audio is copied.
std::vector<std::string> arguments_remux(const std::string& source, const std::string& sortie) {
  return {"-y",   "-fflags",  "+genpts", "-i",  source, "-c:v",   "libx264", "-preset",             "ultrafast",
          "-crf", "18",       "-vsync",  "cfr", "-c:a", "copy",   "-avoid_negative_ts", "make_zero", sortie};
}

// Takes the first video stream and all audio streams. The "?" keeps a missing kind from being an
// error, and streams not mapped, such as subtitles, are left out. `-f mp4` fixes the container
// whatever the output's extension.
std::vector<std::string> arguments_copie_flux(const std::string& source, const std::string& sortie) {
  return {"-y",     "-fflags", "+genpts", "-i",   source, "-map",  "0:v:0?", "-map", "0:a?", "-c",
          "copy",   "-avoid_negative_ts", "make_zero", "-f", "mp4", sortie};
}

namespace {

// The copy is judged by ffmpeg's exit as well as by its bytes: a run killed half-way
// leaves a playable-looking prefix that must not become a permanent hit.
asio::awaitable<bool> produire_copie(const fs::path& copie, std::vector<std::string> (*arguments)(const std::string&, const std::string&),
                                     const std::string& chemin) {
  // Any file with content counts as finished here, which is why a failed run must leave nothing
  // under this name.
  if (fichier_non_vide(copie)) co_return true;
  bool fait = co_await produire_une_fois(copie, [&](fs::path travail) -> asio::awaitable<bool> {
    auto r = co_await executer_capture(chemin_ffmpeg(), arguments(chemin, travail.string()), EnvironnementEnfant::herite);
    co_return r && r->code == 0;
  });
  // Without this removal, bytes left by a failure would be answered as a valid copy next time.
  if (!fait) {
    std::error_code ec;
    fs::remove(copie, ec);
  }
  co_return fait;
}

}  // namespace

asio::awaitable<Resultat<std::string>> remuxer_pour_lecture(std::string chemin, bool reencoder) {
  auto dossier = dossier_remux();
  if (!dossier) co_return erreur(dossier.erreur());
  const std::string cle = cle_cache(chemin);
  const fs::path reencodee = *dossier / (cle + ".mp4");
  // With key K and no `reencoder`, an existing K.mp4 skips this block and is answered at once
  // below. With `reencoder`, K-flux.mp4 is ignored even if present, as the caller wants the other
  // copy.
  if (!reencoder && !fichier_non_vide(reencodee)) {
    const fs::path flux = *dossier / (cle + "-flux.mp4");
    if (co_await produire_copie(flux, arguments_copie_flux, chemin)) co_return flux.string();
  }
  if (co_await produire_copie(reencodee, arguments_remux, chemin)) co_return reencodee.string();
  co_return erreur(std::string(TEXTE_REMUX_IMPOSSIBLE));
}

std::uint64_t taille_dossier(const fs::path& dossier) {
  std::uint64_t total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
    // Each entry has its own error code, so one unreadable file is skipped without ending the
    // walk, which `ec` alone controls.
    std::error_code e;
    auto etat = it->symlink_status(e);
    if (e || !fs::is_regular_file(etat)) continue;
    auto taille = it->file_size(e);
    if (!e) total += taille;
  }
  return total;
}

std::string taille_cache_disque() {
  auto dossier = dossier_remux();
  return taille_lisible(dossier ? taille_dossier(*dossier) : 0);
}

void vider_cache_disque() {
  auto dossier = dossier_remux();
  if (!dossier) return;
  std::error_code ec;
  for (fs::directory_iterator it(*dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
    std::error_code e;
    // `symlink_status` does not follow links, so a link to a folder is itself deleted and its
    // target stays.
    if (!fs::is_directory(it->symlink_status(e))) fs::remove(it->path(), e);
  }
}
