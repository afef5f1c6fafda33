/*
 * Turns the JSON text of a plugin call into typed arguments and routes the call to the plugin's
 * function. The handler built here checks the name where the framework calls it, then leaves
 * parsing, execution and the reply to a pool task.
 */
#include "arguments_mobiles.hpp"

#include <algorithm>

#include "common/commande.hpp"
#include "common/lecteur_json.hpp"
#include "common/taches.hpp"

namespace {

// Only an absent key gives the missing-key text; a key holding null still goes to lire_valeur.
template <class T>
Resultat<T> argument(const Json& args, std::string_view commande, std::string_view cle) {
  auto it = args.find(std::string(cle));
  if (it == args.end()) return erreur(commandes::texte_cle_manquante(commande, cle));
  T valeur{};
  std::string e;
  if (!lire_valeur(*it, valeur, e)) return erreur(commandes::texte_argument_invalide(commande, cle, e));
  return valeur;
}

}  // namespace

Json objet_arguments(std::string_view texte) {
  auto v = valeur_argument(texte);
  return v && v->is_object() ? std::move(*v) : Json::object();
}

Resultat<std::string> argument_texte(const Json& args, std::string_view commande, std::string_view cle) {
  return argument<std::string>(args, commande, cle);
}

Resultat<double> argument_nombre(const Json& args, std::string_view commande, std::string_view cle) {
  return argument<double>(args, commande, cle);
}

cadre::Gestionnaire gestionnaire_plugin(std::string nom, std::vector<std::string_view> commandes,
                                        ExecutionPlugin executer) {
  // With nom "moteur-mobile", "plugin:moteur-mobile|verifier_moteur" is looked up as
  // "verifier_moteur". The list holds views, so the names must outlive the handler, as string
  // literals do.
  return [prefixe = "plugin:" + nom + "|", commandes = std::move(commandes),
          executer = std::move(executer)](cadre::Appel& appel) {
    std::string_view commande(appel.commande);
    if (!commande.starts_with(prefixe)) return false;
    commande.remove_prefix(prefixe.size());
    if (std::find(commandes.begin(), commandes.end(), commande) == commandes.end()) return false;
    // The task can run after this handler has returned, so it takes its own string of the name,
    // which was a view into appel.
    asio::post(pool_taches(), [executer, commande = std::string(commande), args = appel.args,
                               reponse = appel.reponse] {
      auto r = executer(commande, objet_arguments(args));
      if (r) reponse.ok(std::move(*r));
      else reponse.erreur(r.erreur());
    });
    return true;
  };
}
