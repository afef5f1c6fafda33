#pragma once
// The generated application context: everything fixed when the program is built.
#include <cadre/application.hpp>

#include <string_view>

inline constexpr std::string_view NOM_PRODUIT = "Vantelor Raduveva";
inline constexpr std::string_view VERSION_APPLICATION = "0.5.1";
inline constexpr std::string_view TITRE_FENETRE = "Vantelor 4K Raduveva";

// The main window as configured: label "main", 1200 x 650, at least 1085 x 615, centred,
// without system frame or shadow, transparent, drops left to the page.
cadre::ConfigFenetre config_fenetre_principale();

// Builds the context from the packaged files. Throws when a piece fails to build.
cadre::Contexte contexte_application(const cadre::FournisseurRessources& ressources);

// The packaged interface files and the default window icon (generated at build time).
const cadre::FournisseurRessources& ressources_www();
