/*
 * Pins two tables built by the permission code: the manifests, which map a plugin key to its
 * permissions and default set, and the resolved access, which maps a full command key to its
 * grants. The Manifestes tests check counts, order and how a textual reference expands into
 * permissions. The Grants tests then compare the resolved result with a hand-written list of
 * commands, windows and URL scopes. Most comparisons are exact and ordered, so adding, removing or
 * moving a permission or a grant means updating the expected values here.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "config/permissions.hpp"

namespace {

// Splits on whitespace, so cles("app", "name version") gives "plugin:app|name" and
// "plugin:app|version". The long lists below are adjacent string literals: each piece needs its
// trailing space, or the last name of one piece would fuse with the first name of the next.
std::vector<std::string> cles(const std::string& plugin, const std::string& commandes) {
  std::vector<std::string> r;
  std::istringstream s(commandes);
  for (std::string c; s >> c;) r.push_back("plugin:" + plugin + "|" + c);
  return r;
}

}  // namespace

// The totals come from the per-key table at the end: its first ten rows add up to 182
// (12+0+30+8+10+44+16+2+24+36) and the other ten to 255, hence 437. A new permission therefore
// changes its own row, the total and, for a key up to core:webview, the partial sum too.
TEST(Manifestes, comptes_et_ordre_des_cles) {
  const auto& m = manifestes_permissions();
  std::vector<std::string> attendues{"clipboard-manager", "core", "core:app", "core:event", "core:image",
                                     "core:menu", "core:path", "core:resources", "core:tray", "core:webview",
                                     "core:window", "dialog", "http", "log", "moteur-mobile",
                                     "navigateur-mobile", "notification", "opener", "process", "updater"};
  std::vector<std::string> vues;
  std::size_t total = 0, dix_premiers = 0;
  for (const auto& [cle, manifeste] : m) {
    vues.push_back(cle);
    total += manifeste.permissions.size();
    // The key has just been pushed, so the tenth one still counts: the partial sum runs from
    // clipboard-manager through core:webview.
    if (vues.size() <= 10) dix_premiers += manifeste.permissions.size();
    EXPECT_TRUE(manifeste.ensembles.empty()) << cle;
    // An assertion rather than an expectation, because the next line dereferences the default set.
    ASSERT_TRUE(manifeste.ensemble_defaut) << cle;
    EXPECT_EQ(manifeste.ensemble_defaut->identifiant, "default");
    // Byte order puts every allow- before every deny-.
    bool refus_vu = false;
    for (const auto& [id, p] : manifeste.permissions) {
      EXPECT_EQ(id, p.identifiant);
      if (id.starts_with("deny-")) refus_vu = true;
      else EXPECT_FALSE(refus_vu) << cle << " " << id;
    }
  }
  EXPECT_EQ(vues, attendues);
  EXPECT_EQ(total, 437u);
  EXPECT_EQ(dix_premiers, 182u);
  std::map<std::string, std::size_t> par_cle{{"clipboard-manager", 12}, {"core", 0},      {"core:app", 30},
                                              {"core:event", 8},         {"core:image", 10}, {"core:menu", 44},
                                              {"core:path", 16},         {"core:resources", 2}, {"core:tray", 24},
                                              {"core:webview", 36},      {"core:window", 156}, {"dialog", 10},
                                              {"http", 10},              {"log", 2},         {"moteur-mobile", 8},
                                              {"navigateur-mobile", 18}, {"notification", 32}, {"opener", 7},
                                              {"process", 4},            {"updater", 8}};
  for (const auto& [cle, n] : par_cle) EXPECT_EQ(m.at(cle).permissions.size(), n) << cle;
}

// Members are written in two ways: "core" lists full references such as "core:menu:default", to be
// expanded against the whole table, while the others list bare identifiers looked up in their own
// manifest. No default set may contain a deny- permission.
TEST(Manifestes, chaque_membre_d_un_ensemble_defaut_nomme_une_permission_de_son_manifeste) {
  for (const auto& [cle, manifeste] : manifestes_permissions()) {
    for (const auto& membre : manifeste.ensemble_defaut->membres) {
      if (cle == "core") {
        // The umbrella set names the nine feature sets, each of which exists.
        EXPECT_TRUE(membre.starts_with("core:") && membre.ends_with(":default")) << membre;
        EXPECT_FALSE(developper_reference(manifestes_permissions(), membre).empty()) << membre;
      } else {
        EXPECT_TRUE(manifeste.permissions.contains(membre)) << cle << " " << membre;
        EXPECT_TRUE(membre.starts_with("allow-")) << cle << " " << membre;
      }
    }
  }
}

TEST(Manifestes, ensembles_defaut_dans_leur_ordre_range) {
  const auto& m = manifestes_permissions();
  // Returns a copy of the members. The loop at the end of this test can walk it directly, since a
  // range-for keeps the returned temporary alive until it finishes.
  auto defaut = [&](const char* cle) { return m.at(cle).ensemble_defaut->membres; };
  EXPECT_EQ(defaut("http"), (std::vector<std::string>{"allow-fetch", "allow-fetch-cancel", "allow-fetch-send",
                                                      "allow-fetch-read-body", "allow-fetch-cancel-body"}));
  EXPECT_EQ(defaut("opener"),
            (std::vector<std::string>{"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"}));
  EXPECT_EQ(defaut("dialog"), (std::vector<std::string>{"allow-message", "allow-save", "allow-open"}));
  EXPECT_EQ(defaut("updater"), (std::vector<std::string>{"allow-check", "allow-raduveva", "allow-install",
                                                         "allow-raduveva-and-install"}));
  EXPECT_EQ(defaut("core:window").size(), 28u);
  EXPECT_EQ(defaut("core:window").front(), "allow-get-all-windows");
  EXPECT_EQ(defaut("core:window").back(), "allow-internal-toggle-maximize");
  EXPECT_EQ(defaut("core:app").size(), 8u);
  EXPECT_TRUE(defaut("clipboard-manager").empty());
  EXPECT_EQ(defaut("navigateur-mobile").back(), "allow-remove-listener");
  // Setters stay out of the default set, so a window setter such as set_fullscreen, expected among
  // the grants below, has to be granted separately.
  for (const auto& membre : defaut("core:window")) EXPECT_FALSE(membre.starts_with("allow-set-")) << membre;
}

// The plugin key may itself contain a colon: "core:menu:allow-remove" is key "core:menu" and
// identifier "allow-remove". The identifier must match whole: "allow-remove" yields remove and not
// remove_at. An unknown reference expands to an empty list instead of failing, and a permission's
// name need not be its command's, as allow-ask gives message.
TEST(Manifestes, references_et_identifiants_pris_en_entier) {
  const auto& m = manifestes_permissions();
  struct Cas {
    std::string reference;
    std::vector<std::string> autorisees, refusees;
  };
  const Cas cas[] = {
      {"core:menu:allow-remove", {"remove"}, {}},
      {"core:tray:allow-set-icon", {"set_icon"}, {}},
      {"core:webview:allow-webview-position", {"webview_position"}, {}},
      {"core:menu:allow-set-as-windows-menu-for-nsapp", {"set_as_windows_menu_for_nsapp"}, {}},
      {"core:window:allow-internal-toggle-maximize", {"internal_toggle_maximize"}, {}},
      {"core:window:deny-unminimize", {}, {"unminimize"}},
      {"dialog:allow-ask", {"message"}, {}},
      {"dialog:allow-confirm", {"message"}, {}},
      {"dialog:deny-confirm", {}, {"message"}},
      {"core:image:allow-new", {"new"}, {}},
      {"clipboard-manager:default", {}, {}},
      {"core:window:allow-internal_toggle_maximize", {}, {}},  // underscores name nothing
      {"core:allow-close", {}, {}},                            // the umbrella holds no permission
      {"core:app:default", {"version", "name", "toolkit_version", "identifier", "bundle_type",
                            "register_listener", "remove_listener", "supports_multiple_windows"}, {}},
  };
  for (const auto& c : cas) {
    // Gathers the commands of every permission in the expansion, in order. For core:app:default
    // that is the order of the set, with version first, and not the alphabet.
    std::vector<std::string> a, r;
    for (const auto* p : developper_reference(m, c.reference)) {
      a.insert(a.end(), p->commandes_autorisees.begin(), p->commandes_autorisees.end());
      r.insert(r.end(), p->commandes_refusees.begin(), p->commandes_refusees.end());
    }
    EXPECT_EQ(a, c.autorisees) << c.reference;
    EXPECT_EQ(r, c.refusees) << c.reference;
  }
  // core:app brings 8 of these and core:window 28, as checked in the preceding test, which leaves
  // 56 for the other seven sets.
  EXPECT_EQ(developper_reference(m, "core:default").size(), 92u);  // the nine feature sets

  // This permission carries a URL scope and no command, so it cannot open anything by itself:
  // open_url has to be allowed by another permission. It has no deny- counterpart, which fits
  // opener's odd count of 7.
  const auto& ouvreur = m.at("opener").permissions.at("allow-default-urls");
  EXPECT_TRUE(ouvreur.commandes_autorisees.empty() && ouvreur.commandes_refusees.empty());
  ASSERT_TRUE(ouvreur.portee_autorisee);
  EXPECT_EQ(Json(*ouvreur.portee_autorisee).dump(),
            R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},{"url":"https://*"}])");
  EXPECT_FALSE(ouvreur.portee_refusee);
  EXPECT_FALSE(m.at("opener").permissions.contains("deny-default-urls"));
  // Counts the permissions whose whole allowed list is message. allow-ask and allow-confirm from
  // the table above are two of the three; deny-confirm is not counted, since it names message on
  // the refused side.
  std::size_t autorisent_message = 0;
  for (const auto& [id, p] : m.at("dialog").permissions)
    if (p.commandes_autorisees == std::vector<std::string>{"message"}) ++autorisent_message;
  EXPECT_EQ(autorisent_message, 3u);
}

TEST(Grants, les_141_commandes_aux_fenetres_main_et_widget_pages_locales) {
  const auto& a = acces_resolu();
  std::vector<std::string> attendues;
  // Takes the plugin name as it appears in command keys, where the "core:" prefix is gone: a
  // permission of core:menu ends up as "plugin:menu|append".
  auto ajouter = [&](const char* p, const char* c) {
    auto v = cles(p, c);
    attendues.insert(attendues.end(), v.begin(), v.end());
  };
  ajouter("app", "bundle_type identifier name register_listener remove_listener supports_multiple_windows "
                 "toolkit_version version");
  ajouter("clipboard-manager", "read_text");
  // Only open is granted, although dialog's default set has three members: the grants are chosen
  // command by command here, not taken from that set.
  ajouter("dialog", "open");
  ajouter("event", "emit emit_to listen unlisten");
  ajouter("http", "fetch fetch_cancel fetch_cancel_body fetch_read_body fetch_send");
  ajouter("image", "from_bytes from_path new rgba size");
  ajouter("menu", "append create_default get insert is_checked is_enabled items new popup prepend remove "
                  "remove_at set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu "
                  "set_as_windows_menu_for_nsapp set_checked set_enabled set_icon set_text text");
  ajouter("moteur-mobile", "dossier_telechargement_mobile obtenir_infos_mobile telecharger_video_mobile verifier_moteur");
  ajouter("navigateur-mobile",
          "afficher maj_couleurs masquer precedent reafficher recharger register_listener remove_listener suivant");
  ajouter("notification", "batch cancel check_permissions create_channel delete_channel get_active get_pending "
                          "is_permission_granted list_channels notify permission_state register_action_types "
                          "register_listener remove_active request_permission show");
  ajouter("opener", "open_url");
  ajouter("path", "basename dirname extname is_absolute join normalize resolve resolve_directory");
  ajouter("process", "restart");
  ajouter("resources", "close");
  ajouter("tray", "get_by_id new remove_by_id set_icon set_icon_as_template set_icon_with_as_template set_menu "
                  "set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip set_visible");
  ajouter("updater", "check install raduveva raduveva_and_install");
  ajouter("webview", "get_all_webviews internal_toggle_devtools webview_position webview_size");
  ajouter("window", "activity_name available_monitors close current_monitor cursor_position get_all_windows "
                    "inner_position inner_size internal_toggle_maximize is_always_on_top is_closable is_decorated "
                    "is_enabled is_focused is_fullscreen is_maximizable is_maximized is_minimizable is_minimized "
                    "is_resizable is_visible minimize monitor_from_point outer_position outer_size "
                    "primary_monitor scale_factor scene_identifier set_fullscreen start_dragging "
                    "start_resize_dragging theme title toggle_maximize unmaximize");
  // The resolved keys come out in byte order, so the expected ones are sorted the same way and the
  // order of the calls above does not matter.
  std::sort(attendues.begin(), attendues.end());
  std::vector<std::string> vues;
  for (const auto& [cle, grants] : a.commandes_autorisees) {
    vues.push_back(cle);
    // Exactly one grant per command, even where several permissions could lead to it. This must
    // stop the test on failure, because front() is read next; the same goes for the two windows
    // below.
    ASSERT_EQ(grants.size(), 1u) << cle;
    const auto& g = grants.front();
    EXPECT_EQ(g.contexte, ContexteGrant::local);
    ASSERT_EQ(g.fenetres.size(), 2u);
    EXPECT_EQ(g.fenetres[0].texte(), "main");
    EXPECT_EQ(g.fenetres[1].texte(), "widget");
    EXPECT_TRUE(g.vues.empty());
  }
  // The 141 are 35 window commands plus 106 for the plugins listed before it.
  EXPECT_EQ(vues.size(), 141u);
  EXPECT_EQ(vues, attendues);
  // No command is refused and no scope is global, so each scope checked in the next test hangs on
  // a command.
  EXPECT_TRUE(a.commandes_refusees.empty());
  EXPECT_TRUE(a.portees_globales.empty());
  EXPECT_FALSE(a.commandes_application_gouvernees);
}

// The order of the rows matters, since scopes are numbered from 1 along them: open_url has 1,
// fetch 2, fetch_cancel 3, up to fetch_cancel_body with 6. The http rows follow the order of that
// plugin's default set, not the alphabet. open_url accepts only http and https patterns; the
// mailto and tel entries of allow-default-urls are absent.
TEST(Grants, six_portees_une_par_commande) {
  const auto& a = acces_resolu();
  const std::string api = url_api_depots() + "/*", ffmpeg = url_builds_ffmpeg() + "/*";
  const std::pair<std::string, std::vector<std::string>> attendues[] = {
      {"plugin:opener|open_url", {"https://*", "https://**", "http://*", "http://**"}},
      {"plugin:http|fetch", {api, ffmpeg}},
      {"plugin:http|fetch_cancel", {api, ffmpeg}},
      {"plugin:http|fetch_send", {api, ffmpeg}},
      {"plugin:http|fetch_read_body", {api, ffmpeg}},
      {"plugin:http|fetch_cancel_body", {api, ffmpeg}},
  };
  ASSERT_EQ(a.portees_commandes.size(), 6u);
  std::uint64_t id = 1;
  for (const auto& [commande, urls] : attendues) {
    const auto& g = a.commandes_autorisees.at(commande).front();
    // The scope number is optional, and an empty one never equals id, so a command without a scope
    // stops here before the lookup by number.
    ASSERT_EQ(g.portee, id) << commande;
    const auto& p = a.portees_commandes.at(id);
    std::vector<std::string> vues;
    for (const auto& e : p.autorises) vues.push_back(e.at("url"));
    EXPECT_EQ(vues, urls) << commande;
    EXPECT_TRUE(p.refuses.empty());
    ++id;
  }
  // Looks for scopes outside the table: has_value adds 0 or 1 per command, so a total of six means
  // the other 135 commands have none. Reading the first grant is enough, as the preceding test
  // allows one each.
  std::size_t avec_portee = 0;
  for (const auto& [cle, grants] : a.commandes_autorisees) avec_portee += grants.front().portee.has_value();
  EXPECT_EQ(avec_portee, 6u);
}
