#pragma once
// The framework's plugins as the application registers them: clipboard, dialogs, opener,
// HTTP fetch, notifications, updater, process, and the page scripts that give each one its
// member of window.__CADRE__ (plus the blocker of the browser's own shortcuts).
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cadre/application.hpp"

namespace cadre::plugins {

// The addresses a scoped command may reach: glob patterns over the whole address, where
// "*" and "**" match any run of characters. A deny match wins over an allow match.
struct PorteeUrl {
  std::vector<std::string> autorises;
  std::vector<std::string> refuses;
  bool admet(std::string_view url) const;
};

struct ConfigMiseAJour {
  std::vector<std::string> endpoints;  // manifest addresses, tried in order
  std::string pubkey;                  // base64 of the two-line minisign public-key file
  std::string version_courante;        // the running version, semantic
  std::string cible = "linux-x86_64";  // key of the manifest's "platforms"
  std::filesystem::path executable;    // what an install replaces; empty: this process's image
};

void installer_presse_papiers(Application& app);
void installer_dialogue(Application& app);
void installer_ouvreur(Application& app, PorteeUrl portee_urls);
void installer_http(Application& app, PorteeUrl portee);
void installer_notification(Application& app, std::string nom_application);
void installer_mise_a_jour(Application& app, ConfigMiseAJour config);
void installer_processus(Application& app);

// After the event loop has ended: whether the process plugin asked for a restart, and the
// exit status it asked for.
bool redemarrage_demande();
int statut_sortie_demande();
// Replaces this process with a new start of its own executable and arguments; returns only
// when that fails.
void redemarrer(char** argv);

// The plugins' page scripts in the order the pages run them: "clipboard-manager", "dialog",
// "http", "log", "notification", "opener", "process", "updater", then the shortcut blocker.
std::vector<std::string_view> scripts_page();

// Brings a window forward without showing it when it is hidden: leaves the minimised state
// and takes the focus. Main thread.
void ramener_fenetre(Application& app, std::string_view label);

}  // namespace cadre::plugins
