#include "config/acces.hpp"

#include "common/texte.hpp"

namespace {

using cadre::ORIGINE_APP;

// The name quoted as the unknown-command text quotes it: a name of a megabyte comes back as
// its start, "…" and its length.
std::string commande_citee(std::string_view commande) {
  return "Command " + std::string(debut_cite(commande)) + fin_citation(commande);
}

std::string refus_acl(std::string_view commande) { return commande_citee(commande) + " not allowed by ACL"; }

// Whether a grant of the call's key admits its origin and its window or view.
bool grant_correspondant(const ResolvedAccess& acces, const AppelAcces& appel) {
  auto it = acces.commandes_autorisees.find(std::string(appel.commande));
  if (it == acces.commandes_autorisees.end()) return false;
  const bool locale = origine_locale(appel.url_page);
  for (const auto& g : it->second) {
    bool contexte = g.contexte == ContexteGrant::local ? locale
                                                        : !locale && correspond_glob(g.motif_url, appel.url_page);
    if (!contexte) continue;
    bool label = false;
    for (const auto& m : g.vues) label = label || m.correspond(appel.vue);
    for (const auto& m : g.fenetres) label = label || m.correspond(appel.fenetre);
    if (label) return true;
  }
  return false;
}

// Whether "plugin:<name>|..." names a plugin that has a manifest ("window" is "core:window").
bool plugin_connu(std::string_view commande) {
  commande.remove_prefix(std::string_view("plugin:").size());
  auto barre = commande.find('|');
  if (barre == std::string_view::npos) return false;
  std::string nom(commande.substr(0, barre));
  const auto& m = manifestes_permissions();
  return nom != "core" && (m.contains(nom) || m.contains("core:" + nom));
}

}  // namespace

bool origine_locale(std::string_view url_page) { return url_page.starts_with(ORIGINE_APP); }

std::optional<std::string> refus_acces(const ResolvedAccess& acces, const AppelAcces& appel) {
  const bool plugin = appel.commande.starts_with("plugin:");
  // The application's own commands have no manifest: its pages call them freely, and no
  // other page calls them at all.
  if (!plugin && !acces.commandes_application_gouvernees)
    return origine_locale(appel.url_page) ? std::nullopt : std::optional(refus_acl(appel.commande));
  // A plugin the application has no vocabulary for does not exist for the pages.
  if (plugin && !plugin_connu(appel.commande)) return commande_citee(appel.commande) + " not found";
  if (acces.commandes_refusees.contains(std::string(appel.commande))) return refus_acl(appel.commande);
  if (!grant_correspondant(acces, appel)) return refus_acl(appel.commande);
  return std::nullopt;
}

cadre::ControleAcces controle_acces_application() {
  // Built now, before the event loop, not on the first call. The plugins test the
  // addresses of scoped commands themselves, with the same lists.
  acces_resolu();
  return [](const cadre::Appel& appel) {
    return refus_acces(acces_resolu(), AppelAcces{appel.commande, appel.fenetre, appel.fenetre, appel.url_page});
  };
}
