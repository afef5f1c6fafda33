#include "toolbox/duree.hpp"

#include "player/aide_medias.hpp"

TEST(Duree, UnMp3DeTroisMinutes) {
  aide::Bac bac(aide::VRAIS);
  const auto son = bac.racine() / "trois minutes.mp3";
  ASSERT_EQ(aide::generer({"-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono", "-t", "180", "-b:a", "8k"}, son), "");
  auto d = aide::executer(duree_fichier(son.string()));
  ASSERT_TRUE(d);
  EXPECT_NEAR(*d, 180, 0.5);
  EXPECT_FALSE(aide::executer(duree_fichier((bac.racine() / "absent.mp3").string())));
}

TEST(Duree, CeQueFfprobeEcritSansNombreFiniDonneNull) {
  aide::Bac bac;
  // 1e999 overflows a double and "inf" parses as infinity, so both must end as null like text that
  // holds no number.
  for (auto [sortie, attendu] : {std::pair<const char*, std::optional<double>>{"12.5\n", 12.5},
                                 {"N/A\n", std::nullopt},
                                 {"1e999\n", std::nullopt},
                                 {"inf\n", std::nullopt},
                                 {"", std::nullopt}}) {
    aide::Bac::ecrire(bac.factices() / "ffprobe.sortie", sortie);
    EXPECT_EQ(aide::executer(duree_fichier("/m/a.mp3")), attendu) << sortie;
  }
}
