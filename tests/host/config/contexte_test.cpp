/*
 * Checks the web resources served by ressources_www() against the source files they are built
 * from, then the application context made with them. The suite tests read app-suite.js as data
 * through lire_tete_suite, rebuild the page or the joined scripts from it, and compare the result
 * with the fragments listed in the order files. Those files are read under RADUVEVA_SOURCE when
 * the tests run, so the source tree must be present. Other tests cover lookup by key, the
 * compressed streams and the script hashes.
 */
#include "config/contexte.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dossier_temporaire.hpp"


namespace {
// The fragments an order file lists, joined as they are ("suite:" ones in their place too).
std::string fragments_joints(const char* ordre) {
  // A fragment that cannot be opened adds an empty text here instead of stopping, so it shows up
  // only as a difference in the caller's comparison.
  std::istringstream liste(lire_fichier_test(std::string(RADUVEVA_SOURCE "/www/") + ordre));
  std::string ligne, joint;
  while (std::getline(liste, ligne)) {
    if (ligne.empty() || ligne[0] == '#') continue;
    if (ligne.starts_with("suite:")) ligne.erase(0, 6);
    joint += lire_fichier_test(std::string(RADUVEVA_SOURCE "/www/") + ligne);
  }
  return joint;
}

// app-suite.js: arriverSuite([<markup groups, one a line>], [<the suite's other scripts>]);
struct TeteSuite {
  // Markup already decoded from JSON. A group's index is the number written in the page's matching
  // template.
  std::vector<std::string> groupes;
  // File names without the leading slash that resource keys need, so callers add it.
  std::vector<std::string> scripts;
};

// Finds the two lists by the fixed text around them and parses the pieces as JSON. An unexpected
// layout records a failure and returns empty lists, since ASSERT macros cannot be used in a
// function that returns a value.
TeteSuite lire_tete_suite(const std::string& tete) {
  TeteSuite t;
  const std::string debut = "arriverSuite([\n", milieu = "], [";
  EXPECT_TRUE(tete.starts_with(debut)) << tete.substr(0, 100);
  auto fin = tete.find("\n" + milieu);
  if (!tete.starts_with(debut) || fin == std::string::npos || !tete.ends_with("]);\n")) {
    ADD_FAILURE() << "app-suite.js inattendu";
    return t;
  }
  // The length runs to fin + 1 to keep the newline closing the last group. JSON escapes newlines
  // inside a string, so one line is one whole group, and its final comma is dropped before
  // parsing.
  std::istringstream lignes(tete.substr(debut.size(), fin + 1 - debut.size()));
  for (std::string l; std::getline(lignes, l);) {
    EXPECT_TRUE(l.ends_with(","));
    t.groupes.push_back(nlohmann::json::parse(l.substr(0, l.size() - 1)).get<std::string>());
  }
  // The start lands on the "[" that ends milieu, and removing the three characters ");\n" leaves
  // the closing "]", so what remains is a complete JSON array.
  auto noms = tete.substr(fin + 1 + milieu.size() - 1);
  t.scripts = nlohmann::json::parse(noms.substr(0, noms.size() - 3)).get<std::vector<std::string>>();
  return t;
}
}  // namespace

// The page holds an empty template where each group of the suite's markup goes, and the
// suite's first script hands the groups in: put back, they give the whole page.
TEST(Ressources, marquage_de_la_suite_dans_son_script) {
  const auto& r = ressources_www();
  auto page = r.get("/index.html");
  auto suite = r.get("/app-suite.js");
  ASSERT_TRUE(page && suite);
  auto groupes = lire_tete_suite(*suite).groupes;
  ASSERT_GE(groupes.size(), 2u);
  std::string entiere = *page;
  for (std::size_t i = 0; i < groupes.size(); ++i) {
    // The newline belongs to the placeholder: left in place, it would add an empty line after the
    // group and the comparison with the fragments would fail.
    const std::string place = "<template data-marquage-suite=\"" + std::to_string(i) + "\"></template>\n";
    auto pos = entiere.find(place);
    ASSERT_NE(pos, std::string::npos) << i;
    entiere.replace(pos, place.size(), groupes[i]);
  }
  // A placeholder left over would mean that the page has more places than the script has groups.
  EXPECT_EQ(entiere.find("data-marquage-suite"), std::string::npos);
  EXPECT_EQ(entiere, fragments_joints("app/ordre-page.txt"));
  // The screens the first one does not show are not in the page the start parses.
  EXPECT_EQ(page->find("id=\"lecteur-app\""), std::string::npos);
  EXPECT_LT(page->size(), entiere.size() / 2);
}

// The suite's other scripts, each opened by a source www/app/tranches-suite.txt names, joined
// in the order app-suite.js names them, are the sources of app/ordre-suite.txt in its order.
TEST(Ressources, scripts_de_la_suite_dans_l_ordre) {
  const auto& r = ressources_www();
  auto suite = r.get("/app-suite.js");
  ASSERT_TRUE(suite);
  auto scripts = lire_tete_suite(*suite).scripts;
  std::set<std::string> debuts;
  std::istringstream liste_debuts(lire_fichier_test(RADUVEVA_SOURCE "/www/app/tranches-suite.txt"));
  for (std::string l; std::getline(liste_debuts, l);)
    if (!l.empty() && l[0] != '#') debuts.insert(l);
  ASSERT_GE(debuts.size(), 2u);
  // The first script starts at the head of the order and is not listed as a start, hence one more
  // script than starts: two starts cut the sources into three scripts.
  ASSERT_EQ(scripts.size(), debuts.size() + 1);
  std::string attendu, joint;
  std::istringstream ordre(lire_fichier_test(RADUVEVA_SOURCE "/www/app/ordre-suite.txt"));
  for (std::string l; std::getline(ordre, l);) {
    if (l.empty() || l[0] == '#') continue;
    // The \x01 byte marks where a script begins, on both sides of the comparison. Without it, a
    // source moved from the end of one script to the start of the next would give the same joined
    // text.
    if (debuts.count(l)) attendu += "\x01";
    attendu += "// ---- " + l + "\n" + lire_fichier_test(RADUVEVA_SOURCE "/www/" + l);
    // A source without a final newline gets one, so that the next header comment starts on its own
    // line.
    if (!attendu.ends_with('\n')) attendu += '\n';
  }
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    EXPECT_EQ(scripts[i], "app-suite-" + std::to_string(i + 1) + ".js");
    auto contenu = r.get("/" + scripts[i]);
    ASSERT_TRUE(contenu) << scripts[i];
    joint += (i ? "\x01" : "") + std::string(*contenu);
  }
  EXPECT_EQ(joint, attendu);
  EXPECT_TRUE(joint.ends_with("suiteArrivee();\n"));
}

TEST(Ressources, get_exact_et_sensible_a_la_casse) {
  const auto& r = ressources_www();
  auto page = r.get("/index.html");
  ASSERT_TRUE(page.has_value());
  // Keys are full paths with a leading slash and exact case. A near miss gives an empty optional,
  // not the closest file.
  EXPECT_EQ(r.get("/style.css"), fragments_joints("app/ordre-style.txt"));
  EXPECT_FALSE(r.get("/INDEX.HTML").has_value());
  EXPECT_FALSE(r.get("index.html").has_value());
  EXPECT_FALSE(r.get("/absent.js").has_value());
  EXPECT_TRUE(r.get("/vendor/i18next.min.js").has_value());
}

TEST(Ressources, iterer_donne_les_flux_compresses_dans_l_ordre) {
  std::vector<std::string> cles;
  size_t compresse = 0;
  ressources_www().iterer([&](std::string_view cle, std::span<const std::uint8_t> b) {
    cles.emplace_back(cle);
    // The generated wallpapers are JPEG files that no compression shrinks: the bound below
    // is about the other files.
    if (!cle.starts_with("/images/fonds-ecran/")) compresse += b.size();
  });
  EXPECT_TRUE(std::is_sorted(cles.begin(), cles.end()));
  EXPECT_NE(std::find(cles.begin(), cles.end(), "/app.js"), cles.end());
  // The limit is made of the decompressed sizes of two files plus a million bytes, so it follows
  // the page as it grows and stays a loose ceiling rather than an exact figure.
  EXPECT_LT(compresse, ressources_www().get("/app.js")->size() + ressources_www().get("/index.html")->size() + 1000000);
}

TEST(Ressources, empreintes_des_scripts_empaquetes) {
  ASSERT_EQ(sodium_init() >= 0, true);
  // The order matters: the hashes are compared as a list, so these five keys come first and then
  // the suite's scripts in the order app-suite.js names them.
  std::vector<std::string> attendues, cles = {"/android.js", "/app.js", "/app-suite.js", "/i18n.js", "/vendor/i18next.min.js"};
  for (auto& script : lire_tete_suite(*ressources_www().get("/app-suite.js")).scripts) cles.push_back("/" + script);
  for (auto& cle : cles) {
    auto contenu = ressources_www().get(cle);
    // A script that is not among the resources has no hash to expect, so it is skipped rather than
    // counted as a failure.
    if (!contenu) continue;
    unsigned char h[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(h, reinterpret_cast<const unsigned char*>(contenu->data()), contenu->size());
    char b64[64];
    sodium_bin2base64(b64, sizeof b64, h, sizeof h, sodium_base64_VARIANT_ORIGINAL);
    attendues.push_back(std::string("'sha256-") + b64 + "'");
    // 8 characters for the opening quote and "sha256-", 44 for the base64 of 32 bytes, and 1 for
    // the closing quote make 53.
    EXPECT_EQ(attendues.back().size(), 53u);
  }
  EXPECT_EQ(ressources_www().empreintes_scripts("/index.html"), attendues);
}

TEST(Contexte, fenetre_principale_et_identite) {
  auto c = contexte_application(ressources_www());
  ASSERT_EQ(c.fenetres.size(), 1u);
  const auto& f = c.fenetres[0];
  EXPECT_EQ(f.label, "main");
  // Written without a leading slash, unlike the resource key "/index.html" of the same page.
  EXPECT_EQ(f.url, "index.html");
  EXPECT_EQ(f.titre, "Vantelor 4K Raduveva");
  EXPECT_EQ(f.largeur, 1200);
  EXPECT_EQ(f.hauteur, 650);
  EXPECT_EQ(f.largeur_min, 1085);
  EXPECT_EQ(f.hauteur_min, 615);
  EXPECT_TRUE(f.centre && f.transparent);
  EXPECT_FALSE(f.decorations || f.ombre || f.glisser_deposer);
  EXPECT_EQ(c.identifiant, "rev.irorererovizirov.eru");
  EXPECT_EQ(c.paquet.nom, "Vantelor Raduveva");
  EXPECT_EQ(c.paquet.version, "0.5.1");
  EXPECT_EQ(c.paquet.auteurs, "you");
  EXPECT_EQ(c.paquet.description, "Vantelor-Raduveva");
  EXPECT_EQ(c.paquet.nom_paquet, "app");
}

TEST(Contexte, icone_par_defaut_a_quatre_coins_transparents) {
  auto c = contexte_application(ressources_www());
  // Four bytes a pixel, 32 pixels a row, with alpha as the fourth byte. The corner (31, 31) gives
  // (31 * 32 + 31) * 4 + 3 = 4095, the last byte of a 32 by 32 image.
  auto alpha = [&](int x, int y) { return c.icone[static_cast<size_t>((y * 32 + x) * 4 + 3)]; };
  EXPECT_EQ(alpha(0, 0), 0);
  EXPECT_EQ(alpha(31, 0), 0);
  EXPECT_EQ(alpha(0, 31), 0);
  EXPECT_EQ(alpha(31, 31), 0);
  EXPECT_EQ(alpha(16, 16), 255);
}
