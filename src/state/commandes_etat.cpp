#include "state/commandes_etat.hpp"

#include "shell/commandes.hpp"
#include "state/fichiers_etat.hpp"

void enregistrer_commandes_etat() {
  using namespace commandes;
  definir_verification(Enregistrement::Preferences, [](const Json& v) -> std::optional<std::string> {
    auto lu = lire_preferences_valeur(v);
    if (lu) return std::nullopt;
    return lu.erreur();
  });
  enregistrer<cmd::charger_preferences>([](SansArguments, const Contexte&) -> Resultat<Json> {
    return preferences_en_json(charger_preferences());
  });
  enregistrer<cmd::sauvegarder_preferences>([](cmd::sauvegarder_preferences::Args a, const Contexte&) -> Resultat<Json> {
    // The table has already refused a value that is no record; this second reading can't fail.
    auto p = lire_preferences_valeur(a.preferences);
    if (!p) return erreur("invalid args `preferences` for command `sauvegarder_preferences`: " + p.erreur());
    auto r = sauvegarder_preferences(*p);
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
