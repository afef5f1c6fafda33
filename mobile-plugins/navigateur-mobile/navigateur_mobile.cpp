/*
 * Answers the browser bridge's commands on the desktop, where each operation returns the same
 * Android-only error. The handler passes a filtered command name to executer_navigateur_mobile,
 * which reads the arguments that command needs, calls the shared bridge object and turns the
 * outcome into JSON text. A bad argument is therefore reported before the Android-only error.
 */
#include "navigateur-mobile/navigateur_mobile.hpp"

#include "arguments_mobiles.hpp"

namespace {

Erreur pas_sur_bureau() { return erreur(std::string(ERREUR_NAVIGATEUR_MOBILE)); }

// Rien carries no value, so success is the JSON text null.
Resultat<std::string> repondre(const Resultat<Rien>& r) {
  if (!r) return erreur(r.erreur());
  return std::string("null");
}

// Keys are read in the order x, y, largeur, hauteur and the first failure ends the read: with y
// and hauteur both missing, the error names y.
Resultat<RectangleVue> lire_rectangle(const Json& args, std::string_view commande) {
  RectangleVue r;
  // The first pair fixes the element type for the braced ones. Each key travels with the address
  // of its field, so a value can't land in the wrong one.
  for (auto [cle, champ] : {std::pair{"x", &r.x}, {"y", &r.y}, {"largeur", &r.largeur}, {"hauteur", &r.hauteur}}) {
    auto v = argument_nombre(args, commande, cle);
    if (!v) return erreur(v.erreur());
    *champ = *v;
  }
  return r;
}

}  // namespace

Resultat<Rien> NavigateurMobile::afficher(const std::string&, const RectangleVue&) const { return pas_sur_bureau(); }
Resultat<Rien> NavigateurMobile::reafficher(const RectangleVue&) const { return pas_sur_bureau(); }
Resultat<Rien> NavigateurMobile::masquer() const { return pas_sur_bureau(); }
Resultat<Rien> NavigateurMobile::precedent() const { return pas_sur_bureau(); }
Resultat<Rien> NavigateurMobile::suivant() const { return pas_sur_bureau(); }
Resultat<Rien> NavigateurMobile::recharger() const { return pas_sur_bureau(); }
Resultat<Rien> NavigateurMobile::maj_couleurs(const std::string&, const std::string&) const { return pas_sur_bureau(); }

const NavigateurMobile& navigateur_mobile() {
  static const NavigateurMobile n;
  return n;
}

Resultat<std::string> executer_navigateur_mobile(std::string_view commande, const Json& args) {
  const NavigateurMobile& n = navigateur_mobile();
  if (commande == "masquer") return repondre(n.masquer());
  if (commande == "precedent") return repondre(n.precedent());
  if (commande == "suivant") return repondre(n.suivant());
  if (commande == "recharger") return repondre(n.recharger());
  if (commande == "maj_couleurs") {
    auto accent = argument_texte(args, commande, "accent");
    if (!accent) return erreur(accent.erreur());
    auto texte = argument_texte(args, commande, "texte");
    if (!texte) return erreur(texte.erreur());
    return repondre(n.maj_couleurs(*accent, *texte));
  }
  // Only afficher and reafficher should get this far. url stays empty for reafficher, which
  // doesn't use it.
  std::string url;
  if (commande == "afficher") {
    auto u = argument_texte(args, commande, "url");
    if (!u) return erreur(u.erreur());
    url = std::move(*u);
  }
  auto rectangle = lire_rectangle(args, commande);
  if (!rectangle) return erreur(rectangle.erreur());
  // Any name other than afficher counts as reafficher here, so a command added to the handler's
  // list needs its own branch above.
  return repondre(commande == "afficher" ? n.afficher(url, *rectangle) : n.reafficher(*rectangle));
}

cadre::Gestionnaire initialiser_navigateur_mobile() {
  return gestionnaire_plugin("navigateur-mobile",
                             {"afficher", "reafficher", "masquer", "precedent", "suivant", "recharger", "maj_couleurs"},
                             executer_navigateur_mobile);
}
