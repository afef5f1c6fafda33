/*
 * Matches the call's name against a fixed chain of commands, runs the body and replies through the
 * call itself. Arguments are read leniently: a missing or mistyped one becomes a default instead
 * of an error. False means that no name matched and no reply was sent, so the call is still the
 * caller's to answer.
 */
#include "shell/commandes_provisoires.hpp"

#include <limits>

#include "common/json.hpp"
#include "shell/systeme.hpp"

namespace {

void repondre(cadre::Appel& a, const Json& v) { a.reponse.ok(ecrire_json(v)); }

// NaN marks a number that is absent or of another type, which keeps it distinct from a real 0.
double nombre(const Json& args, const char* cle) {
  return args.contains(cle) && args[cle].is_number() ? args[cle].get<double>() : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

bool repondre_commandes_shell(cadre::Appel& a, FichiersDemarrageState& ouvrir, AjoutSeulDemarrageState& ajouter) {
  Json args = Json::parse(a.args, nullptr, false);
  // Parsing is told not to throw: malformed text gives a discarded value, which is no object
  // either and so counts as no arguments.
  if (!args.is_object()) args = Json::object();
  const std::string& c = a.commande;
  if (c == "fichiers_demarrage") {
    repondre(a, fichiers_demarrage(ouvrir));
  } else if (c == "fichiers_ajouter_file_demarrage") {
    repondre(a, fichiers_ajouter_file_demarrage(ajouter));
  } else if (c == "verifier_fichiers_existants") {
    std::vector<std::string> chemins;
    if (args.contains("chemins") && args["chemins"].is_array())
      for (auto& p : args["chemins"])
        if (p.is_string()) chemins.push_back(p.get<std::string>());
    Json r = Json::array();
    for (bool b : verifier_fichiers_existants(chemins)) r.push_back(b);
    repondre(a, r);
  } else if (c == "default_raduveva_dir") {
    repondre(a, default_raduveva_dir());
  } else if (c == "mode_developpement") {
    repondre(a, mode_developpement());
  } else if (c == "version_windows") {
    auto v = version_windows();
    // An absent version is still answered, as JSON null.
    repondre(a, v ? Json(*v) : Json(nullptr));
  } else if (c == "ajuster_taille_min_fenetre") {
    auto r = ajuster_taille_min_fenetre(nombre(args, "largeurMin"), nombre(args, "hauteurMin"));
    if (r) repondre(a, nullptr);
    else a.reponse.erreur(r.erreur());
  } else if (c == "definir_libelle_verbe_ajouter_file") {
    definir_libelle_verbe_ajouter_file(args.contains("libelle") && args["libelle"].is_string() ? args["libelle"].get<std::string>() : "");
    repondre(a, nullptr);
  } else {
    return false;
  }
  return true;
}
