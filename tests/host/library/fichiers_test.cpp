#include "library/fichiers.hpp"

#include "library/aide_bibliotheque.hpp"

namespace fs = std::filesystem;

TEST(Fichiers, taille_d_un_fichier) {
  aide::Bac bac;
  aide::Bac::ecrire(bac.racine() / "vide.mp3", "");
  aide::Bac::ecrire(bac.racine() / "cinq.mp3", "12345");
  fs::create_symlink(bac.racine() / "cinq.mp3", bac.racine() / "lien.mp3");
  EXPECT_EQ(taille_fichier((bac.racine() / "vide.mp3").string()), 0u);
  EXPECT_EQ(taille_fichier((bac.racine() / "cinq.mp3").string()), 5u);
  EXPECT_EQ(taille_fichier((bac.racine() / "lien.mp3").string()), 5u);
  EXPECT_EQ(taille_fichier((bac.racine() / "absent.mp3").string()), std::nullopt);
  EXPECT_EQ(taille_fichier(""), std::nullopt);
}

TEST(Fichiers, suppression_definitive_d_un_fichier_seulement) {
  aide::Bac bac;
  fs::path f = bac.racine() / "a.mp3";
  aide::Bac::ecrire(f, "x");
  EXPECT_TRUE(aide::executer(supprimer_fichier_disque(f.string())));
  EXPECT_FALSE(fs::exists(f));

  auto encore = aide::executer(supprimer_fichier_disque(f.string()));
  ASSERT_FALSE(encore);
  EXPECT_EQ(encore.erreur(), "Impossible de supprimer le fichier : No such file or directory (os error 2)");

  fs::path dossier = bac.racine() / "vide";
  fs::create_directory(dossier);
  auto r = aide::executer(supprimer_fichier_disque(dossier.string()));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur().rfind("Impossible de supprimer le fichier : ", 0), 0u);
  EXPECT_TRUE(fs::is_directory(dossier));
}

TEST(Fichiers, adresses_pour_le_gestionnaire_de_fichiers) {
  EXPECT_EQ(uri_fichier("/m/Mes chansons/a#1.mp3"), "file:///m/Mes%20chansons/a%231.mp3");
  EXPECT_EQ(uri_dossier_parent("/m/Mes chansons/a#1.mp3"), "file:///m/Mes%20chansons");
  EXPECT_EQ(uri_dossier_parent("/"), "file:///");
}
