#pragma once
// Small commands about the system and the main window.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/commande.hpp"
#include "common/resultat.hpp"

// The GLIBC_TUNABLES the child processes start with: those already set, plus a fixed heap trim
// threshold of 128 KB unless they name one.
std::string reglages_malloc_enfants(const char* existants);

// "$HOME/Raduvevas", or "." without a usable HOME. The folder is neither looked at nor made.
std::string default_raduveva_dir();
bool mode_developpement();

// "NAME VERSION_ID" of the os-release file (the name alone without a version), or nothing
// when no file can be read or it names no system.
std::optional<std::string> version_windows();
std::optional<std::string> version_systeme_depuis(const std::string& contenu_os_release);

// The window's size and place after a new minimum, in logical pixels.
struct Rectangle {
  double x = 0, y = 0, largeur = 0, hauteur = 0;
};
struct AjustementFenetre {
  std::optional<Rectangle> taille;   // resize to taille->largeur x taille->hauteur
  std::optional<Rectangle> position; // move to position->x, position->y
};
// A minimum that is not a number leaves its side alone; the window never shrinks, and a
// grown window is pulled back inside its monitor (near edge first).
AjustementFenetre calculer_ajustement(const Rectangle& fenetre, double largeur_min, double hauteur_min,
                                      const std::optional<Rectangle>& moniteur);
// Main thread.
Resultat<Rien> ajuster_taille_min_fenetre(double largeur_min, double hauteur_min);

// Writes the label as the Name= of the "ajouterfile" action of the application's desktop
// entry in the user's applications folder. Nothing happens when the entry or the action
// does not exist; failures are silent.
void definir_libelle_verbe_ajouter_file(const std::string& libelle);
// The entry's text with that Name= replaced (or added under the action's header); nothing
// when the text has no such action.
std::optional<std::string> entree_avec_libelle(const std::string& entree, const std::string& libelle);
std::filesystem::path chemin_entree_bureau();

// The five commands, and their registration with the command table.
namespace commandes::cmd {

struct default_raduveva_dir { COMMANDE(default_raduveva_dir, principal); SANS_ARGUMENTS; };
struct mode_developpement { COMMANDE(mode_developpement, principal); SANS_ARGUMENTS; };
struct definir_libelle_verbe_ajouter_file {
  COMMANDE(definir_libelle_verbe_ajouter_file, principal);
  struct Args { std::string libelle; };
  ARGUMENTS(ARGUMENT(libelle));
};
struct version_windows { COMMANDE(version_windows, tache); SANS_ARGUMENTS; };
struct ajuster_taille_min_fenetre {
  COMMANDE(ajuster_taille_min_fenetre, tache);
  struct Args { double largeurMin = 0, hauteurMin = 0; };
  ARGUMENTS(ARGUMENT(largeurMin), ARGUMENT(hauteurMin));
};

}  // namespace commandes::cmd

void enregistrer_commandes_systeme();
