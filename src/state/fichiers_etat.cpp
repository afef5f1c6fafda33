#include "state/fichiers_etat.hpp"

#include <optional>
#include <system_error>

#include "common/donnees.hpp"
#include "common/ecriture_atomique.hpp"
#include "common/lecture_fichier.hpp"
#include "common/texte.hpp"

namespace fs = std::filesystem;

namespace {

Resultat<fs::path> chemin_etat(std::string_view nom) {
  auto dossier = preparer_dossier_donnees_application();
  if (!dossier) return erreur(dossier.erreur());
  return *dossier / nom;
}

Resultat<Rien> ecrire_etat(const fs::path& cible, std::string_view octets, std::string_view texte_ecriture,
                           std::string_view texte_finalisation) {
  auto echec = ecrire_json_atomique(cible, octets);
  if (!echec) return Rien{};
  auto texte = echec->etape == EtapeEcriture::ecriture ? texte_ecriture : texte_finalisation;
  return erreur(std::string(texte) + " : " + echec->cause);
}

}  // namespace

Resultat<fs::path> chemin_preferences() { return chemin_etat("preferences.json"); }
Resultat<fs::path> chemin_file_attente() { return chemin_etat("file-attente.json"); }

Preferences charger_preferences() {
  Preferences p;
  if (auto chemin = chemin_preferences()) {
    if (auto texte = lire_fichier_entier(*chemin)) {
      // Bytes that are not UTF-8 fail the strict parse as well, wherever they stand.
      if (auto lu = lire_preferences_texte(*texte)) {
        p = std::move(*lu);
      } else if (texte->find_first_not_of(" \t\n\r") != std::string::npos) {
        // A blank file holds nothing to recover and must not replace an earlier copy.
        std::error_code ec;
        fs::copy_file(*chemin, fs::path(chemin->string() + ".rejete"), fs::copy_options::overwrite_existing, ec);
      }
    }
  }
  reparer_dates(p, maintenant_ms());
  return p;
}

Resultat<Rien> sauvegarder_preferences(const Preferences& p) {
  auto chemin = chemin_preferences();
  if (!chemin) return erreur(chemin.erreur());
  // Building the text can't fail: absent values and non-finite floats are written null.
  return ecrire_etat(*chemin, texte_joli(p), "Impossible d'ecrire les preferences",
                     "Impossible de finaliser l'enregistrement des preferences");
}

std::string charger_file_attente() {
  auto chemin = chemin_file_attente();
  if (!chemin) return "[]";
  auto texte = lire_fichier_entier(*chemin);
  if (!texte || !est_utf8_valide(*texte)) return "[]";
  return std::move(*texte);
}

Resultat<Rien> sauvegarder_file_attente(std::string_view contenu) {
  auto chemin = chemin_file_attente();
  if (!chemin) return erreur(chemin.erreur());
  return ecrire_etat(*chemin, contenu, "Impossible d'ecrire la file d'attente",
                     "Impossible de finaliser l'enregistrement de la file d'attente");
}
