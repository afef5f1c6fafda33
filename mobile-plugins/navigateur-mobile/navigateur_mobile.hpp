#pragma once
// The native browser bridge of the Android build. The desktop carries its commands and
// argument shapes; every operation answers that the bridge exists on Android only.
#include <cadre/application.hpp>

#include <string>
#include <string_view>

#include "common/json.hpp"
#include "common/resultat.hpp"

inline constexpr std::string_view ERREUR_NAVIGATEUR_MOBILE = "Ce pont n'existe que sur Android";

struct RectangleVue {
  double x = 0, y = 0, largeur = 0, hauteur = 0;
};

// The bridge's state, registered at start.
class NavigateurMobile {
 public:
  Resultat<Rien> afficher(const std::string& url, const RectangleVue& r) const;
  Resultat<Rien> reafficher(const RectangleVue& r) const;
  Resultat<Rien> masquer() const;
  Resultat<Rien> precedent() const;
  Resultat<Rien> suivant() const;
  Resultat<Rien> recharger() const;
  Resultat<Rien> maj_couleurs(const std::string& accent, const std::string& texte) const;
};

const NavigateurMobile& navigateur_mobile();

// One call of the plugin "navigateur-mobile" (one of its seven names): arguments read first.
Resultat<std::string> executer_navigateur_mobile(std::string_view commande, const Json& args);

// The plugin's command handler, registered under "navigateur-mobile".
cadre::Gestionnaire initialiser_navigateur_mobile();
