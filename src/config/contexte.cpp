/*
 * Fills in the framework's start-up description: the main window's settings, the package's
 * identity, the resources, the icon and the web data folder. The version is checked before it goes
 * into the package, and a malformed one throws instead of giving a context.
 */
#include "config/contexte.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "common/donnees.hpp"

const std::array<std::uint8_t, 4096>& icone_fenetre_defaut();

namespace {

// Semantic Versioning 2.0.0 core: three numbers without leading zeros.
void verifier_semver(std::string_view v) {
  int parties = 0;
  size_t i = 0;
  // The bound is inclusive so that a trailing dot is seen: in "1.2." the last pass starts at 4,
  // the size, finds an empty part and throws.
  while (i <= v.size()) {
    size_t j = v.find('.', i);
    if (j == std::string_view::npos) j = v.size();
    auto p = v.substr(i, j - i);
    if (p.empty() || (p.size() > 1 && p[0] == '0') || p.find_first_not_of("0123456789") != std::string_view::npos)
      throw std::invalid_argument("invalid semantic version: " + std::string(v));
    ++parties;
    i = j + 1;
  }
  if (parties != 3) throw std::invalid_argument("invalid semantic version: " + std::string(v));
}

}  // namespace

cadre::ConfigFenetre config_fenetre_principale() {
  cadre::ConfigFenetre f;
  f.label = "main";
  f.url = "index.html";
  f.titre = std::string(TITRE_FENETRE);
  f.largeur = 1200;
  f.hauteur = 650;
  f.largeur_min = 1085;
  f.hauteur_min = 615;
  f.centre = true;
  f.transparent = true;
  f.decorations = false;
  f.ombre = false;
  f.glisser_deposer = false;
  return f;
}

cadre::Contexte contexte_application(const cadre::FournisseurRessources& ressources) {
  // A seam for the start-up failure path: the context cannot fail with this build's constants.
  if (std::getenv("VANTELOR_TEST_ECHEC_CONTEXTE")) throw std::runtime_error("forced failure");
  cadre::Contexte c;
  c.identifiant = std::string(IDENTIFIANT_APPLICATION);
  c.fenetres.push_back(config_fenetre_principale());
  verifier_semver(VERSION_APPLICATION);
  c.paquet = {std::string(NOM_PRODUIT), std::string(VERSION_APPLICATION), "you", "Vantelor-Raduveva", "app"};
  // Only the address is kept, so the provider must outlive the use of the context.
  c.ressources = &ressources;
  c.icone = icone_fenetre_defaut();
  c.dossier_donnees_web = dossier_donnees_application() / "webkit";
  return c;
}
