/*
 * Exercises the picture cache behind generer_miniature and sauvegarder_pochette_reelle, mostly
 * with a scripted ffmpeg and twice with the real one. A request maps the media path and size to a
 * file in the miniatures folder; if a non-empty one is there it is returned, otherwise ffmpeg
 * writes a work file that is then moved to that name. The tests therefore look at three things:
 * the path returned, the arguments ffmpeg received, and what remains in the folder. Each test
 * builds its own Bac before touching the cache or the tools.
 */
#include "toolbox/miniatures.hpp"

#include <algorithm>
#include <thread>

#include "common/cle_cache.hpp"
#include "common/donnees.hpp"
#include "dossier_temporaire.hpp"
#include "player/aide_medias.hpp"

namespace fs = std::filesystem;

namespace {

fs::path dossier() { return dossier_donnees_application() / "miniatures"; }
// The output path is ffmpeg's last argument, so the script writes there; its three bytes make the
// result non-empty, which is needed for it to be accepted.
const char* ECRIRE_SORTIE = "printf 'jpg' > \"${@: -1}\"\n";

}  // namespace

TEST(Miniatures, LaTailleEtSonSuffixe) {
  aide::Bac bac;
  bac.scenario("ffmpeg", ECRIRE_SORTIE);
  struct Cas {
    bool grande, tres_grande;
    const char* suffixe;
    const char* filtre;
  };
  // When both flags are set the larger size wins. min(iw,N) keeps a narrower picture at its own
  // width, and -1 lets the height follow the proportions.
  for (auto c : {Cas{false, false, "", "scale='min(iw,320)':-1"}, Cas{true, false, "-grand", "scale='min(iw,900)':-1"},
                 Cas{false, true, "-tres-grand", "scale='min(iw,1920)':-1"},
                 Cas{true, true, "-tres-grand", "scale='min(iw,1920)':-1"}}) {
    auto r = aide::executer(generer_miniature("/m/a.mp3", "audio", c.grande, c.tres_grande));
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, (dossier() / (cle_cache("/m/a.mp3") + c.suffixe + ".jpg")).string());
    auto a = bac.arguments("ffmpeg");
    ASSERT_EQ(a.size(), 11u);
    EXPECT_EQ(a[5], c.filtre);
    // The last two cases share the "-tres-grand" name: if the file stayed, the fourth request
    // would be a cache hit and the arguments read would be those of the third run.
    fs::remove(*r);
  }
}

TEST(Miniatures, LaRegleVideoSeulementPourVideoExactement) {
  aide::Bac bac;
  bac.scenario("ffmpeg", ECRIRE_SORTIE);
  using V = std::vector<std::string>;
  auto image = aide::executer(generer_miniature("/v/a.mp4", "video", false, false));
  ASSERT_TRUE(image);
  auto a = bac.arguments("ffmpeg");
  ASSERT_EQ(a.size(), 14u);
  EXPECT_EQ(V(a.begin(), a.end() - 1), (V{"-y", "-ss", "00:00:01", "-i", "/v/a.mp4", "-vframes", "1", "-vf",
                                          "scale='min(iw,320)':-1", "-q:v", "2", "-update", "1"}));
  // Written under a work name beside the picture, moved once ffmpeg is done.
  EXPECT_EQ(fs::path(a.back()).parent_path(), dossier());
  EXPECT_NE(a.back(), *image);
  EXPECT_EQ(fs::path(a.back()).extension(), ".jpg");

  // The type is compared with its case: "Video" takes the other branch, which has no seek to one
  // second and no single-frame limit.
  ASSERT_TRUE(aide::executer(generer_miniature("/v/b.mp4", "Video", false, false)));
  a = bac.arguments("ffmpeg");
  EXPECT_EQ(V(a.begin(), a.end() - 1),
            (V{"-y", "-i", "/v/b.mp4", "-an", "-vf", "scale='min(iw,320)':-1", "-q:v", "2", "-update", "1"}));
}

TEST(Miniatures, UnFichierVideOuUnEchecNeSontJamaisServis) {
  aide::Bac bac;
  fs::create_directories(dossier());
  // An empty file is planted under the exact cache name; it must count as a miss and be
  // overwritten, not returned.
  const fs::path vide = dossier() / (cle_cache("/v/a.mp4") + ".jpg");
  aide::Bac::ecrire(vide, "");
  bac.scenario("ffmpeg", ECRIRE_SORTIE);
  ASSERT_TRUE(aide::executer(generer_miniature("/v/a.mp4", "video", false, false)));
  EXPECT_EQ(lire_fichier_test(vide), "jpg");

  // Three ways to fail: success without any output, a partial output with an error code, and
  // success with an empty output. The request is for the large size, so its name differs from the
  // picture already stored and only that one may remain.
  for (const char* script : {"exit 0\n", "printf 'moitie' > \"${@: -1}\"\nexit 1\n", ": > \"${@: -1}\"\n"}) {
    bac.scenario("ffmpeg", script);
    EXPECT_FALSE(aide::executer(generer_miniature("/v/b.mp4", "video", true, false))) << script;
    EXPECT_EQ(aide::noms_du_dossier(dossier()), std::vector<std::string>{vide.filename().string()}) << script;
  }
}

TEST(Miniatures, VraiFfmpegImageDeVideoDeVideoCourteEtPochetteAbsente) {
  aide::Bac bac(aide::VRAIS);
  const fs::path video = bac.racine() / "film.mp4", courte = bac.racine() / "courte.mp4",
                 son = bac.racine() / "son.mp3";
  ASSERT_EQ(aide::video_test(video, 2), "");
  ASSERT_EQ(aide::video_test(courte, 0.4), "");
  ASSERT_EQ(aide::generer({"-f", "lavfi", "-i", "sine=duration=1"}, son), "");

  auto image = aide::executer(generer_miniature(video.string(), "video", false, false));
  ASSERT_TRUE(image);
  // FF D8 are the two bytes that open a JPEG.
  EXPECT_EQ(lire_fichier_test(*image).substr(0, 2), "\xFF\xD8");
  // Shorter than the second the picture is taken at: its first frame.
  auto image_courte = aide::executer(generer_miniature(courte.string(), "video", false, false));
  ASSERT_TRUE(image_courte);
  EXPECT_EQ(lire_fichier_test(*image_courte).substr(0, 2), "\xFF\xD8");
  // A plain sine MP3 carries no cover, so there is no picture stream to extract and the request
  // gives null.
  EXPECT_FALSE(aide::executer(generer_miniature(son.string(), "audio", false, false)));
  // File names come from cache keys, so their order is not that of the requests; sorting makes the
  // comparison independent of it.
  auto attendus = std::vector<std::string>{fs::path(*image).filename().string(), fs::path(*image_courte).filename().string()};
  std::sort(attendus.begin(), attendus.end());
  EXPECT_EQ(aide::noms_du_dossier(dossier()), attendus);

  // A hit runs nothing.
  aide::outils(aide::FACTICES);
  EXPECT_EQ(aide::executer(generer_miniature(video.string(), "video", false, false)), image);
  EXPECT_TRUE(bac.arguments("ffmpeg").empty());
}

TEST(Miniatures, SixDemandesManqueesNeLancentJamaisPlusDeQuatreFfmpeg) {
  aide::Bac bac;
  const fs::path d = bac.factices();
  // "n" holds the number of runs alive now, while "pics" gains one line per start with the number
  // alive at that moment. The lock is released before the wait, otherwise the other runs could not
  // count themselves.
  const std::string verrou = (d / "verrou").string(), n = (d / "n").string(), pics = (d / "pics").string();
  // Each run counts the runs alive (under a lock) and writes the count, then waits to be let go.
  bac.scenario("ffmpeg", "exec 9>'" + verrou + "'\nflock 9; c=$(( $(cat '" + n + "' 2>/dev/null || echo 0) + 1 ))\n" +
                             "echo $c > '" + n + "'; echo $c >> '" + pics + "'; flock -u 9\n" +
                             "while [ ! -f '" + (d / "libre").string() + "' ]; do sleep 0.02; done\n" + ECRIRE_SORTIE +
                             "flock 9; echo $(( $(cat '" + n + "') - 1 )) > '" + n + "'; flock -u 9\n");
  std::vector<std::future<std::optional<std::optional<std::string>>>> demandes;
  for (int i = 0; i < 6; ++i)
    demandes.push_back(aide::lancer(generer_miniature("/v/" + std::to_string(i) + ".mp4", "video", false, false)));
  auto vus = [&] { return aide::Bac::lignes(pics); };
  // Waits up to 12 seconds (600 x 20 ms) for four starts, then 200 ms more so that a fifth, if
  // allowed, would have time to show up.
  for (int i = 0; i < 600 && vus().size() < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(vus().size(), 4u);
  // This file lets every run finish, including the two that start only once a place is free.
  aide::Bac::ecrire(d / "libre", "");
  for (auto& f : demandes) EXPECT_TRUE(*f.get());
  auto comptes = vus();
  ASSERT_EQ(comptes.size(), 6u);
  // The counts are compared as text, which orders them properly because six requests never give
  // more than one digit.
  EXPECT_EQ(*std::max_element(comptes.begin(), comptes.end()), "4");
}

TEST(Miniatures, LaPochetteDUnSiteNAccepteQueHttpEtHttps) {
  aide::Bac bac;
  bac.scenario("ffmpeg", ECRIRE_SORTIE);
  // Local paths, other protocols and addresses with nothing after the scheme all give 0 pictures,
  // and ffmpeg is not started.
  for (const char* refusee : {"file:///etc/passwd", "/etc/passwd", "FILE:/etc/passwd", "concat:/a|/b", "http://",
                              "https:", "ftp://h/a.jpg", ""}) {
    EXPECT_EQ(aide::executer(sauvegarder_pochette_reelle("/v/a.mp4", refusee)), 0) << refusee;
    EXPECT_TRUE(bac.arguments("ffmpeg").empty()) << refusee;
  }
  EXPECT_TRUE(aide::noms_du_dossier(dossier()).empty());

  // Existing pictures are replaced, every size; the next request is a hit.
  fs::create_directories(dossier());
  for (const auto& t : TAILLES_MINIATURES) aide::Bac::ecrire(chemin_miniature(dossier(), "/v/a.mp4", t), "ancienne");
  // The scheme is accepted in capitals, and the result counts the pictures written, one per size.
  EXPECT_EQ(aide::executer(sauvegarder_pochette_reelle("/v/a.mp4", "HTTPS://site.test/p.jpg")), 3);
  auto a = bac.arguments("ffmpeg");
  ASSERT_EQ(a.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(a.begin(), a.begin() + 5),
            (std::vector<std::string>{"-y", "-protocol_whitelist", "http,https,tls,tcp", "-i", "HTTPS://site.test/p.jpg"}));
  EXPECT_EQ(a[6], "scale='min(iw,1920)':-1");
  for (const auto& t : TAILLES_MINIATURES) EXPECT_EQ(lire_fichier_test(chemin_miniature(dossier(), "/v/a.mp4", t)), "jpg");
  // No tools are in this folder, so the request can succeed only from the cache.
  aide::outils(bac.racine() / "sans-outils");
  EXPECT_TRUE(aide::executer(generer_miniature("/v/a.mp4", "video", true, false)));
}

TEST(Miniatures, UnePochetteInjoignableNeLaisseRien) {
  aide::Bac bac(aide::VRAIS);
  // The address is on the local machine, at a port where normally nothing listens: the real ffmpeg
  // fails, 0 is returned and no work file stays behind.
  EXPECT_EQ(aide::executer(sauvegarder_pochette_reelle("/v/a.mp4", "http://127.0.0.1:9/p.jpg")), 0);
  EXPECT_TRUE(aide::noms_du_dossier(dossier()).empty());
}
