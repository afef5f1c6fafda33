/*
 * Checks still-image capture from a video: the ffmpeg command line, the file name answered and
 * what is left in the captures folder. Most tests install a shell script as ffmpeg through the
 * Bac, so they can read back its arguments or make it fail on purpose. The last one runs the real
 * tools on a generated clip. A Bac comes first in each test, and the script must be set before the
 * capture that runs it.
 */
#include "player/capture.hpp"

#include "aide_medias.hpp"
#include "dossier_temporaire.hpp"

namespace fs = std::filesystem;

namespace {

// Writes three bytes to the last argument, the output path. The space before -1 matters: without
// it bash reads a default-value expansion instead of a slice.
const char* ECRIRE_SORTIE = "printf 'png' > \"${@: -1}\"\n";

fs::path captures() { return fs::path(std::getenv("HOME")) / "Vantelor Raduveva - Captures"; }

}  // namespace

TEST(CaptureImage, LaPositionEstBorneeAZeroAvecTroisDecimales) {
  aide::Bac bac;
  bac.scenario("ffmpeg", ECRIRE_SORTIE);
  // 1.23456 tells rounding from truncation, which would give 1.234.
  for (auto [secondes, texte] : {std::pair{75.5, "75.500"}, {-3.0, "0.000"}, {0.0, "0.000"},
                                 {std::numeric_limits<double>::quiet_NaN(), "0.000"}, {1.23456, "1.235"}}) {
    auto r = aide::executer(capturer_image_video("/v/film.mkv", secondes, "x.png"));
    ASSERT_TRUE(r) << r.erreur();
    auto a = bac.arguments("ffmpeg");
    ASSERT_EQ(a.size(), 10u);
    // The last argument is the output path, checked below by its folder alone.
    EXPECT_EQ(std::vector<std::string>(a.begin(), a.end() - 1),
              (std::vector<std::string>{"-y", "-ss", texte, "-i", "/v/film.mkv", "-vframes", "1", "-update", "1"}));
    EXPECT_EQ(fs::path(a.back()).parent_path(), captures());
  }
}

TEST(CaptureImage, LImageVaSousLeDossierDesCapturesSousUnNomLibre) {
  aide::Bac bac;
  bac.scenario("ffmpeg", ECRIRE_SORTIE);
  fs::create_directories(bac.racine() / "ailleurs");
  const std::string demande = (bac.racine() / "ailleurs/../ailleurs/2026-03-07_09-05-03.png").string();
  auto r1 = aide::executer(capturer_image_video("/v/a.mp4", 1, demande));
  auto r2 = aide::executer(capturer_image_video("/v/a.mp4", 2, demande));
  // "/" holds no file name, so the capture has to find one itself.
  auto r3 = aide::executer(capturer_image_video("/v/a.mp4", 3, "/"));
  ASSERT_TRUE(r1 && r2 && r3);
  EXPECT_EQ(*r1, (captures() / "2026-03-07_09-05-03.png").string());
  EXPECT_EQ(*r2, (captures() / "2026-03-07_09-05-03 (2).png").string());
  EXPECT_EQ(fs::path(*r3).parent_path(), captures());
  EXPECT_TRUE(aide::noms_du_dossier(bac.racine() / "ailleurs").empty());
  // Exactly three entries: the results, with no work file beside them.
  EXPECT_EQ(aide::noms_du_dossier(captures()).size(), 3u);
}

// A name made of a long title: its work name and its free names stay within 255 bytes.
TEST(CaptureImage, UnNomTropLongEstCoupeSurUnCaractere) {
  aide::Bac bac;
  bac.scenario("ffmpeg", ECRIRE_SORTIE);
  std::string tige;
  // With ".png" this makes 253 bytes, which fits, but adding " (2)" would reach 257.
  for (int i = 0; i < 83; ++i) tige += "\xE6\x97\xA5";  // 249 bytes
  auto r1 = aide::executer(capturer_image_video("/v/a.mp4", 1, tige + ".png"));
  auto r2 = aide::executer(capturer_image_video("/v/a.mp4", 1, tige + ".png"));
  ASSERT_TRUE(r1 && r2) << (r1 ? r2.erreur() : r1.erreur());
  // 255 - ".png" - 38: 213 bytes, 71 characters.
  EXPECT_EQ(*r1, (captures() / (tige.substr(0, 213) + ".png")).string());
  EXPECT_EQ(*r2, (captures() / (tige.substr(0, 213) + " (2).png")).string());
}

TEST(CaptureImage, UnEchecEstRepondueEtNeLaisseRien) {
  aide::Bac bac;
  // Three failures: an error code with no file, success with an empty file, and a partial file
  // whose writer is killed.
  for (const char* script : {"exit 1\n", ": > \"${@: -1}\"\n", "printf 'moitie' > \"${@: -1}\"\nkill -9 $$\n"}) {
    bac.scenario("ffmpeg", script);
    auto r = aide::executer(capturer_image_video("/v/a.mp4", 1, "a.png"));
    ASSERT_FALSE(r) << script;
    EXPECT_EQ(r.erreur(), "La capture a echoue (ffmpeg n'a produit aucun fichier exploitable).");
    EXPECT_TRUE(aide::noms_du_dossier(captures()).empty()) << script;
  }
  // Stays last, since the tool folder remains changed until the test ends.
  aide::outils(bac.racine() / "sans-outils");
  auto r = aide::executer(capturer_image_video("/v/a.mp4", 1, "a.png"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur().rfind("Impossible de lancer ffmpeg : ", 0), 0u) << r.erreur();
}

TEST(CaptureImage, UneVraieImageDUneVideoEtLeDossierRecreeApresSuppression) {
  aide::Bac bac(aide::VRAIS);
  const fs::path video = bac.racine() / "film.mkv";
  ASSERT_EQ(aide::video_test(video), "");
  auto d = dossier_captures();
  ASSERT_TRUE(d) << d.erreur();
  // Deleted after being resolved, so the capture must create the folder again.
  fs::remove_all(*d);
  auto r = aide::executer(capturer_image_video(video.string(), 0.5, "image.png"));
  ASSERT_TRUE(r) << r.erreur();
  // A PNG starts with a non-ASCII byte, so its letters sit at offsets 1 to 3.
  EXPECT_EQ(lire_fichier_test(*r).substr(1, 3), "PNG");
  // A "%d" in the name is no numbering pattern for ffmpeg: the picture goes under that name.
  auto motif = aide::executer(capturer_image_video(video.string(), 0.5, "scène %d%03d.png"));
  ASSERT_TRUE(motif) << motif.erreur();
  EXPECT_EQ(*motif, (*d / "scène %d%03d.png").string());
  EXPECT_EQ(lire_fichier_test(*motif).substr(1, 3), "PNG");
  // Beyond the end nothing is written.
  auto loin = aide::executer(capturer_image_video(video.string(), 60, "loin.png"));
  // The clip lasts 2 seconds, so 60 finds no frame.
  EXPECT_FALSE(loin);
  EXPECT_EQ(aide::noms_du_dossier(*d), (std::vector<std::string>{"image.png", "scène %d%03d.png"}));
}
