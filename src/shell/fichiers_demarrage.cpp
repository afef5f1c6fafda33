/*
 * Turns a command line into a list of media paths and holds them until the interface pulls them.
 * At start, reading and filling are two separate calls; a later launch goes through the relay,
 * which does both, then emits an event and raises the window. The flag picks one of two lists for
 * the whole command line, and each list has its own pull command.
 */
#include "shell/fichiers_demarrage.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "common/evenements.hpp"
#include "common/extensions_media.hpp"
#include "common/texte.hpp"

std::vector<std::string> ListeFichiersDemarrage::retirer() {
  // Copying and emptying happen in one locked step, so a path added meanwhile is neither lost nor
  // handed over twice.
  return chemins_.avec([](std::vector<std::string>& c) { return std::exchange(c, {}); });
}

void ListeFichiersDemarrage::ajouter(const std::vector<std::string>& chemins) {
  chemins_.avec([&](std::vector<std::string>& c) { c.insert(c.end(), chemins.begin(), chemins.end()); });
}

bool est_fichier_media(const std::filesystem::path& chemin) {
  struct stat st {};
  if (::stat(chemin.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::string nom = chemin.filename().string();
  auto point = nom.rfind('.');
  if (point == std::string::npos || point == 0) return false;  // no dot, ".mp3", ".."
  // Only the last dot counts: "clip.final.MP3" has it at 10, which leaves "MP3".
  std::string ext = nom.substr(point + 1);
  if (ext.empty() || !est_utf8_valide(ext)) return false;
  // Unicode lower-casing: "MP3" is "mp3".
  char* bas = g_utf8_strdown(ext.data(), static_cast<gssize>(ext.size()));
  // GLib returned a buffer of its own, so the text is copied before that is freed.
  std::string minuscule = bas;
  g_free(bas);
  return std::find(EXTENSIONS_AUDIO.begin(), EXTENSIONS_AUDIO.end(), minuscule) != EXTENSIONS_AUDIO.end() ||
         std::find(EXTENSIONS_VIDEO.begin(), EXTENSIONS_VIDEO.end(), minuscule) != EXTENSIONS_VIDEO.end();
}

FichiersLigneCommande lire_ligne_commande(const std::vector<std::string>& args, const std::filesystem::path& dossier) {
  FichiersLigneCommande f;
  f.ajout_seul = std::find(args.begin(), args.end(), DRAPEAU_AJOUTER_FILE) != args.end();
  // Index 0 is the program path. The flag needs no skipping: "--ajouter-file" has no dot, so the
  // media test drops it.
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.empty() || !est_utf8_valide(a)) continue;
    std::filesystem::path p(a);
    if (p.is_relative()) p = dossier / p;
    if (est_fichier_media(p)) f.medias.push_back(p.string());
  }
  return f;
}

void remplir_listes_demarrage(const FichiersLigneCommande& f, FichiersDemarrageState& ouvrir,
                              AjoutSeulDemarrageState& ajouter) {
  // The flag's position is irrelevant: with "a.mp3 --ajouter-file b.mp3" both files are only
  // queued.
  if (f.ajout_seul) ajouter.ajouter(f.medias);
  else ouvrir.ajouter(f.medias);
}

void relayer_seconde_instance(FichiersDemarrageState& ouvrir, AjoutSeulDemarrageState& ajouter,
                              const std::vector<std::string>& args, const std::string& dossier,
                              const std::function<void()>& ramener) {
  auto f = lire_ligne_commande(args, dossier);
  if (!f.medias.empty()) {
    // The list is filled before the event, so a pull that the event triggers finds the paths.
    remplir_listes_demarrage(f, ouvrir, ajouter);
    // After the lock is released: the interface's pull may come at once.
    emettre_evenement(f.ajout_seul ? "fichiers-a-ajouter-externe" : "fichiers-ouverts-externe", nullptr);
  }
  // Calling an empty std::function would throw, hence the test.
  if (ramener) ramener();
}

std::vector<std::string> fichiers_demarrage(FichiersDemarrageState& etat) { return etat.retirer(); }
std::vector<std::string> fichiers_ajouter_file_demarrage(AjoutSeulDemarrageState& etat) { return etat.retirer(); }

std::vector<bool> verifier_fichiers_existants(const std::vector<std::string>& chemins) {
  std::vector<bool> r;
  r.reserve(chemins.size());
  for (auto& c : chemins) {
    struct stat st {};
    // Unlike the media test, a folder counts as existing; a broken link does not.
    r.push_back(::stat(c.c_str(), &st) == 0);
  }
  return r;
}

void enregistrer_commandes_fichiers_demarrage(FichiersDemarrageState& ouvrir, AjoutSeulDemarrageState& ajouter) {
  using namespace commandes;
  enregistrer<cmd::fichiers_demarrage>(
      [&ouvrir](SansArguments, const Contexte&) -> Resultat<Json> { return Json(fichiers_demarrage(ouvrir)); });
  enregistrer<cmd::fichiers_ajouter_file_demarrage>([&ajouter](SansArguments, const Contexte&) -> Resultat<Json> {
    return Json(fichiers_ajouter_file_demarrage(ajouter));
  });
  enregistrer<cmd::verifier_fichiers_existants>(
      [](cmd::verifier_fichiers_existants::Args a, const Contexte&) -> Resultat<Json> {
        return Json(verifier_fichiers_existants(a.chemins));
      });
}
