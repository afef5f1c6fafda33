/*
 * Finds out which yt-dlp and ffmpeg are installed, has yt-dlp update itself, and builds the
 * address of its release feed. The version questions are short captured runs that give none on
 * failure, whereas the update runs as a registered job with streamed output and passes its error
 * on.
 */
#include "tools/versions.hpp"

#include <cstdlib>

#include "common/taches.hpp"
#include "tools/chemins.hpp"
#include "tools/processus.hpp"
#include "common/texte.hpp"

std::optional<std::string> lire_version_ffmpeg(std::string_view texte) {
  constexpr std::string_view DEBUT = "ffmpeg version ";
  while (!texte.empty()) {
    auto fin = texte.find('\n');
    std::string_view ligne = texte.substr(0, fin);
    // A last line without LF leaves `texte` empty, which ends the loop after this pass.
    texte = fin == std::string_view::npos ? std::string_view() : texte.substr(fin + 1);
    if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
    if (!ligne.starts_with(DEBUT)) continue;
    std::string_view reste = ligne.substr(DEBUT.size());
    std::size_t n = 0;
    while (n < reste.size() && reste[n] != '-' && !longueur_espace_en_tete(reste.substr(n))) ++n;
    // The first line with the prefix decides; later ones are not tried.
    if (n == 0) return std::nullopt;
    return std::string(reste.substr(0, n));
  }
  return std::nullopt;
}

asio::awaitable<std::optional<std::string>> version_locale_yt_dlp() {
  std::vector<std::string> arguments{"--version"};
  auto r = co_await executer_capture(chemin_yt_dlp(), std::move(arguments), EnvironnementEnfant::herite);
  if (!r) co_return std::nullopt;
  std::string texte = decoder_utf8_tolerant(r->sortie);
  std::string_view v = rogner(texte);
  if (v.empty()) co_return std::nullopt;
  co_return std::string(v);
}

asio::awaitable<std::optional<std::string>> version_locale_ffmpeg() {
  std::vector<std::string> arguments{"-version"};
  auto r = co_await executer_capture(chemin_ffmpeg(), std::move(arguments), EnvironnementEnfant::herite);
  if (!r) co_return std::nullopt;
  // Standard output is searched first. The added line end keeps its last line from joining the
  // first error line, which would hide a prefix there.
  co_return lire_version_ffmpeg(decoder_utf8_tolerant(r->sortie) + "\n" + decoder_utf8_tolerant(r->erreur));
}

asio::awaitable<Resultat<std::string>> mettre_a_jour_yt_dlp(RaduvevaState& etat) {
  std::string dossier = texte_chemin(dossier_bin());
  std::vector<std::string> arguments{"-U"};
  // Each update takes a new task id, under which its output events are sent.
  auto r = co_await executer_processus(etat, cle_tache_hote(prochain_id_tache()), chemin_yt_dlp(), std::move(arguments),
                                       std::move(dossier), "[maj-yt-dlp]", std::nullopt);
  if (!r) co_return erreur(r.erreur());
  co_return std::string("Mise a jour de yt-dlp terminee.");
}

std::string adresse_flux_yt_dlp() {
  const char* hote = std::getenv("VANTELOR_FLUX_YT_DLP");
  // An empty variable counts as unset. Trailing slashes are then stripped from whichever base was
  // taken, before the path is appended.
  std::string base = hote && *hote ? hote : std::string(HOTE_FLUX_YT_DLP);
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + std::string(CHEMIN_FLUX_YT_DLP);
}
