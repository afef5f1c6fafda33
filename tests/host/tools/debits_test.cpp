#include "tools/debits.hpp"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "aide_outils.hpp"

TEST(Debits, cibles_selon_taille_duree_et_qualite) {
  const double NaN = std::nan("");
  struct Cas {
    double mo, s;
    const char* qualite;
    DebitsCibles attendu;
  } cas[] = {
      {50, 300, "best", {1237, 128}},
      {50, 300, "audio-320", {std::nullopt, 1365}},
      {1, 60, "1080", {64, 128}},
      {0.1, 3600, "best", {64, 128}},
      {0.1, 3600, "audio", {std::nullopt, 32}},
      {1, 0, "best", {8064, 128}},
      {1, -5, "best", {8064, 128}},
      {1, NaN, "best", {8064, 128}},
      {1, 0.5, "best", {8064, 128}},
      {0, 60, "best", {64, 128}},
      {-3, 60, "audio", {std::nullopt, 32}},
      {NaN, 60, "audio", {std::nullopt, 32}},
      {1e12, 1, "best", {4294967295u - 128, 128}},
      {1e12, 1, "audio-256", {std::nullopt, 4294967295u}},
      {50, 300, "Audio", {1237, 128}},
      {50, 300, "aud", {1237, 128}},
  };
  for (const auto& c : cas) EXPECT_EQ(debits_cibles(c.mo, c.s, c.qualite), c.attendu) << c.mo << " " << c.s << " " << c.qualite;
}

TEST(Debits, arguments_d_encodage) {
  using V = std::vector<std::string>;
  EXPECT_EQ(arguments_encodage("best", {1237, 128}),
            (V{"-c:v", "libx264", "-b:v", "1237k", "-maxrate", "1237k", "-bufsize", "2474k", "-c:a", "aac", "-b:a", "128k"}));
  EXPECT_EQ(arguments_encodage("720", {std::nullopt, 128}),
            (V{"-c:v", "libx264", "-b:v", "1000k", "-maxrate", "1000k", "-bufsize", "2000k", "-c:a", "aac", "-b:a", "128k"}));
  EXPECT_EQ(arguments_encodage_rapide("best", {64, 128}),
            (V{"-c:v", "libx264", "-b:v", "64k", "-maxrate", "64k", "-bufsize", "128k", "-preset", "veryfast", "-c:a",
               "aac", "-b:a", "128k"}));
  EXPECT_EQ(arguments_encodage("audio-320", {std::nullopt, 1365}), (V{"-c:a", "libmp3lame", "-b:a", "1365k"}));
  EXPECT_EQ(arguments_encodage_rapide("audio", {std::nullopt, 32}), (V{"-c:a", "libmp3lame", "-b:a", "32k"}));
  // No overflow for the largest bitrate.
  EXPECT_EQ(arguments_encodage("best", {4294967295u, 128})[7], "8589934590k");
}

namespace {
void verifier_tailles() {
  struct Cas {
    std::uint64_t octets;
    const char* attendu;
  } cas[] = {
      {0, "0 Mo"},          {524288, "0 Mo"},          {1572864, "2 Mo"},         {2621440, "2 Mo"},
      {1073741823, "1024 Mo"}, {1073741824, "1.0 Go"}, {1342177280, "1.2 Go"}, {1879048192, "1.8 Go"},
      {std::numeric_limits<std::uint64_t>::max(), "17179869184.0 Go"},
  };
  for (const auto& c : cas) EXPECT_EQ(taille_lisible(c.octets), c.attendu) << c.octets;
}
}  // namespace

TEST(Debits, taille_lisible_arrondie_au_pair) { verifier_tailles(); }

TEST(Debits, taille_lisible_sous_une_locale_francaise) {
  aide::Bac bac;
  // A French locale built for the test: the machine may have none installed.
  std::string cmd = "localedef -i fr_FR -f UTF-8 '" + (bac.racine() / "fr_FR.UTF-8").string() + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "localedef fr_FR indisponible";
  setenv("LOCPATH", bac.racine().c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "fr_FR.UTF-8"), nullptr);
  char virgule[16];
  std::snprintf(virgule, sizeof virgule, "%.1f", 1.5);
  ASSERT_STREQ(virgule, "1,5");  // the locale is really in force
  verifier_tailles();
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
}
