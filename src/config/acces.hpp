#pragma once
// The check made before every command a page sends: which window and which page may run it.
#include <cadre/application.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "config/permissions.hpp"

struct AppelAcces {
  std::string_view commande;
  std::string_view fenetre;   // label of the window holding the calling view
  std::string_view vue;       // label of the calling view (one view per window here)
  std::string_view url_page;  // address of the calling page
};

// The application's own packaged pages, served from inside the executable.
bool origine_locale(std::string_view url_page);

// Nothing when the call may run; otherwise the text it is refused with.
std::optional<std::string> refus_acces(const ResolvedAccess& acces, const AppelAcces& appel);

// The check installed on the framework, over the application's resolved grants.
cadre::ControleAcces controle_acces_application();
