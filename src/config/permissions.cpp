/*
 * Turns one table of plugin commands into permission manifests, then works out which commands the
 * application's windows may call. Table rows become allow and deny permissions and a default set;
 * a granted reference is expanded through nested sets down to permissions, and their commands
 * become grants keyed as plugin:name|command, with a numbered scope where the grant carries an
 * allow list. The manifests and the resolved access are built on first use and kept for the life
 * of the program. Expanded results point into the manifests instead of copying them.
 */
#include "config/permissions.hpp"

#include <stdexcept>

#include "config/plugins_config.hpp"

namespace {

// The one source of truth. Each plugin's commands give "allow-<c>" and "deny-<c>" (with
// "_" written "-"); a default-set member written as a bare command name stands for its
// allow permission, anything with "allow-", "deny-" or ":" is kept as written.
struct SourceManifeste {
  // Matched against the text before the last colon of a reference, so a nested key such as
  // core:window is written here in full.
  std::string_view cle;
  // Names separated by spaces, spelled with underscores as the commands are called. Empty for
  // core, which has a default set and no commands of its own.
  std::string_view commandes;
  // An empty text still gives a default set, but one without members: granting
  // clipboard-manager:default would expand to nothing and make resoudre_acces throw.
  std::string_view defaut;
};

// A row with a new key grants nothing by itself; octrois_application decides that. Extending a
// default set already granted does: a word added to the set of core:window reaches the windows
// through core:default. construire_manifestes throws if the dialog or opener row is gone.
constexpr SourceManifeste SOURCES[] = {
    {"clipboard-manager", "clear read_image read_text write_html write_image write_text", ""},
    {"core", "",
     "core:path:default core:event:default core:window:default core:webview:default core:app:default "
     "core:image:default core:resources:default core:menu:default core:tray:default"},
    {"core:app",
     "app_hide app_show bundle_type default_window_icon fetch_data_store_identifiers identifier name "
     "register_listener remove_data_store remove_listener set_app_theme set_dock_visibility "
     "supports_multiple_windows toolkit_version version",
     "version name toolkit_version identifier bundle_type register_listener remove_listener "
     "supports_multiple_windows"},
    {"core:event", "emit emit_to listen unlisten", "listen unlisten emit emit_to"},
    {"core:image", "from_bytes from_path new rgba size", "new from_bytes from_path rgba size"},
    {"core:menu",
     "append create_default get insert is_checked is_enabled items new popup prepend remove remove_at "
     "set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu "
     "set_as_windows_menu_for_nsapp set_checked set_enabled set_icon set_text text",
     "new append prepend insert remove remove_at items get popup create_default set_as_app_menu "
     "set_as_window_menu text set_text is_enabled set_enabled set_accelerator set_as_windows_menu_for_nsapp "
     "set_as_help_menu_for_nsapp is_checked set_checked set_icon"},
    {"core:path", "basename dirname extname is_absolute join normalize resolve resolve_directory",
     "resolve_directory resolve normalize join dirname extname basename is_absolute"},
    {"core:resources", "close", "close"},
    {"core:tray",
     "get_by_id new remove_by_id set_icon set_icon_as_template set_icon_with_as_template set_menu "
     "set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip set_visible",
     "new get_by_id remove_by_id set_icon set_menu set_tooltip set_title set_visible set_temp_dir_path "
     "set_icon_as_template set_icon_with_as_template set_show_menu_on_left_click"},
    {"core:webview",
     "clear_all_browsing_data create_webview create_webview_window get_all_webviews internal_toggle_devtools "
     "print reparent set_webview_auto_resize set_webview_background_color set_webview_focus "
     "set_webview_position set_webview_size set_webview_zoom webview_close webview_hide webview_position "
     "webview_show webview_size",
     "get_all_webviews webview_position webview_size internal_toggle_devtools"},
    {"core:window",
     "activity_name available_monitors center close create current_monitor cursor_position destroy "
     "get_all_windows hide inner_position inner_size internal_toggle_maximize is_always_on_top is_closable "
     "is_decorated is_enabled is_focused is_fullscreen is_maximizable is_maximized is_minimizable "
     "is_minimized is_resizable is_visible maximize minimize monitor_from_point outer_position outer_size "
     "primary_monitor request_user_attention scale_factor scene_identifier set_always_on_bottom "
     "set_always_on_top set_background_color set_badge_count set_badge_label set_closable "
     "set_content_protected set_cursor_grab set_cursor_icon set_cursor_position set_cursor_visible "
     "set_decorations set_effects set_enabled set_focus set_focusable set_fullscreen set_icon "
     "set_ignore_cursor_events set_max_size set_maximizable set_min_size set_minimizable set_overlay_icon "
     "set_position set_progress_bar set_resizable set_shadow set_simple_fullscreen set_size "
     "set_size_constraints set_skip_taskbar set_theme set_title set_title_bar_style "
     "set_visible_on_all_workspaces show start_dragging start_resize_dragging theme title toggle_maximize "
     "unmaximize unminimize",
     "get_all_windows scale_factor inner_position outer_position inner_size outer_size is_fullscreen "
     "is_minimized is_maximized is_focused is_decorated is_resizable is_maximizable is_minimizable "
     "is_closable is_visible is_enabled title current_monitor primary_monitor monitor_from_point "
     "available_monitors cursor_position theme is_always_on_top activity_name scene_identifier "
     "internal_toggle_maximize"},
    {"dialog", "message open save", "message save open"},
    {"http", "fetch fetch_cancel fetch_cancel_body fetch_read_body fetch_send",
     "fetch fetch_cancel fetch_send fetch_read_body fetch_cancel_body"},
    {"log", "log", "log"},
    {"moteur-mobile", "dossier_telechargement_mobile obtenir_infos_mobile telecharger_video_mobile verifier_moteur",
     "verifier_moteur telecharger_video_mobile obtenir_infos_mobile dossier_telechargement_mobile"},
    {"navigateur-mobile",
     "afficher maj_couleurs masquer precedent reafficher recharger register_listener remove_listener suivant",
     "afficher reafficher masquer precedent suivant recharger maj_couleurs register_listener remove_listener"},
    {"notification",
     "batch cancel check_permissions create_channel delete_channel get_active get_pending "
     "is_permission_granted list_channels notify permission_state register_action_types register_listener "
     "remove_active request_permission show",
     "is_permission_granted request_permission notify register_action_types register_listener cancel "
     "get_pending remove_active get_active check_permissions show batch list_channels delete_channel "
     "create_channel permission_state"},
    {"opener", "open_path open_url reveal_item_in_dir", "open_url reveal_item_in_dir allow-default-urls"},
    {"process", "exit restart", "exit restart"},
    // The update command is named after the application; its default set names the
    // permission that exists, which the grant of the update-and-install step relies on.
    {"updater", "check install raduveva raduveva_and_install", "check raduveva install raduveva_and_install"},
};

// The words are views into `texte`, not copies, so the text must outlive them, as the table's
// literals do.
std::vector<std::string_view> mots(std::string_view texte) {
  std::vector<std::string_view> r;
  std::size_t i = 0;
  while (i < texte.size()) {
    auto j = texte.find(' ', i);
    // The end of the text counts as a separator; `i` then lands past the size and the loop ends
    // after the last word.
    if (j == std::string_view::npos) j = texte.size();
    // A leading or doubled space gives j equal to i, and no empty word is stored.
    if (j > i) r.push_back(texte.substr(i, j - i));
    i = j + 1;
  }
  return r;
}

// read_image becomes read-image for the permission identifier; the command lists keep the
// underscore form.
std::string tirets(std::string_view commande) {
  std::string r(commande);
  for (auto& c : r)
    if (c == '_') c = '-';
  return r;
}

Json entree_url(std::string_view motif) { return Json{{"url", std::string(motif)}}; }

Manifestes construire_manifestes() {
  Manifestes m;
  for (const auto& s : SOURCES) {
    PermissionManifest pm;
    for (auto c : mots(s.commandes)) {
      Permission a{"allow-" + tirets(c), {std::string(c)}, {}, std::nullopt, std::nullopt};
      Permission d{"deny-" + tirets(c), {}, {std::string(c)}, std::nullopt, std::nullopt};
      // The key is copied before the permission is moved from, because emplace passes both by
      // reference and the pair builds its key first.
      pm.permissions.emplace(a.identifiant, std::move(a));
      pm.permissions.emplace(d.identifiant, std::move(d));
    }
    PermissionSet defaut{"default", {}};
    for (auto membre : mots(s.defaut)) {
      // read_text becomes allow-read-text, while core:path:default and allow-default-urls pass
      // unchanged. A wrong member name would go unnoticed here, since the expansion skips what it
      // cannot find.
      bool tel_quel = membre.find(':') != std::string_view::npos || membre.starts_with("allow-") ||
                      membre.starts_with("deny-");
      defaut.membres.push_back(tel_quel ? std::string(membre) : "allow-" + tirets(membre));
    }
    pm.ensemble_defaut = std::move(defaut);
    m.emplace(std::string(s.cle), std::move(pm));
  }
  // The question boxes of the dialog script go through `message`.
  auto& dialog = m.at("dialog").permissions;
  // A grant of dialog:allow-ask lands on the key plugin:dialog|message. These four permissions are
  // added after the default set was built and are not members of it.
  for (std::string_view q : {"ask", "confirm"}) {
    dialog.emplace("allow-" + std::string(q), Permission{"allow-" + std::string(q), {"message"}, {}, {}, {}});
    dialog.emplace("deny-" + std::string(q), Permission{"deny-" + std::string(q), {}, {"message"}, {}, {}});
  }
  // Carries address patterns but no command, so expanding it adds no entry to the command tables.
  // The opener's default set names it as a member.
  m.at("opener").permissions.emplace(
      "allow-default-urls",
      Permission{"allow-default-urls", {}, {},
                 std::vector<Json>{entree_url("mailto:*"), entree_url("tel:*"), entree_url("http://*"),
                                   entree_url("https://*")},
                 std::nullopt});
  return m;
}

// The set named default is held apart from the map of named sets. The result points into the
// manifest, or is null when there is no such set.
const PermissionSet* ensemble(const PermissionManifest& m, std::string_view id) {
  if (id == "default") return m.ensemble_defaut ? &*m.ensemble_defaut : nullptr;
  auto it = m.ensembles.find(std::string(id));
  return it == m.ensembles.end() ? nullptr : &it->second;
}

// The manifest key a reference's permissions belong to, followed through nested sets.
struct Developpe {
  // The manifest in which the permission was found, not the one the reference named: core:default
  // ends in permissions of core:path, core:event and others, and the command key is made from
  // this.
  std::string cle;
  // Points into the manifests, which must stay alive while the result is in use.
  const Permission* permission;
};

// Walks depth first and appends in member order. core:default goes from the core set at depth 0 to
// core:path:default at depth 1 and allow-resolve-directory at depth 2. A permission reached by two
// paths is appended twice.
void developper_avec_cle(const Manifestes& manifestes, std::string_view cle, std::string_view id,
                         std::vector<Developpe>& sortie, int profondeur) {
  // Sets may name other sets, so a loop among them would recurse without end. The test is on depth
  // alone: a chain without a loop also throws once it goes deeper than 16.
  if (profondeur > 16) throw std::logic_error("permission set cycle at " + std::string(cle));
  auto m = manifestes.find(std::string(cle));
  // An unknown key adds nothing; resoudre_acces objects only when the whole reference comes out
  // empty.
  if (m == manifestes.end()) return;
  // Permissions are looked up before sets, so a permission wins over a set of the same name in its
  // manifest.
  if (auto p = m->second.permissions.find(std::string(id)); p != m->second.permissions.end()) {
    sortie.push_back({std::string(cle), &p->second});
    return;
  }
  const PermissionSet* s = ensemble(m->second, id);
  if (!s) return;
  for (const auto& membre : s->membres) {
    // The last colon divides key from identifier because keys contain colons too:
    // core:path:default gives core:path and default. A member without a colon stays in the current
    // manifest.
    auto deux_points = membre.rfind(':');
    if (deux_points == std::string::npos) developper_avec_cle(manifestes, cle, membre, sortie, profondeur + 1);
    else
      developper_avec_cle(manifestes, std::string_view(membre).substr(0, deux_points),
                          std::string_view(membre).substr(deux_points + 1), sortie, profondeur + 1);
  }
}

// Without a colon the default set is meant: dialog gives dialog and default. core:window, however,
// reads as the identifier window in core, so a nested key needs its :default spelled out.
std::pair<std::string_view, std::string_view> scinder(std::string_view reference) {
  auto deux_points = reference.rfind(':');
  if (deux_points == std::string_view::npos) return {reference, "default"};
  return {reference.substr(0, deux_points), reference.substr(deux_points + 1)};
}

}  // namespace

// Compares bytes. With a*bc against abbc, the star first takes nothing, b matches, then c fails on
// the second b; the star is widened by one byte and bc matches the rest.
bool correspond_glob(std::string_view motif, std::string_view texte) {
  // Iterative match with one back-tracking point: linear enough for labels and URLs.
  std::size_t m = 0, t = 0, etoile = std::string_view::npos, reprise = 0;
  while (t < texte.size()) {
    // Tested before the literal comparison, so a star in the pattern is a wildcard even where the
    // text holds a star too.
    if (m < motif.size() && motif[m] == '*') {
      while (m < motif.size() && motif[m] == '*') ++m;
      etoile = m;
      reprise = t;
    } else if (m < motif.size() && (motif[m] == '?' || motif[m] == texte[t])) {
      ++m;
      ++t;
    } else if (etoile != std::string_view::npos) {
      // Back to just after the last star, which now swallows one more byte. Earlier stars are not
      // revisited.
      m = etoile;
      t = ++reprise;
    } else {
      return false;
    }
  }
  while (m < motif.size() && motif[m] == '*') ++m;
  // The text is used up, so anything left in the pattern other than stars is a failure. An empty
  // pattern matches an empty text alone.
  return m == motif.size();
}

bool MotifLabel::correspond(std::string_view label) const { return correspond_glob(motif_, label); }

// core:window and close give plugin:window|close. The plain key core has no colon and keeps its
// name.
std::string cle_commande_plugin(std::string_view cle_manifeste, std::string_view commande) {
  if (cle_manifeste.starts_with("core:")) cle_manifeste.remove_prefix(5);
  return "plugin:" + std::string(cle_manifeste) + "|" + std::string(commande);
}

std::vector<const Permission*> developper_reference(const Manifestes& manifestes, std::string_view reference) {
  std::vector<Developpe> d;
  auto [cle, id] = scinder(reference);
  developper_avec_cle(manifestes, cle, id, d, 0);
  std::vector<const Permission*> r;
  for (const auto& e : d) r.push_back(e.permission);
  return r;
}

std::string url_api_depots() { return reglage("VANTELOR_URL_API_DEPOTS", "https://api.github.com"); }
std::string url_builds_ffmpeg() { return reglage("VANTELOR_URL_BUILDS_FFMPEG", "https://johnvansickle.com"); }

// What the windows hold: the umbrella default set, a few single permissions, the default
// sets of the plugins the interface uses. The scoped lines come first so that their
// commands take the scope ids 1 (open_url) then 2 to 6 (the fetch commands).
std::vector<OctroiPermission> octrois_application() {
  std::vector<Json> http{entree_url(url_api_depots() + "/*"), entree_url(url_builds_ffmpeg() + "/*")};
  std::vector<Json> liens{entree_url("https://*"), entree_url("https://**"), entree_url("http://*"),
                          entree_url("http://**")};
  // The single window permissions are listed because the default set of core:window lacks those
  // commands, and clipboard reading because that plugin's default set is empty. For dialog and
  // process one command is granted in place of the wider default set. A new scoped line above the
  // others would shift the scope ids.
  return {
      {"opener:allow-open-url", std::move(liens)},
      {"http:default", std::move(http)},
      {"core:default", std::nullopt},
      {"core:window:allow-close", std::nullopt},
      {"core:window:allow-minimize", std::nullopt},
      {"core:window:allow-set-fullscreen", std::nullopt},
      {"core:window:allow-start-dragging", std::nullopt},
      {"core:window:allow-start-resize-dragging", std::nullopt},
      {"core:window:allow-toggle-maximize", std::nullopt},
      {"core:window:allow-unmaximize", std::nullopt},
      {"clipboard-manager:allow-read-text", std::nullopt},
      {"dialog:allow-open", std::nullopt},
      {"moteur-mobile:default", std::nullopt},
      {"navigateur-mobile:default", std::nullopt},
      {"notification:default", std::nullopt},
      {"updater:default", std::nullopt},
      {"process:allow-restart", std::nullopt},
  };
}

ResolvedAccess resoudre_acces(const Manifestes& manifestes, const std::vector<OctroiPermission>& octrois,
                              const std::vector<std::string>& fenetres) {
  ResolvedAccess acces;
  std::uint64_t prochaine_portee = 1;
  // Adds one grant for one command key. The windows are the same for each call, which is why a
  // second unscoped grant can be dropped without loss.
  auto octroi = [&](std::map<std::string, std::vector<ResolvedGrant>>& table, const std::string& cle,
                    const std::optional<std::vector<Json>>& portee) {
    ResolvedGrant g;
    for (const auto& f : fenetres) g.fenetres.emplace_back(f);
    if (portee) {
      // Each scoped command gets its own id and its own copy of the list, even when several
      // commands come from the same reference.
      g.portee = prochaine_portee++;
      acces.portees_commandes.emplace(*g.portee, GrantScope{*portee, {}});
    }
    auto& grants = table[cle];
    // The same permission reached twice (through two sets) adds nothing.
    if (!g.portee && !grants.empty() && !grants.back().portee) return;
    // Scoped grants are appended even when the command already has one, and an unscoped grant is
    // still added after a scoped one.
    grants.push_back(std::move(g));
  };
  for (const auto& o : octrois) {
    std::vector<Developpe> permissions;
    auto [cle, id] = scinder(o.reference);
    developper_avec_cle(manifestes, cle, id, permissions, 0);
    // Stops a misspelt reference from passing as a grant that does nothing. A set without members
    // ends here too.
    if (permissions.empty()) throw std::logic_error("granted reference names nothing: " + o.reference);
    for (const auto& [cle_manifeste, p] : permissions) {
      for (const auto& c : p->commandes_autorisees)
        octroi(acces.commandes_autorisees, cle_commande_plugin(cle_manifeste, c), o.portee_autorisee);
      // Refusals carry no scope, whatever allow list the reference came with.
      for (const auto& c : p->commandes_refusees)
        octroi(acces.commandes_refusees, cle_commande_plugin(cle_manifeste, c), std::nullopt);
    }
  }
  return acces;
}

const Manifestes& manifestes_permissions() {
  // Initialised once, on the first call, even when threads race for it.
  static const Manifestes m = construire_manifestes();
  return m;
}

const ResolvedAccess& acces_resolu() {
  // The address settings are read during this first call, so environment changes made later have
  // no effect on the grants. If resolving throws, nothing is stored and the next call tries again.
  static const ResolvedAccess a = resoudre_acces(manifestes_permissions(), octrois_application(), {"main", "widget"});
  return a;
}
