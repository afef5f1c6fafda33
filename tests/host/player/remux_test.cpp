/*
 * Checks how playable copies of a media file are made, reused, cleaned up and measured. A test
 * sets up an aide::Bac, asks remuxer_pour_lecture for a copy, then compares the returned path and
 * the cache folder's listing. Names derive from cle_cache of the source text: the key plus
 * "-flux.mp4" for copied streams, the key plus ".mp4" for a re-encode. Steps within a test build
 * on each other, since files left by one request decide how the next is answered.
 */
#include "player/remux.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "aide_medias.hpp"
#include "dossier_temporaire.hpp"
#include "common/cle_cache.hpp"
#include "common/donnees.hpp"
#include "common/fichier_produit.hpp"

namespace fs = std::filesystem;

namespace {

fs::path cache() { return dossier_donnees_application() / "remux-lecture"; }

// The last argument of the stub's run: the file it was asked to write.
const char* ECRIRE_SORTIE = "printf 'copie' > \"${@: -1}\"\n";

}  // namespace

TEST(Remux, UneCopieReelleDesFluxEstFaiteUneFoisPuisResservieSansFfmpeg) {
  aide::Bac bac(aide::VRAIS);
  const fs::path source = bac.racine() / "Concert.mkv";
  ASSERT_EQ(aide::video_test(source), "");

  auto r = aide::executer(remuxer_pour_lecture(source.string()));
  ASSERT_TRUE(r) << r.erreur();
  const fs::path flux = cache() / (cle_cache(source.string()) + "-flux.mp4");
  EXPECT_EQ(*r, flux.string());
  EXPECT_GT(fs::file_size(flux), 0u);
  // The exact listing also proves that no work file stays beside the finished copy.
  EXPECT_EQ(aide::noms_du_dossier(cache()), std::vector<std::string>{flux.filename().string()});

  // Refused by the page too: the re-encoded copy, which then wins for every request.
  auto reencodee = aide::executer(remuxer_pour_lecture(source.string(), true));
  ASSERT_TRUE(reencodee) << reencodee.erreur();
  const fs::path attendu = cache() / (cle_cache(source.string()) + ".mp4");
  EXPECT_EQ(*reencodee, attendu.string());
  EXPECT_GT(fs::file_size(attendu), 0u);

  // The stubs would record a run.
  aide::outils(aide::FACTICES);
  for (bool reencoder : {false, true}) {
    auto encore = aide::executer(remuxer_pour_lecture(source.string(), reencoder));
    ASSERT_TRUE(encore);
    EXPECT_EQ(*encore, attendu.string());
  }
  EXPECT_TRUE(bac.arguments("ffmpeg").empty());

  // The key is the text: another spelling is another copy.
  bac.scenario("ffmpeg", ECRIRE_SORTIE);
  // "/./" leads to the same file on disk, so only the text passed to cle_cache differs.
  auto autre = aide::executer(remuxer_pour_lecture(bac.racine().string() + "/./Concert.mkv"));
  ASSERT_TRUE(autre);
  EXPECT_NE(*autre, flux.string());
}

TEST(Remux, UneSourceIntrouvableOuUnFfmpegAbsentNeLaissentRien) {
  {
    // The block ends this Bac before the next one is set up.
    aide::Bac bac(aide::VRAIS);
    auto r = aide::executer(remuxer_pour_lecture((bac.racine() / "absent.mkv").string()));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.erreur(), "Impossible de preparer ce fichier .mkv pour la lecture.");
    EXPECT_TRUE(aide::noms_du_dossier(cache()).empty());
  }
  aide::Bac bac;
  // Nothing is put in this folder, so there is no ffmpeg to start; the caller gets the same
  // message as for a missing source.
  aide::outils(bac.racine() / "vide");
  auto r = aide::executer(remuxer_pour_lecture("/x.mkv"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur(), "Impossible de preparer ce fichier .mkv pour la lecture.");
  EXPECT_TRUE(aide::noms_du_dossier(cache()).empty());
}

TEST(Remux, FfmpegEcritSousUnNomDeTravailRenommeSeulementApresSucces) {
  aide::Bac bac;
  const std::string cle = cle_cache("/v/a.mkv");
  const std::string flux = (cache() / (cle + "-flux.mp4")).string();
  const std::string reencodee = (cache() / (cle + ".mp4")).string();
  // An empty copy under the final name is no hit.
  fs::create_directories(cache());
  aide::Bac::ecrire(flux, "");
  bac.scenario("ffmpeg", ECRIRE_SORTIE);
  auto r = aide::executer(remuxer_pour_lecture("/v/a.mkv"));
  ASSERT_TRUE(r) << r.erreur();
  EXPECT_EQ(*r, flux);
  EXPECT_EQ(lire_fichier_test(flux), "copie");
  auto a = bac.arguments("ffmpeg");
  // The trailing "?" makes a map optional, so a source without video or without audio is not
  // refused for that alone.
  const std::vector<std::string> copie{"-y",   "-fflags", "+genpts", "-i",  "/v/a.mkv", "-map", "0:v:0?", "-map",
                                       "0:a?", "-c",      "copy",    "-avoid_negative_ts", "make_zero", "-f", "mp4"};
  // 15 fixed arguments plus the output make 16. The assertion must stop the test here, because
  // a.end() - 1 and a.back() are invalid on an empty list.
  ASSERT_EQ(a.size(), copie.size() + 1);
  EXPECT_EQ(std::vector<std::string>(a.begin(), a.end() - 1), copie);
  EXPECT_EQ(fs::path(a.back()).parent_path(), cache());
  EXPECT_NE(a.back(), flux);
  // The re-encode command below has no "-f", so ffmpeg picks the container from this extension.
  EXPECT_EQ(fs::path(a.back()).extension(), ".mp4");

  // The copy made above is not an acceptable answer to this request: ffmpeg has to run again.
  r = aide::executer(remuxer_pour_lecture("/v/a.mkv", true));
  ASSERT_TRUE(r) << r.erreur();
  EXPECT_EQ(*r, reencodee);
  a = bac.arguments("ffmpeg");
  const std::vector<std::string> reencodage{"-y",   "-fflags", "+genpts", "-i",  "/v/a.mkv", "-c:v",
                                            "libx264", "-preset", "ultrafast", "-crf", "18", "-vsync",
                                            "cfr", "-c:a", "copy", "-avoid_negative_ts", "make_zero"};
  ASSERT_EQ(a.size(), reencodage.size() + 1);
  EXPECT_EQ(std::vector<std::string>(a.begin(), a.end() - 1), reencodage);

  // Streams that MP4 cannot hold as they are: the re-encode follows at once.
  bac.scenario("ffmpeg", std::string("case \"$*\" in *' -c copy '*) exit 1;; esac\n") + ECRIRE_SORTIE);
  r = aide::executer(remuxer_pour_lecture("/v/c.mkv"));
  ASSERT_TRUE(r) << r.erreur();
  EXPECT_EQ(*r, (cache() / (cle_cache("/v/c.mkv") + ".mp4")).string());

  // A failed exit with bytes written, and a kill half-way: neither becomes a copy.
  const auto avant = aide::noms_du_dossier(cache());
  for (const char* fin : {"exit 1\n", "kill -9 $$\n"}) {
    // The script fails whatever its arguments, so the fallback to a re-encode cannot succeed
    // either. `$$` is the stub's own shell, which thus ends by a signal and not by an exit code.
    bac.scenario("ffmpeg", std::string("printf 'debut' > \"${@: -1}\"\n") + fin);
    auto echec = aide::executer(remuxer_pour_lecture("/v/b.mkv"));
    ASSERT_FALSE(echec) << fin;
    EXPECT_EQ(aide::noms_du_dossier(cache()), avant) << fin;
  }
}

TEST(Remux, DeuxDemandesSimultaneesPartagentUnSeulFfmpeg) {
  aide::Bac bac;
  const fs::path d = bac.factices();
  // Each run leaves a line, then waits to be let go, so that the second request arrives
  // while the first one's ffmpeg is writing.
  bac.scenario("ffmpeg", "echo run >> '" + (d / "runs").string() + "'\nwhile [ ! -f '" + (d / "libre").string() +
                             "' ]; do sleep 0.02; done\n" + ECRIRE_SORTIE);
  auto premier = aide::lancer(remuxer_pour_lecture("/v/a.mkv"));
  // Waits 12 s at most (600 times 20 ms) for the first ffmpeg to be running.
  for (int i = 0; i < 600 && !fs::exists(d / "runs"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  auto second = aide::lancer(remuxer_pour_lecture("/v/a.mkv"));
  // Leaves the second request time to start an ffmpeg of its own, which would add a second line to
  // "runs".
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  aide::Bac::ecrire(d / "libre", "");
  auto r1 = *premier.get(), r2 = *second.get();
  ASSERT_TRUE(r1);
  ASSERT_TRUE(r2);
  EXPECT_EQ(*r1, *r2);
  EXPECT_EQ(aide::Bac::lignes(d / "runs").size(), 1u);
}

// Only the work files of processes that are gone: this process's own (another of its tasks
// got to the folder first) and another running one's are under way.
TEST(Remux, LesRestesDUnArretSontRetiresAuPremierUsage) {
  aide::Bac bac;
  const pid_t disparu = fork();
  if (disparu == 0) _exit(0);
  // Reaping the child frees its process number; an unreaped one would still count as an existing
  // process.
  waitpid(disparu, nullptr, 0);
  const pid_t vivant = fork();
  if (vivant == 0) {
    pause();
    // _exit keeps the forked child from running the test program's exit handlers.
    _exit(0);
  }
  fs::create_directories(cache());
  const std::string reste = "0123456789abcdef.en-cours-" + std::to_string(disparu) + "-1.mp4";
  const std::string ailleurs = "1123456789abcdef.en-cours-" + std::to_string(vivant) + "-1.mp4";
  const std::string ici = nom_en_cours(cache() / "2123456789abcdef.mp4").filename().string();
  for (const auto& nom : {reste, ailleurs, ici}) aide::Bac::ecrire(cache() / nom, "moitie");
  aide::Bac::ecrire(cache() / "0123456789abcdef.mp4", "copie");
  // Contains ".en-cours-" but no process number after it, so it must not be taken for a work file.
  aide::Bac::ecrire(cache() / "film.en-cours-de-montage.mp4", "a l'utilisateur");
  // This first use of the cache triggers the removal, so the child must still be alive here and is
  // killed only afterwards.
  EXPECT_EQ(taille_cache_disque(), "0 Mo");
  kill(vivant, SIGKILL);
  waitpid(vivant, nullptr, 0);
  EXPECT_EQ(aide::noms_du_dossier(cache()),
            (std::vector<std::string>{"0123456789abcdef.mp4", ailleurs, ici, "film.en-cours-de-montage.mp4"}));
}

TEST(Remux, TailleDuCacheEtVidage) {
  aide::Bac bac;
  EXPECT_EQ(taille_cache_disque(), "0 Mo");
  fs::create_directories(cache() / "sous");
  // Were subfolders counted, these 3 MiB would show as "3 Mo".
  aide::Bac::ecrire(cache() / "sous" / "cache.mp4", std::string(3 << 20, 'x'));
  EXPECT_EQ(taille_cache_disque(), "0 Mo");
  const fs::path gros = cache() / "a.mp4";
  aide::Bac::ecrire(gros, "");
  // The unit is chosen on the bytes, before rounding: one byte under 1 GiB is 1023.999 MiB, shown
  // as "1024 Mo", and the next byte gives "1.0 Go". The 5 MiB case stays last because the link
  // check below relies on that size.
  for (auto [octets, texte] : {std::pair<std::uintmax_t, const char*>{1073741823, "1024 Mo"},
                               {1073741824, "1.0 Go"},
                               {5 * 1048576, "5 Mo"}}) {
    fs::resize_file(gros, octets);
    EXPECT_EQ(taille_cache_disque(), texte) << octets;
  }
  // A followed link would count the same file twice and give "10 Mo".
  fs::create_symlink(gros, cache() / "lien.mp4");
  EXPECT_EQ(taille_cache_disque(), "5 Mo");

  vider_cache_disque();
  // Emptying removes the file and the link at the top level, but leaves the subfolder and its
  // content.
  EXPECT_EQ(aide::noms_du_dossier(cache()), std::vector<std::string>{"sous"});
  EXPECT_EQ(aide::noms_du_dossier(cache() / "sous"), std::vector<std::string>{"cache.mp4"});
}
