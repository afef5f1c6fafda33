/*
 * Checks the path from a wanted file size to an ffmpeg command line. A size in Mo, a duration and
 * a quality give target bitrates, which then become one-pass, fast or two-pass encoding arguments.
 * The readable size text is tested twice, the second time under a locale with a decimal comma. The
 * last test runs both passes with the real ffmpeg and measures the file that comes out.
 */
#include "tools/debits.hpp"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "aide_outils.hpp"
#include "tools/chemins.hpp"
#include "tools/processus.hpp"

namespace fs = std::filesystem;

// The total rate is size * 8192 / duration: 50 Mo over 300 s gives 1365 kbit/s, less 128 for
// audio, so 1237 for video. Video has a floor of 64 and audio-only of 32. A duration that is NaN
// or under 1 s counts as 1 s (8192 - 128 = 8064), and huge sizes saturate at the 32-bit maximum.
// Audio-only needs the exact lowercase prefix "audio", so "Audio" and "aud" are treated as video.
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
  // The buffer is twice the video rate, and a missing video rate becomes 1000k. Doubling has to be
  // done in more than 32 bits: 2 * 4294967295 = 8589934590.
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
// Halves round to the even neighbour: 1.5 and 2.5 Mo both read "2 Mo", 1.25 Go reads "1.2 Go" and
// 1.75 Go "1.8 Go". The unit changes at exactly 1 GiB, so one byte less still reads "1024 Mo".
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
  // Skipping here leaves the test before the process-wide locale has been touched.
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "localedef fr_FR indisponible";
  setenv("LOCPATH", bac.racine().c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "fr_FR.UTF-8"), nullptr);
  char virgule[16];
  std::snprintf(virgule, sizeof virgule, "%.1f", 1.5);
  ASSERT_STREQ(virgule, "1,5");  // the locale is really in force
  verifier_tailles();
  // The locale belongs to the whole process, so later tests would format numbers with a comma if
  // it stayed.
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
}

// Both passes repeat the same input arguments and constant frame rate, so that the statistics of
// the first match the frames of the second. The first drops audio and writes to the null muxer.
// The second list ends without an output.
TEST(Debits, deux_passes_memes_images) {
  using V = std::vector<std::string>;
  auto l = arguments_deux_passes({"-y", "-i", "t"}, 900, 128, "/c/2pass-e-7");
  EXPECT_EQ(l.premiere, (V{"-y", "-i", "t", "-fps_mode", "cfr", "-c:v", "libx264", "-b:v", "900k", "-pass", "1",
                           "-passlogfile", "/c/2pass-e-7", "-an", "-f", "null", "/dev/null"}));
  EXPECT_EQ(l.seconde, (V{"-y", "-i", "t", "-fps_mode", "cfr", "-c:v", "libx264", "-b:v", "900k", "-pass", "2",
                          "-passlogfile", "/c/2pass-e-7", "-c:a", "aac", "-b:a", "128k"}));
}

// A local file whose first frame is at 0.023 s, as web video often has, through both
// passes with the real ffmpeg.
TEST(Debits, deux_passes_sur_un_fichier_qui_ne_commence_pas_a_zero) {
  aide::Bac bac(aide::VRAIS);
  RaduvevaState etat;
  const fs::path source = bac.racine() / "décalé.mp4", sortie = bac.racine() / "réduit.mp4";
  ASSERT_EQ(aide::video_decalee(source), "");

  const double mo = 0.4;
  // 0.4 Mo over 10 s is about 327 kbit/s; less 128 for audio, the video rate stays well above its
  // floor of 64, so the size target can be reached.
  const auto debits = debits_cibles(mo, 10.0, "best");
  const std::string journal = (bac.racine() / "2pass-local-test").string();
  auto l = arguments_deux_passes({"-y", "-i", source.string()}, *debits.video_kbps, debits.audio_kbps, journal);
  auto premiere = aide::executer(executer_processus(etat, 1, chemin_ffmpeg(), l.premiere, bac.racine().string(), "[t]", std::nullopt));
  ASSERT_TRUE(premiere.ok()) << premiere.erreur();
  // The caller adds the muxer and output path, which must come last.
  l.seconde.insert(l.seconde.end(), {"-f", "mp4", sortie.string()});
  auto seconde = aide::executer(executer_processus(etat, 1, chemin_ffmpeg(), l.seconde, bac.racine().string(), "[t]", std::nullopt));
  ASSERT_TRUE(seconde.ok()) << seconde.erreur();
  EXPECT_NEAR(static_cast<double>(fs::file_size(sortie)), mo * 1048576.0, mo * 1048576.0 * 0.05);
}
