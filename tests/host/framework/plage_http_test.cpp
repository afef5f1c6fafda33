/*
 * Runs Range header values through decider_plage with a file size and checks the verdict: whole
 * file, partial or unsatisfiable, with its first byte and length. A header it cannot read as one
 * range falls back to the whole file, while a well-formed range that starts past the end or runs
 * backwards is refused.
 */
#include "plage_http.hpp"

#include <gtest/gtest.h>

using cadre::decider_plage;
using G = cadre::PlageHttp::Genre;

TEST(DeciderPlage, table_des_entetes_sur_un_fichier_de_1000_octets) {
  struct Cas {
    const char* entete;
    G genre;
    std::uint64_t debut, fin;
  };
  const Cas cas[] = {
      {"", G::entier, 0, 999},
      {"bytes=10-19", G::partiel, 10, 19},
      {"bytes=0-0", G::partiel, 0, 0},
      {"bytes=100-", G::partiel, 100, 999},
      {"bytes=-500", G::partiel, 500, 999},
      {"bytes=-5000", G::partiel, 0, 999},  // a suffix longer than the file: all of it
      {"bytes=990-5000", G::partiel, 990, 999},  // end past the file: clamped
      {"bytes=999-", G::partiel, 999, 999},
      {"bytes=1000-", G::insatisfiable, 0, 0},
      {"bytes=1000-2000", G::insatisfiable, 0, 0},
      {"bytes=20-10", G::insatisfiable, 0, 0},
      // Several ranges: the whole file, not the first range.
      {"bytes=0-9,20-29", G::entier, 0, 999},
      {"bytes=-0", G::entier, 0, 999},
      {"bytes=x-5", G::entier, 0, 999},
      {"bytes=5-x", G::entier, 0, 999},
      {"bytes=1x-5", G::entier, 0, 999},
      {"bytes= 1-5", G::entier, 0, 999},
      {"bytes=-", G::entier, 0, 999},
      {"bytes=15", G::entier, 0, 999},
      {"bytes=99999999999999999999-", G::entier, 0, 999},
      {"items=0-9", G::entier, 0, 999},
      {"Bytes=0-9", G::entier, 0, 999},
  };
  for (const auto& c : cas) {
    auto p = decider_plage(c.entete, 1000);
    EXPECT_EQ(p.genre, c.genre) << c.entete;
    // The zeros in the unsatisfiable rows are not compared. Table ends are inclusive, so
    // bytes=10-19 must give 19 - 10 + 1 = 10 bytes.
    if (p.genre != G::insatisfiable) {
      EXPECT_EQ(p.debut, c.debut) << c.entete;
      EXPECT_EQ(p.longueur, c.fin - c.debut + 1) << c.entete;
    }
  }
}

TEST(DeciderPlage, un_fichier_vide_est_servi_entier_ou_refuse) {
  EXPECT_EQ(decider_plage("", 0).genre, G::entier);
  EXPECT_EQ(decider_plage("", 0).longueur, 0u);
  // Offset 0 is already past the end of an empty file, so a range is refused where no header at
  // all is still served.
  EXPECT_EQ(decider_plage("bytes=0-", 0).genre, G::insatisfiable);
  EXPECT_EQ(decider_plage("bytes=-10", 0).genre, G::insatisfiable);
}
