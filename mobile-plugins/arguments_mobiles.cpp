#include "arguments_mobiles.hpp"

#include <algorithm>

#include "common/taches.hpp"

namespace {

std::string description(const Json& v) {
  if (v.is_null()) return "null";
  if (v.is_boolean()) return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
  if (v.is_number_integer()) return "integer `" + v.dump() + "`";
  if (v.is_number_float()) return "floating point `" + ecrire_json(v) + "`";
  if (v.is_string()) return "string " + ecrire_json(v);
  if (v.is_array()) return "sequence";
  return "map";
}

Erreur manquante(std::string_view commande, std::string_view cle) {
  return erreur("command " + std::string(commande) + " missing required key " + std::string(cle));
}

Erreur invalide(std::string_view commande, std::string_view cle, const Json& v, std::string_view attendu) {
  return erreur("invalid args `" + std::string(cle) + "` for command `" + std::string(commande) +
                "`: invalid type: " + description(v) + ", expected " + std::string(attendu));
}

}  // namespace

Json objet_arguments(std::string_view texte) {
  Json v = Json::parse(texte, nullptr, false);
  return v.is_object() ? v : Json::object();
}

Resultat<std::string> argument_texte(const Json& args, std::string_view commande, std::string_view cle) {
  auto it = args.find(std::string(cle));
  if (it == args.end()) return manquante(commande, cle);
  if (!it->is_string()) return invalide(commande, cle, *it, "a string");
  return it->get<std::string>();
}

Resultat<double> argument_nombre(const Json& args, std::string_view commande, std::string_view cle) {
  auto it = args.find(std::string(cle));
  if (it == args.end()) return manquante(commande, cle);
  if (!it->is_number()) return invalide(commande, cle, *it, "f64");
  return it->get<double>();
}

cadre::Gestionnaire gestionnaire_plugin(std::string nom, std::vector<std::string_view> commandes,
                                        ExecutionPlugin executer) {
  return [prefixe = "plugin:" + nom + "|", commandes = std::move(commandes),
          executer = std::move(executer)](cadre::Appel& appel) {
    std::string_view commande(appel.commande);
    if (!commande.starts_with(prefixe)) return false;
    commande.remove_prefix(prefixe.size());
    if (std::find(commandes.begin(), commandes.end(), commande) == commandes.end()) return false;
    asio::post(pool_taches(), [executer, commande = std::string(commande), args = appel.args,
                               reponse = appel.reponse] {
      auto r = executer(commande, objet_arguments(args));
      if (r) reponse.ok(std::move(*r));
      else reponse.erreur(r.erreur());
    });
    return true;
  };
}
