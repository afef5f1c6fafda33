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

std::vector<std::string> arguments_remux(const std::string& source, const std::string& sortie) {
  return {"-y",   "-fflags",  "+genpts", "-i",  source, "-c:v",   "libx264", "-preset",             "ultrafast",
          "-crf", "18",       "-vsync",  "cfr", "-c:a", "copy",   "-avoid_negative_ts", "make_zero", sortie};
}

asio::awaitable<Resultat<std::string>> remuxer_pour_lecture(std::string chemin) {
  auto dossier = dossier_remux();
  if (!dossier) co_return erreur(dossier.erreur());
  const fs::path copie = *dossier / (cle_cache(chemin) + ".mp4");
  if (fichier_non_vide(copie)) co_return copie.string();
  // The copy is judged by ffmpeg's exit as well as by its bytes: a run killed half-way
  // leaves a playable-looking prefix that must not become a permanent hit.
  bool fait = co_await produire_une_fois(copie, [&](fs::path travail) -> asio::awaitable<bool> {
    auto r = co_await executer_capture(chemin_ffmpeg(), arguments_remux(chemin, travail.string()),
                                       EnvironnementEnfant::herite);
    co_return r && r->code == 0;
  });
  if (!fait) {
    std::error_code ec;
    fs::remove(copie, ec);
    co_return erreur(std::string(TEXTE_REMUX_IMPOSSIBLE));
  }
  co_return copie.string();
}

std::uint64_t taille_dossier(const fs::path& dossier) {
  std::uint64_t total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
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
    if (!fs::is_directory(it->symlink_status(e))) fs::remove(it->path(), e);
  }
}
