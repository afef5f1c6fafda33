#include "config/acces.hpp"

namespace {

constexpr std::string_view ORIGINE_APP = "app://localhost/";

std::string refus_acl(std::string_view commande) {
  return "Command " + std::string(commande) + " not allowed by ACL";
}

std::vector<const ResolvedGrant*> grants_correspondants(const ResolvedAccess& acces, const AppelAcces& appel) {
  std::vector<const ResolvedGrant*> r;
  auto it = acces.commandes_autorisees.find(std::string(appel.commande));
  if (it == acces.commandes_autorisees.end()) return r;
  const bool locale = origine_locale(appel.url_page);
  for (const auto& g : it->second) {
    bool contexte = g.contexte == ContexteGrant::local ? locale
                                                        : !locale && correspond_glob(g.motif_url, appel.url_page);
    if (!contexte) continue;
    bool label = false;
    for (const auto& m : g.vues) label = label || m.correspond(appel.vue);
    for (const auto& m : g.fenetres) label = label || m.correspond(appel.fenetre);
    if (label) r.push_back(&g);
  }
  return r;
}

bool entree_admet(const Json& entree, std::string_view url) {
  if (!entree.is_object()) return false;
  auto it = entree.find("url");
  return it != entree.end() && it->is_string() && correspond_glob(it->get_ref<const std::string&>(), url);
}

// The commands whose address is tested against their scope before they run, where their
// page script puts it, and the text of the plugin's refusal.
struct CommandeAdressee {
  std::string_view commande;
  std::string_view conteneur;  // the member holding {url}, or the arguments themselves
  std::string_view refus;
};
constexpr CommandeAdressee COMMANDES_ADRESSEES[] = {
    {"plugin:opener|open_url", "", "Not allowed to open url "},
    {"plugin:http|fetch", "clientConfig", "url not allowed on the configured scope: "},
};

const Json* membre_texte(const Json& objet, std::string_view cle) {
  if (!objet.is_object()) return nullptr;
  auto it = objet.find(std::string(cle));
  return it != objet.end() && it->is_string() ? &*it : nullptr;
}

std::string adresse_appel(const Json& args, std::string_view conteneur) {
  const Json* objet = &args;
  if (!conteneur.empty()) {
    if (!args.is_object() || !args.contains(conteneur)) return {};
    objet = &args[std::string(conteneur)];
  }
  auto* u = membre_texte(*objet, "url");
  return u ? u->get<std::string>() : std::string();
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
  if (plugin && !plugin_connu(appel.commande)) return "Command " + std::string(appel.commande) + " not found";
  if (acces.commandes_refusees.contains(std::string(appel.commande))) return refus_acl(appel.commande);
  if (grants_correspondants(acces, appel).empty()) return refus_acl(appel.commande);
  for (const auto& c : COMMANDES_ADRESSEES) {
    if (c.commande != appel.commande) continue;
    auto args = Json::parse(appel.args, nullptr, false);
    // Without an address in the expected place the plugin could read one elsewhere: refuse.
    std::string url = adresse_appel(args, c.conteneur);
    if (url.empty() || !url_dans_portee(acces, appel, url)) return std::string(c.refus) + url;
  }
  return std::nullopt;
}

bool url_dans_portee(const ResolvedAccess& acces, const AppelAcces& appel, std::string_view url) {
  std::vector<const GrantScope*> portees;
  for (const auto* g : grants_correspondants(acces, appel))
    if (g->portee)
      if (auto it = acces.portees_commandes.find(*g->portee); it != acces.portees_commandes.end())
        portees.push_back(&it->second);
  auto commande = appel.commande.substr(std::min(appel.commande.size(), std::string_view("plugin:").size()));
  if (auto it = acces.portees_globales.find(std::string(commande.substr(0, commande.find('|'))));
      it != acces.portees_globales.end())
    portees.push_back(&it->second);
  bool admis = false;
  for (const auto* p : portees) {
    for (const auto& e : p->refuses)
      if (entree_admet(e, url)) return false;
    for (const auto& e : p->autorises) admis = admis || entree_admet(e, url);
  }
  return admis;
}

cadre::ControleAcces controle_acces_application() {
  return [](cadre::Appel& appel) -> std::optional<std::string> {
    const ResolvedAccess& acces = acces_resolu();
    AppelAcces a{appel.commande, appel.fenetre, appel.fenetre, appel.url_page, appel.args};
    if (auto refus = refus_acces(acces, a)) return refus;
    if (appel.commande.starts_with("plugin:")) {
      // Plugins that reach addresses test every one they meet, redirects included.
      appel.url_admise = [commande = appel.commande, fenetre = appel.fenetre,
                          page = appel.url_page](std::string_view url) {
        return url_dans_portee(acces_resolu(), AppelAcces{commande, fenetre, fenetre, page}, url);
      };
    }
    return std::nullopt;
  };
}
