#pragma once
// Media files handed to the program on its command line: at start, and by later launches
// that the running instance takes over. The interface pulls each list, which empties it.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/commande.hpp"
#include "common/verrouille.hpp"

// A list of media paths given on the command line (at start or by a later launch).
class ListeFichiersDemarrage {
 public:
  ListeFichiersDemarrage() = default;
  explicit ListeFichiersDemarrage(std::vector<std::string> chemins) {
    chemins_.avec([&](std::vector<std::string>& c) { c = std::move(chemins); });
  }

  // Answers the list and leaves it empty: each path is handed over once.
  std::vector<std::string> retirer();
  void ajouter(const std::vector<std::string>& chemins);

 private:
  Verrouille<std::vector<std::string>> chemins_;
};

// Files to open.
struct FichiersDemarrageState : ListeFichiersDemarrage {
  using ListeFichiersDemarrage::ListeFichiersDemarrage;
};
// Files only to add to the playback queue ("--ajouter-file").
struct AjoutSeulDemarrageState : ListeFichiersDemarrage {
  using ListeFichiersDemarrage::ListeFichiersDemarrage;
};

inline constexpr std::string_view DRAPEAU_AJOUTER_FILE = "--ajouter-file";

// An existing file (links followed) whose extension, Unicode lower-cased, is one of the
// media extensions. ".mp3", "a.", "a.mp3.part" and folders are not.
bool est_fichier_media(const std::filesystem::path& chemin);

struct FichiersLigneCommande {
  bool ajout_seul = false;           // the flag, exact and case-sensitive, anywhere
  std::vector<std::string> medias;   // after the program path, in order, duplicates kept
};

// A relative argument is taken in `dossier`, the launch's own working folder, and kept in
// that absolute form. Arguments that are not valid UTF-8 are dropped.
FichiersLigneCommande lire_ligne_commande(const std::vector<std::string>& args, const std::filesystem::path& dossier);

// Fills the list of a command line's files at start.
void remplir_listes_demarrage(const FichiersLigneCommande& f, FichiersDemarrageState& ouvrir,
                              AjoutSeulDemarrageState& ajouter);

// A later launch: its media files join one list and one event tells the interface; then
// `ramener` brings the main window forward, files or not.
void relayer_seconde_instance(FichiersDemarrageState& ouvrir, AjoutSeulDemarrageState& ajouter,
                              const std::vector<std::string>& args, const std::string& dossier,
                              const std::function<void()>& ramener);

namespace commandes::cmd {

struct fichiers_demarrage { COMMANDE(fichiers_demarrage, principal); SANS_ARGUMENTS; };
struct fichiers_ajouter_file_demarrage { COMMANDE(fichiers_ajouter_file_demarrage, principal); SANS_ARGUMENTS; };
struct verifier_fichiers_existants {
  COMMANDE(verifier_fichiers_existants, principal);
  struct Args { std::vector<std::string> chemins; };
  ARGUMENTS(ARGUMENT(chemins));
};

}  // namespace commandes::cmd

// Registers the three commands with the command table; the lists must outlive the loop.
void enregistrer_commandes_fichiers_demarrage(FichiersDemarrageState& ouvrir, AjoutSeulDemarrageState& ajouter);

// The command bodies.
std::vector<std::string> fichiers_demarrage(FichiersDemarrageState& etat);
std::vector<std::string> fichiers_ajouter_file_demarrage(AjoutSeulDemarrageState& etat);
std::vector<bool> verifier_fichiers_existants(const std::vector<std::string>& chemins);
