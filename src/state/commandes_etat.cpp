#include "state/commandes_etat.hpp"

#include "state/fichiers_etat.hpp"

void enregistrer_commandes_etat() {
  using namespace commandes;
  enregistrer<cmd::charger_preferences>([](SansArguments, const Contexte&) -> Resultat<Json> {
    return preferences_en_json(charger_preferences());
  });
  enregistrer<cmd::sauvegarder_preferences>([](cmd::sauvegarder_preferences::Args a, const Contexte&) -> Resultat<Json> {
    auto r = sauvegarder_preferences(a.preferences);
    if (!r) return erreur(r.erreur());
    return Json(nullptr);
  });
  enregistrer<cmd::charger_file_attente>([](SansArguments, const Contexte&) -> Resultat<Json> {
    return Json(charger_file_attente());
  });
  enregistrer<cmd::sauvegarder_file_attente>([](cmd::sauvegarder_file_attente::Args a, const Contexte&) -> Resultat<Json> {
    auto r = sauvegarder_file_attente(a.contenu);
    if (!r) return erreur(r.erreur());
    return Json(nullptr);
  });
}
