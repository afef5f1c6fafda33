/*
 * Checks the system-facing helpers: the default folder, the system's name, the window's minimum
 * size, the desktop entry's action label and the malloc settings for child processes. Several are
 * tested as plain functions from text or numbers to a result. The folder tests instead change the
 * process environment and GLib's cached folders, so each change must be followed by a reload, and
 * DossiersUtilisateur puts the earlier configuration back at the end.
 */
#include "shell/systeme.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "dossier_temporaire.hpp"

namespace {
const auto& lire = lire_fichier_test;
}  // namespace

namespace {
// GLib reads user-dirs.dirs under XDG_CONFIG_HOME once per process: each case reloads it.
class DossiersUtilisateur {
 public:
  explicit DossiersUtilisateur(const std::filesystem::path& config) {
    // Copied before setenv, which may invalidate the pointer from getenv. An empty optional
    // records that the variable was unset, so the destructor unsets it instead of leaving an empty
    // value.
    if (const char* v = std::getenv("XDG_CONFIG_HOME")) ancien_ = v;
    std::filesystem::create_directories(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    fichier_ = config / "user-dirs.dirs";
  }
  ~DossiersUtilisateur() {
    ancien_ ? ::setenv("XDG_CONFIG_HOME", ancien_->c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
    // Must follow the restored variable, or GLib would reload from the test's folder again.
    g_reload_user_special_dirs_cache();
  }
  void ecrire(const std::string& contenu) {
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // GLib reloads it. Truncation keeps one case's entries out of the next.
    std::ofstream(fichier_, std::ios::binary | std::ios::trunc) << contenu;
    g_reload_user_special_dirs_cache();
  }

 private:
  std::filesystem::path fichier_;
  std::optional<std::string> ancien_;
};
}  // namespace

TEST(DossierRaduveva, sous_le_dossier_personnel_ou_point) {
  DossierTemporaire d;
  DossiersUtilisateur xdg(d.racine() / "config");
  xdg.ecrire("");
  EXPECT_EQ(default_raduveva_dir(), d.home().string() + "/Raduvevas");
  EXPECT_FALSE(std::filesystem::exists(d.home() / "Raduvevas"));
  ::unsetenv("HOME");
  // The content is unchanged; the call is made for its reload, so that nothing GLib cached under
  // the previous HOME remains. An unset HOME and an empty one both give ".".
  xdg.ecrire("");
  EXPECT_EQ(default_raduveva_dir(), ".");
  ::setenv("HOME", "", 1);
  xdg.ecrire("");
  EXPECT_EQ(default_raduveva_dir(), ".");
}

TEST(DossierRaduveva, le_dossier_de_telechargements_de_la_session) {
  DossierTemporaire d;
  DossiersUtilisateur xdg(d.racine() / "config");
  const std::string home = d.home().string();
  const std::pair<std::string, std::string> cas[] = {
      {"XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n", home + "/Téléchargements"},
      {"# comment\nXDG_MUSIC_DIR=\"$HOME/Musique\"\nXDG_DOWNLOAD_DIR=\"/srv/partage\"\n", "/srv/partage"},
      // The home folder itself is what a session without a downloads folder says.
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"\n", home + "/Raduvevas"},
      {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", home + "/Raduvevas"},
      {"XDG_MUSIC_DIR=\"$HOME/Musique\"\n", home + "/Raduvevas"},
  };
  for (auto& [contenu, attendu] : cas) {
    xdg.ecrire(contenu);
    EXPECT_EQ(default_raduveva_dir(), attendu) << contenu;
  }
  // Named, never created.
  EXPECT_FALSE(std::filesystem::exists(d.home() / "Téléchargements"));
}

TEST(VersionSysteme, nom_et_version_du_fichier_os_release) {
  // The result is NAME, a space, then VERSION_ID: "Fedora" and "40" give "Fedora 40", without the
  // carriage returns. NAME alone is enough, but without it there is no result, even if ID is
  // present.
  const std::pair<std::string, std::optional<std::string>> cas[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n", "Debian GNU/Linux 12"},
      {"NAME=Fedora\r\nVERSION_ID=40\r\n", "Fedora 40"},
      {"NAME='Arch Linux'\nID=arch\n", "Arch Linux"},
      {"NAME=\"Say \\\"hi\\\"\"\nVERSION_ID=1\n", "Say \"hi\" 1"},
      {"ID=inconnu\n", std::nullopt},
      {"", std::nullopt},
  };
  for (auto& [contenu, attendu] : cas) EXPECT_EQ(version_systeme_depuis(contenu), attendu) << contenu;
}

TEST(AjustementFenetre, la_fenetre_grandit_et_reste_sur_son_ecran) {
  const Rectangle ecran{0, 0, 1920, 1080};
  struct Cas {
    const char* nom;
    Rectangle fenetre;
    double lmin, hmin;
    std::optional<Rectangle> moniteur;
    std::optional<std::pair<double, double>> taille, position;
  };
  const double nan = std::nan("");
  // An empty taille or position means no change. At x = 900 a width of 1085 would end at 1985, so
  // x moves back to 1920 - 1085 = 835. For a width of 2500 that gives -580, held at the screen's
  // left edge, 0. On the shifted screen the right edge is 1920 + 1280 = 3200, giving 2115. Being
  // 0.4 short triggers no resize, and a NaN minimum leaves that dimension as it is.
  const Cas cas[] = {
      {"deja plus grande", {100, 100, 1200, 700}, 1085, 615, ecran, std::nullopt, std::nullopt},
      {"0,4 trop etroite", {100, 100, 1084.6, 700}, 1085, 615, ecran, std::nullopt, std::nullopt},
      {"grandit sur place", {100, 100, 900, 615}, 1085, 615, ecran, std::pair{1085.0, 615.0}, std::nullopt},
      {"recule jusqu'au bord droit", {900, 100, 985, 615}, 1085, 615, ecran, std::pair{1085.0, 615.0}, std::pair{835.0, 100.0}},
      {"plus grande que l'ecran", {300, 200, 800, 600}, 2500, 615, ecran, std::pair{2500.0, 615.0}, std::pair{0.0, 200.0}},
      {"ecran decale", {2900, 100, 800, 600}, 1085, 615, Rectangle{1920, 0, 1280, 1024}, std::pair{1085.0, 615.0}, std::pair{2115.0, 100.0}},
      {"sans ecran", {1800, 100, 800, 600}, 1085, 615, std::nullopt, std::pair{1085.0, 615.0}, std::nullopt},
      {"minimum absent", {100, 100, 800, 600}, nan, 700, ecran, std::pair{800.0, 700.0}, std::nullopt},
  };
  for (auto& c : cas) {
    auto a = calculer_ajustement(c.fenetre, c.lmin, c.hmin, c.moniteur);
    // ASSERT rather than EXPECT: a mismatch has to end the test before an empty optional is
    // dereferenced below.
    ASSERT_EQ(a.taille.has_value(), c.taille.has_value()) << c.nom;
    if (c.taille) {
      EXPECT_EQ(std::pair(a.taille->largeur, a.taille->hauteur), *c.taille) << c.nom;
    }
    ASSERT_EQ(a.position.has_value(), c.position.has_value()) << c.nom;
    if (c.position) {
      EXPECT_EQ(std::pair(a.position->x, a.position->y), *c.position) << c.nom;
    }
  }
}

TEST(AjustementFenetre, sans_fenetre_principale) {
  // With no main window to adjust, the call must report an error instead of succeeding without
  // effect.
  auto r = ajuster_taille_min_fenetre(1085, 615);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erreur(), "Fenetre principale introuvable");
}

namespace {
// Holds two names that must survive a relabel: the one in the main group and the action's
// translated Name[de].
const std::string ENTREE =
    "[Desktop Entry]\nType=Application\nName=Vantelor Raduveva\nActions=ajouterfile;\n\n"
    "[Desktop Action ajouterfile]\nName=Ajouter a la file de lecture\nName[de]=Alt\nExec=vantelor-raduveva --ajouter-file %F\n";
}

TEST(VerbeAjouterFile, seul_le_nom_de_l_action_change) {
  auto r = entree_avec_libelle(ENTREE, "Add to queue");
  ASSERT_TRUE(r);
  std::string attendu = ENTREE;
  // 33 is the length of the searched text, so exactly that line's content is replaced.
  attendu.replace(attendu.find("Name=Ajouter a la file de lecture"), 33, "Name=Add to queue");
  EXPECT_EQ(*r, attendu);
}

TEST(VerbeAjouterFile, un_saut_de_ligne_n_ajoute_aucune_ligne) {
  // Left raw, the newline would turn the rest of the label into an Exec key of its own. Newline,
  // carriage return, backslash and tab must each come out as a two-character escape.
  auto r = entree_avec_libelle(ENTREE, "Ajouter\nExec=rm -rf ~\r\\ \tfin");
  ASSERT_TRUE(r);
  std::string attendu = ENTREE;
  attendu.replace(attendu.find("Name=Ajouter a la file de lecture"), 33, "Name=Ajouter\\nExec=rm -rf ~\\r\\\\ \\tfin");
  EXPECT_EQ(*r, attendu);
  EXPECT_EQ(std::count(r->begin(), r->end(), '\n'), std::count(ENTREE.begin(), ENTREE.end(), '\n'));
}

TEST(VerbeAjouterFile, action_absente_ou_sans_nom) {
  EXPECT_FALSE(entree_avec_libelle("[Desktop Entry]\nName=X\n", "Y"));
  // The missing Name goes at the end of the action's group, before [Autre], whose own Name is
  // untouched. The leading space becomes \s, since a desktop entry reader ignores spaces after the
  // equals sign.
  EXPECT_EQ(entree_avec_libelle("[Desktop Action ajouterfile]\nExec=x\n\n[Autre]\nName=Z\n", " Y"),
            "[Desktop Action ajouterfile]\nExec=x\n\nName=\\sY\n[Autre]\nName=Z\n");
  // Without a final newline in the input, one is added first, so that Name does not run into the
  // Exec value.
  EXPECT_EQ(entree_avec_libelle("[Desktop Action ajouterfile]\nExec=x", "Y"), "[Desktop Action ajouterfile]\nExec=x\nName=Y\n");
}

TEST(VerbeAjouterFile, ecrit_l_entree_de_l_utilisateur_si_elle_existe) {
  DossierTemporaire d;
  auto chemin = chemin_entree_bureau();
  EXPECT_EQ(chemin, d.racine() / "data" / "applications" / "rev.irorererovizirov.eru.desktop");
  // With no entry on disk the call must not create one; only an existing file is rewritten.
  definir_libelle_verbe_ajouter_file("Y");
  EXPECT_FALSE(std::filesystem::exists(chemin));
  std::filesystem::create_directories(chemin.parent_path());
  std::ofstream(chemin) << ENTREE;
  definir_libelle_verbe_ajouter_file("Zur Warteschlange");
  // The neighbouring lines are part of the search, which proves that the label was replaced in
  // place and the translation kept.
  EXPECT_NE(lire(chemin).find("\n[Desktop Action ajouterfile]\nName=Zur Warteschlange\nName[de]=Alt\n"), std::string::npos);
}

TEST(ReglagesMalloc, le_seuil_s_ajoute_a_ceux_deja_donnes) {
  // The key is a char pointer because null is one of the cases, treated like an empty string.
  // Existing settings stay first, joined by a colon, and a threshold already given wins over the
  // default.
  const std::pair<const char*, std::string> cas[] = {
      {nullptr, "glibc.malloc.trim_threshold=131072"},
      {"", "glibc.malloc.trim_threshold=131072"},
      {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.trim_threshold=131072"},
      {"glibc.malloc.trim_threshold=1048576", "glibc.malloc.trim_threshold=1048576"},
  };
  for (auto& [existants, attendu] : cas) EXPECT_EQ(reglages_malloc_enfants(existants), attendu) << (existants ? existants : "null");
}
