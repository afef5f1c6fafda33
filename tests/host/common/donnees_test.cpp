#include "common/donnees.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Points XDG_DATA_HOME and HOME at a fresh folder for the test's duration.
struct Environnement {
  fs::path base;
  Environnement() {
    std::string modele = (fs::temp_directory_path() / "donnees-XXXXXX").string();
    base = mkdtemp(modele.data());
  }
  ~Environnement() {
    unsetenv("XDG_DATA_HOME");
    fs::remove_all(base);
  }
};

}  // namespace

TEST(DossierDonnees, suit_l_environnement_a_chaque_appel_et_se_cree) {
  Environnement env;
  setenv("HOME", (env.base / "maison").c_str(), 1);
  setenv("XDG_DATA_HOME", (env.base / "xdg").c_str(), 1);
  EXPECT_EQ(dossier_donnees_application(), env.base / "xdg" / "rev.irorererovizirov.eru");
  EXPECT_TRUE(fs::is_directory(env.base / "xdg" / "rev.irorererovizirov.eru"));

  // A relative XDG_DATA_HOME is ignored, as the base directory rules say.
  setenv("XDG_DATA_HOME", "relatif", 1);
  auto d = preparer_dossier_donnees_application();
  ASSERT_TRUE(d.ok()) << d.erreur();
  EXPECT_EQ(*d, env.base / "maison" / ".local" / "share" / "rev.irorererovizirov.eru");
  EXPECT_TRUE(fs::is_directory(*d));
}

TEST(DossierDonnees, echec_de_creation_dit_sa_cause) {
  Environnement env;
  // A file where the folder should go.
  { std::FILE* f = std::fopen((env.base / "fichier").c_str(), "w"); std::fclose(f); }
  setenv("XDG_DATA_HOME", (env.base / "fichier").c_str(), 1);
  auto d = preparer_dossier_donnees_application();
  ASSERT_FALSE(d.ok());
  EXPECT_TRUE(d.erreur().starts_with("Impossible de creer le dossier de donnees de l'application : ")) << d.erreur();
}
