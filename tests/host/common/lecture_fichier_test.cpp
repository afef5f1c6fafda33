#include "common/lecture_fichier.hpp"

#include <gtest/gtest.h>

#include "dossier_temporaire.hpp"

TEST(LectureFichier, octets_exacts_et_echecs_avec_leur_cause) {
  DossierTemporaire d;
  // Past one read's buffer, with a NUL and bytes that are not UTF-8.
  std::string octets(70000, 'a');
  octets += std::string("\0\xFF\xC3", 3);
  EXPECT_EQ(*lire_fichier_entier(d.ecrire("gros.bin", octets)), octets);
  EXPECT_EQ(*lire_fichier_entier(d.ecrire("vide.txt")), "");

  auto absent = lire_fichier_entier(d.home() / "absent.txt");
  ASSERT_FALSE(absent.ok());
  EXPECT_EQ(absent.erreur(), "No such file or directory (os error 2)");
  // A folder fails where a stream would read it as an empty text.
  auto dossier = lire_fichier_entier(d.home());
  ASSERT_FALSE(dossier.ok());
  EXPECT_EQ(dossier.erreur(), "Is a directory (os error 21)");
}
