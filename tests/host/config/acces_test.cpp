/*
 * Compares access decisions as exact text: refus_acces takes the resolved grants and one call, and
 * returns nothing when the call is admitted or the refusal message when it is not. The table tests
 * go through verdict, which uses the application's own grants, while the remote grant test builds
 * its grants by hand. The glob matcher is then tried alone. The last two tests read the plugin
 * configuration, first as built in and then with two environment variables set around a single
 * call.
 */
#include "config/acces.hpp"

#include <gtest/gtest.h>

#include "config/plugins.hpp"

namespace {

constexpr std::string_view PAGE = "app://localhost/index.html";
constexpr std::string_view WIDGET = "app://localhost/widget.html";
constexpr std::string_view SITE = "https://video.example/watch?v=1";

// Gives the text for names quoted whole. A name above 64 bytes is quoted cut, so the test of huge
// names builds its expected text itself.
std::string refus(std::string_view commande) { return "Command " + std::string(commande) + " not allowed by ACL"; }

// Passes the same label as window and as view, so a label grant on either one gives the same
// answer. A test that needs the two to differ calls refus_acces directly.
std::optional<std::string> verdict(std::string_view commande, std::string_view fenetre, std::string_view page) {
  return refus_acces(acces_resolu(), AppelAcces{commande, fenetre, fenetre, page});
}

}  // namespace

TEST(ControleAcces, qui_peut_appeler_quoi) {
  struct Cas {
    std::string_view commande, fenetre, page;
    bool admis;
  };
  // Label and page are separate conditions. A granted plugin command needs both, so "autre" is
  // refused even on the application's page, while an application command looks at the page alone
  // and is admitted from "autre". The host must match whole: a longer host that merely begins with
  // "localhost" is refused.
  const Cas cas[] = {
      {"plugin:window|close", "main", PAGE, true},
      {"plugin:window|close", "widget", WIDGET, true},
      {"plugin:window|is_maximized", "main", PAGE, true},
      {"plugin:app|version", "widget", WIDGET, true},
      {"plugin:menu|new", "main", PAGE, true},  // granted though nothing calls it
      {"plugin:window|set_size", "main", PAGE, false},
      {"plugin:window|show", "main", PAGE, false},
      {"plugin:window|hide", "widget", WIDGET, false},
      {"plugin:window|maximize", "main", PAGE, false},
      {"plugin:webview|create_webview", "main", PAGE, false},
      {"plugin:dialog|message", "main", PAGE, false},
      {"plugin:dialog|save", "main", PAGE, false},
      {"plugin:opener|open_path", "main", PAGE, false},
      {"plugin:opener|reveal_item_in_dir", "main", PAGE, false},
      {"plugin:process|exit", "main", PAGE, false},
      {"plugin:clipboard-manager|write_text", "main", PAGE, false},
      {"plugin:app|app_hide", "main", PAGE, false},
      {"plugin:log|log", "main", PAGE, false},
      {"plugin:window|close", "autre", PAGE, false},     // any other window label
      {"plugin:window|close", "mainx", PAGE, false},     // labels match whole
      {"plugin:window|close", "main", SITE, false},      // a remote page in the main window
      {"plugin:app|version", "main", "app://localhost.evil/index.html", false},
      {"plugin:app|version", "main", "http://127.0.0.1:8000/", false},
      {"lister_bibliotheque", "main", PAGE, true},       // application commands: own pages only
      {"lister_bibliotheque", "autre", PAGE, true},
      {"lister_bibliotheque", "main", SITE, false},
      {"telecharger_video_mobile_verifie", "main", "about:blank", false},
  };
  for (const auto& c : cas) {
    auto v = verdict(c.commande, c.fenetre, c.page);
    // An empty optional differs from any string, so the refused branch checks both that the call
    // is refused and how the refusal is worded.
    if (c.admis) EXPECT_EQ(v, std::nullopt) << c.commande << " " << c.fenetre << " " << c.page;
    else EXPECT_EQ(v, refus(c.commande)) << c.commande << " " << c.fenetre << " " << c.page;
  }
}

TEST(ControleAcces, plugin_sans_manifeste_introuvable) {
  // These names lead to no known plugin, including one without a "|" and one with an empty plugin
  // part, and the message says "not found" rather than "not allowed".
  for (std::string_view c : {"plugin:nope|x", "plugin:nope", "plugin:core|default", "plugin:|close"})
    EXPECT_EQ(verdict(c, "main", PAGE), "Command " + std::string(c) + " not found") << c;
  // The longer "core:window" spelling is recognised, hence the other message, but it does not
  // inherit the grant that "plugin:window|close" has.
  EXPECT_EQ(verdict("plugin:core:window|close", "main", PAGE), refus("plugin:core:window|close"));
}

// A refused name is quoted cut, as an unknown command's is: its first 64 bytes (on a
// character boundary), "…" and its length.
TEST(ControleAcces, nom_immense_cite_coupe) {
  const std::string mio(1 << 20, 'x');
  // The prefix takes 11 bytes and each accented letter 2, so byte 64 falls inside a letter. The
  // cut must step back to 63 bytes: 11 + 26 * 2.
  std::string accents = "plugin:nop|";
  while (accents.size() < (1 << 20)) accents += "\u00e9";
  struct Cas {
    std::string commande;
    std::string_view page;
    std::string debut, fin;
  };
  // Each expected beginning adds up to the 64 byte limit: 12 + 52 for the unknown plugin, 14 + 50
  // for the known one. The length quoted is that of the full name, in bytes.
  const Cas cas[] = {
      {"plugin:nope|" + mio, PAGE, "plugin:nope|" + mio.substr(0, 52), " not found"},
      {accents, PAGE, accents.substr(0, 63), " not found"},
      {"plugin:window|" + mio, PAGE, "plugin:window|" + mio.substr(0, 50), " not allowed by ACL"},
      {mio, SITE, mio.substr(0, 64), " not allowed by ACL"},
  };
  for (const auto& c : cas)
    EXPECT_EQ(verdict(c.commande, "main", c.page),
              "Command " + c.debut + "\u2026 (" + std::to_string(c.commande.size()) + " bytes)" + c.fin)
        << c.debut;
}

TEST(ControleAcces, grant_distant_admet_les_pages_de_son_motif) {
  ResolvedAccess a;
  ResolvedGrant g;
  g.contexte = ContexteGrant::distant;
  g.motif_url = "https://confiance.example/*";
  // The pattern is held against the view's label. The window stays "main" in each call below,
  // which does not match it, so only the view can open this grant.
  g.vues.emplace_back("navigateur-*");
  a.commandes_autorisees["plugin:event|emit"].push_back(g);
  auto v = [&](std::string_view vue, std::string_view page) {
    return refus_acces(a, AppelAcces{"plugin:event|emit", "main", vue, page});
  };
  EXPECT_EQ(v("navigateur-1", "https://confiance.example/p"), std::nullopt);
  EXPECT_EQ(v("navigateur-1", "https://autre.example/p"), refus("plugin:event|emit"));
  EXPECT_EQ(v("main", "https://confiance.example/p"), refus("plugin:event|emit"));
  EXPECT_EQ(v("navigateur-1", PAGE), refus("plugin:event|emit"));  // a remote grant is not a local one
}

TEST(Glob, motifs_entiers) {
  struct Cas {
    std::string_view motif, texte;
    bool attendu;
  };
  const Cas cas[] = {
      {"main", "main", true},     {"main", "main2", false},   {"main", "", false},
      {"*", "", true},            {"https://*", "https://a/b/c", true}, {"https://*", "http://a", false},
      {"https://**", "https://", true}, {"a?c", "abc", true}, {"a?c", "ac", false},
      {"https://h/*", "https://h/", true}, {"https://h/*", "https://h", false},
      {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac", false},
  };
  for (const auto& c : cas) EXPECT_EQ(correspond_glob(c.motif, c.texte), c.attendu) << c.motif << " ~ " << c.texte;
}

TEST(ConfigurationPlugins, seul_l_updater_recoit_son_adresse_et_sa_cle) {
  Json c = configuration_plugins();
  ASSERT_EQ(c.size(), 1u);
  const Json& u = c.at("updater");
  std::vector<std::string> membres;
  for (const auto& [k, v] : u.items()) membres.push_back(k);
  EXPECT_EQ(membres, (std::vector<std::string>{"endpoints", "pubkey"}));
  ASSERT_EQ(u.at("endpoints").size(), 1u);
  // Reading a missing key with [] on a const object is undefined, so the at() call above must come
  // first: it throws if the key is absent.
  std::string adresse = u["endpoints"][0];
  EXPECT_TRUE(adresse.starts_with("https://"));
  EXPECT_TRUE(adresse.ends_with("/updates/latest.json"));
  EXPECT_EQ(adresse.find('?'), std::string::npos);
  EXPECT_EQ(adresse.size(), 84u);
  std::string cle = u.at("pubkey");
  // A padded base64 text has a length divisible by 4, as 152 is. The search below checks the
  // alphabet only and decodes nothing.
  EXPECT_EQ(cle.size(), 152u);
  EXPECT_EQ(cle.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="), std::string::npos);
}

TEST(ConfigurationPlugins, adresse_et_cle_se_reglent_par_l_environnement) {
  setenv("VANTELOR_MISE_A_JOUR_URL", "http://127.0.0.1:9/updates/latest.json", 1);
  setenv("VANTELOR_MISE_A_JOUR_CLE", "Y2xl", 1);
  Json c = configuration_plugins();
  // Both variables are removed before the checks, because the last one calls
  // configuration_plugins() again and expects the built-in key. This also shows that the
  // environment is read at each call, not kept from the first.
  unsetenv("VANTELOR_MISE_A_JOUR_URL");
  unsetenv("VANTELOR_MISE_A_JOUR_CLE");
  EXPECT_EQ(c["updater"]["endpoints"][0], "http://127.0.0.1:9/updates/latest.json");
  EXPECT_EQ(c["updater"]["pubkey"], "Y2xl");
  EXPECT_NE(configuration_plugins()["updater"]["pubkey"], "Y2xl");
}
