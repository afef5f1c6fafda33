/*
 * Checks the conversion of a local media file, from the planned names and refusals to the finished
 * file on disk. A conversion writes to a work file whose name carries the format and job number,
 * and the result ends up under the final name. Video targets try a stream copy first and re-encode
 * if it fails, while MP3 is a single extraction. Some tests put a shell script in ffmpeg's place
 * to force failures, record arguments or hold a job open; others run the real ffmpeg on generated
 * media and probe the result.
 */
#include "toolbox/conversion.hpp"

#include "downloads/telechargement.hpp"
#include "toolbox/aide_boite.hpp"

namespace fs = std::filesystem;
using V = std::vector<std::string>;

TEST(ConversionLocale, noms_derives_et_refus) {
  auto p = planifier_conversion(7, "/m/clip", "mp4");
  ASSERT_TRUE(p.ok()) << p.erreur();
  EXPECT_EQ(p->final, "/m/clip.mp4");
  EXPECT_EQ(p->travail, "/m/clip [conversion-mp4-7].part");
  EXPECT_EQ(p->muxeur, "mp4");
  p = planifier_conversion(8, "/v/film.avi", "mkv");
  EXPECT_EQ(p->final, "/v/film.mkv");
  EXPECT_EQ(p->muxeur, "matroska");
  // The container is named with -f because the work file ends in .part, from which ffmpeg could
  // not deduce it.
  EXPECT_EQ(arguments_remux("/v/film.avi", *p), (V{"-y", "-i", "/v/film.avi", "-c", "copy", "-f", "matroska",
                                                   "/v/film [conversion-mkv-8].part"}));
  // Only the first comparison ignores case: "MKV" is not the matroska muxer's name.
  EXPECT_EQ(planifier_conversion(8, "/v/film.avi", "MKV")->muxeur, "MKV");
  // The tag carries the job: two conversions into one folder and format keep apart.
  EXPECT_NE(planifier_conversion(1, "/v/a.avi", "mp4")->tag, planifier_conversion(2, "/v/b.avi", "mp4")->tag);

  // These refusals need no file on disk. The format becomes part of a file name, so one holding
  // slashes is rejected rather than leading out of the source's folder.
  for (auto [source, format, attendu] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
           {"/m/chanson.MP3", "mp3", "Ce fichier est deja dans ce format."},
           {"/m/clip.mkv", "MKV", "Ce fichier est deja dans ce format."},
           {"/m/clip.mkv", "../../x/y", "Format cible invalide : ../../x/y"},
           {"/m/clip.mkv", "", "Format cible invalide : "},
           {"clip.mkv", "mp4", "Chemin source invalide : clip.mkv"},
       })
    EXPECT_EQ(planifier_conversion(1, source, format).erreur(), attendu) << source << " " << format;
}

TEST(ConversionLocale, remux_refuse_puis_reencodage_et_extraction_seule) {
  aide::Bac bac;
  RaduvevaState etat;
  const fs::path source = bac.racine() / "clip.mp4";
  aide::Bac::ecrire(source, "x");
  // Each run appends its line; the remux writes its work file and fails, as ffmpeg does
  // when the streams do not fit the container.
  bac.scenario("ffmpeg", "echo \"$*\" >> \"$TMPDIR/runs\"; : > \"${@: -1}\"; case \"$*\" in *copy*) exit 1;; esac\n");
  auto r = aide::executer(convertir_fichier(etat, 3, source.string(), "webm"));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(*r, "Conversion terminee (reencodage necessaire, les codecs d'origine n'etaient pas compatibles avec ce conteneur).");
  const std::string travail = (bac.racine() / "clip [conversion-webm-3].part").string();
  // Both runs name the same work file: -y lets the second overwrite what the failed copy left.
  EXPECT_EQ(aide::Bac::lignes(bac.racine() / "runs"),
            (V{"-y -i " + source.string() + " -c copy -f webm " + travail,
               "-y -i " + source.string() + " -c:v libvpx-vp9 -c:a libopus -f webm " + travail}));
  EXPECT_TRUE(fs::exists(bac.racine() / "clip.webm"));

  // A failed extraction is not retried, and its work file stays.
  fs::remove(bac.racine() / "runs");
  // The script appends to the log, so the old one had to go for the count of one run below to
  // hold.
  bac.scenario("ffmpeg", "echo \"$*\" >> \"$TMPDIR/runs\"; : > \"${@: -1}\"; exit 1\n");
  r = aide::executer(convertir_fichier(etat, 4, source.string(), "mp3"));
  EXPECT_EQ(r.erreur(), "Le process a quitte avec une erreur (code 1).");
  EXPECT_EQ(aide::Bac::lignes(bac.racine() / "runs").size(), 1u);
  EXPECT_TRUE(fs::exists(bac.racine() / "clip [conversion-mp3-4].part"));
}

TEST(ConversionLocale, sans_ffmpeg) {
  aide::Bac bac(fs::path("/nulle-part"));
  RaduvevaState etat;
  // The source need not exist, as no tool starts. The copy-then-encode path reports a failed start
  // with the cancellation text; the single MP3 run passes on the launch error.
  for (const char* f : {"mp4", "mkv", "webm"})
    EXPECT_EQ(aide::executer(convertir_fichier(etat, 1, "/m/clip.avi", f)).erreur(), "Conversion annulee.") << f;
  EXPECT_TRUE(aide::executer(convertir_fichier(etat, 2, "/m/clip.avi", "mp3"))
                  .erreur()
                  .starts_with("Impossible de lancer le process : "));
}

TEST(ConversionLocale, annuler_une_conversion_laisse_l_autre) {
  aide::Bac bac;
  RaduvevaState etat;
  for (const char* n : {"a.mkv", "b.mkv"}) aide::Bac::ecrire(bac.racine() / n, "x");
  // Each fake ffmpeg creates its output, then blocks until the file "fin" appears. Waiting for
  // both work files therefore ensures that both jobs are running when one is cancelled.
  bac.scenario("ffmpeg", ": > \"${@: -1}\"; while [ ! -f \"$TMPDIR/fin\" ]; do sleep 0.05; done\n");
  auto a = aide::lancer(convertir_fichier(etat, 1, (bac.racine() / "a.mkv").string(), "mp4"));
  auto b = aide::lancer(convertir_fichier(etat, 2, (bac.racine() / "b.mkv").string(), "mp4"));
  const fs::path travail_b = bac.racine() / "b [conversion-mp4-2].part";
  ASSERT_TRUE(boite::attendre_fichier(bac.racine() / "a [conversion-mp4-1].part"));
  ASSERT_TRUE(boite::attendre_fichier(travail_b));
  // The job and the cancel both delete the work file: either may count it.
  EXPECT_TRUE(aide::executer(cancel_raduveva(etat, 1)).starts_with("Telechargement annule ("));
  // get() waits for job 1 to end, while job 2 is still held in its script, so its work file must
  // still be there.
  EXPECT_EQ(a.get()->erreur(), "Conversion annulee.");
  EXPECT_TRUE(fs::exists(travail_b));
  aide::Bac::ecrire(bac.racine() / "fin", "");
  EXPECT_TRUE(b.get()->ok());
  // No a.mp4 and no .part file: the cancelled job left nothing, and the other one ended as b.mp4.
  EXPECT_EQ(aide::noms_du_dossier(bac.racine()), (V{"a.mkv", "b.mkv", "b.mp4", "fin", "outils-factices", dossier_travail().filename().string()}));
}

TEST(ConversionLocale, vrai_ffmpeg_remux_et_remplacement) {
  aide::Bac bac(aide::VRAIS);
  RaduvevaState etat;
  const fs::path source = bac.racine() / "clip.mkv";
  ASSERT_EQ(boite::video(source, 2), "");
  // This text has no duration, so the probe of about 2 seconds further down proves that the old
  // file was replaced.
  aide::Bac::ecrire(bac.racine() / "clip.mp4", "ancien");
  auto r = aide::executer(convertir_fichier(etat, 5, source.string(), "mp4"));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(*r, "Conversion terminee (remux rapide, sans reencodage, aucune perte de qualite).");
  EXPECT_EQ(aide::noms_du_dossier(bac.racine()), (V{"clip.mkv", "clip.mp4", "outils-factices", dossier_travail().filename().string()}));
  EXPECT_NEAR(boite::duree(bac.racine() / "clip.mp4"), 2.0, 0.2);

  const fs::path chanson = bac.racine() / "chanson.MP3";
  ASSERT_EQ(boite::generer({"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "libmp3lame", "-f", "mp3"}, chanson), "");
  EXPECT_EQ(aide::executer(convertir_fichier(etat, 6, chanson.string(), "mp3")).erreur(),
            "Ce fichier est deja dans ce format.");
  // To MP3 from a video: the sound alone.
  r = aide::executer(convertir_fichier(etat, 7, source.string(), "mp3"));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(*r, "Conversion terminee (extraction audio en MP3).");
  auto flux = aide::executer(executer_capture(chemin_ffprobe(), {"-v", "error", "-show_entries", "stream=codec_name",
                                                                 "-of", "csv=p=0", (bac.racine() / "clip.mp3").string()},
                                              EnvironnementEnfant::herite));
  // ffprobe prints one line per stream, so this exact text also rules out a video stream.
  EXPECT_EQ(flux->sortie, "mp3\n");
}

TEST(ConversionLocale, vrai_ffmpeg_nom_long_vers_une_extension_plus_longue) {
  aide::Bac bac(aide::VRAIS);
  RaduvevaState etat;
  // 255 bytes, "é" straddling the byte where a ".webm" name must stop.
  const std::string base = std::string(249, 'a') + "\xc3\xa9";
  const fs::path source = bac.racine() / (base + ".mp4");
  ASSERT_EQ(boite::video(source, 1), "");
  // The work name must be shortened too, since " [conversion-webm-9].part" adds 25 bytes to the
  // stem. The source's H.264 and AAC do not fit WebM, so this also runs the real re-encode.
  auto r = aide::executer(convertir_fichier(etat, 9, source.string(), "webm"));
  ASSERT_TRUE(r.ok()) << r.erreur();
  // With ".webm", 250 bytes remain for the stem. Byte 250 is the first half of "é", so the whole
  // character goes and the name is 249 + 5 = 254 bytes.
  const std::string resultat = std::string(249, 'a') + ".webm";
  EXPECT_EQ(aide::noms_du_dossier(bac.racine()),
            (V{resultat, base + ".mp4", "outils-factices", dossier_travail().filename().string()}));
  EXPECT_NEAR(boite::duree(bac.racine() / resultat), 1.0, 0.2);
}
