#pragma once
// Which plugin commands exist as permissions (the manifests), and which of them the
// application's windows hold (the resolved grants). Both are built once, from the one
// table in permissions.cpp, and only read afterwards.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"

struct Permission {
  std::string identifiant;
  std::vector<std::string> commandes_autorisees;
  std::vector<std::string> commandes_refusees;
  // Scope entries the plugin interprets; absent is not the same as empty.
  std::optional<std::vector<Json>> portee_autorisee;
  std::optional<std::vector<Json>> portee_refusee;
};

struct PermissionSet {
  std::string identifiant;
  std::vector<std::string> membres;  // "allow-x" in the same manifest, "<key>:<id>" elsewhere
};

struct PermissionManifest {
  std::optional<PermissionSet> ensemble_defaut;
  std::map<std::string, Permission> permissions;  // byte order: every allow- before every deny-
  std::map<std::string, PermissionSet> ensembles;
};

using Manifestes = std::map<std::string, PermissionManifest>;

// A label pattern in glob form ("*" any run, "?" one character), matched on the whole label.
class MotifLabel {
 public:
  explicit MotifLabel(std::string motif) : motif_(std::move(motif)) {}
  bool correspond(std::string_view label) const;
  const std::string& texte() const { return motif_; }

 private:
  std::string motif_;
};

enum class ContexteGrant { local, distant };

struct ResolvedGrant {
  ContexteGrant contexte = ContexteGrant::local;
  std::string motif_url;  // for a remote context: the pages it admits
  std::vector<MotifLabel> fenetres;
  std::vector<MotifLabel> vues;
  std::optional<std::uint64_t> portee;
};

struct GrantScope {
  std::vector<Json> autorises;
  std::vector<Json> refuses;
};

struct ResolvedAccess {
  std::map<std::string, std::vector<ResolvedGrant>> commandes_autorisees;
  std::map<std::string, std::vector<ResolvedGrant>> commandes_refusees;
  std::map<std::uint64_t, GrantScope> portees_commandes;
  std::map<std::string, GrantScope> portees_globales;
  bool commandes_application_gouvernees = false;
};

// One line of what the application's windows are granted: a permission or set reference
// ("core:default", "dialog:allow-open"), with the allow list its commands are scoped to.
struct OctroiPermission {
  std::string reference;
  std::optional<std::vector<Json>> portee_autorisee;
};

const Manifestes& manifestes_permissions();
const ResolvedAccess& acces_resolu();

// The granted list itself, and the resolver from it; exposed for the tests.
std::vector<OctroiPermission> octrois_application();
ResolvedAccess resoudre_acces(const Manifestes& manifestes, const std::vector<OctroiPermission>& octrois,
                              const std::vector<std::string>& fenetres);

// The permissions a reference stands for, in member order; none when it names nothing.
std::vector<const Permission*> developper_reference(const Manifestes& manifestes, std::string_view reference);

// "plugin:<name>|<command>", the name being the manifest key without a leading "core:".
std::string cle_commande_plugin(std::string_view cle_manifeste, std::string_view commande);

// Glob over a whole text where "*" crosses "/" too, as URL scope entries are written.
bool correspond_glob(std::string_view motif, std::string_view texte);

// The two hosts the HTTP fetch may reach: settings, overridable for tests.
std::string url_api_depots();        // VANTELOR_URL_API_DEPOTS
std::string url_builds_ffmpeg();     // VANTELOR_URL_BUILDS_FFMPEG
