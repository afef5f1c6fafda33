#include "toolbox/images.hpp"

#include <unistd.h>

#include <regex>

#include "common/texte.hpp"
#include "toolbox/aide_boite.hpp"
#include "toolbox/aide_images.hpp"
#include "dossier_temporaire.hpp"

namespace fs = std::filesystem;
using V = std::vector<std::string>;

namespace {
bool jamais(const std::string&) { return false; }

// A work name without the numbers that make it a run's own: "/i/~tmp-logo.png".
std::string sans_numero(const std::string& t) {
  static const std::regex numero("/~tmp-[0-9]+-[0-9]+-");
  return std::regex_replace(t, numero, "/~tmp-");
}
V sans_numero(V v) {
  for (auto& t : v) t = sans_numero(t);
  return v;
}

// ffprobe's answer for one entry of the first picture stream.
std::string sonder(const fs::path& chemin, const std::string& entree) {
  auto r = aide::executer(executer_capture(
      chemin_ffprobe(), {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=" + entree, "-of", "csv=p=0", chemin.string()},
      EnvironnementEnfant::herite));
  return r ? std::string(rogner(r->sortie)) : std::string();
}
}  // namespace

TEST(Images, lecture_des_dimensions) {
  for (auto [sortie, attendu] : std::initializer_list<std::pair<const char*, std::optional<DimensionsImage>>>{
           {"640x480\n", DimensionsImage{640, 480}},
           {"640x480x1", DimensionsImage{640, 480}},
           {"+3x+4", DimensionsImage{3, 4}},
           {"640x", std::nullopt},
           {"x480", std::nullopt},
           {"640", std::nullopt},
           {"", std::nullopt},
           {"-1x2", std::nullopt},
           {"4294967296x1", std::nullopt},
       })
    EXPECT_EQ(lire_dimensions(sortie), attendu) << sortie;
}

TEST(Images, plan_de_traitement) {
  auto plan = [](DemandeImage d) {
    auto p = planifier_image(d, jamais);
    if (p) p->temporaire = sans_numero(p->temporaire), p->arguments = sans_numero(p->arguments);
    return p;
  };
  auto p = plan({"/i/logo.png", "PNG", std::nullopt, std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(p.erreur(), "Choisissez un rognage et/ou un format different du format actuel.");
  // With a crop the same format is kept, from the top-left corner when x and y are absent.
  p = plan({"/i/logo.PNG", "PNG", 10u, 20u, std::nullopt, std::nullopt});
  ASSERT_TRUE(p.ok()) << p.erreur();
  EXPECT_EQ(p->final, "/i/logo (rogne).png");
  EXPECT_EQ(p->temporaire, "/i/~tmp-logo (rogne).png");
  EXPECT_EQ(p->arguments, (V{"-y", "-i", "/i/logo.PNG", "-vf", "crop=10:20:0:0", "-frames:v", "1", "-update", "1", "/i/~tmp-logo (rogne).png"}));
  // "jpeg" and "jpg" are two formats, both at JPEG quality 2.
  p = plan({"/i/a.jpeg", "jpg", std::nullopt, std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(p->arguments, (V{"-y", "-i", "/i/a.jpeg", "-q:v", "2", "-frames:v", "1", "-update", "1", "/i/~tmp-a.jpg"}));
  p = plan({"/i/a.jpeg", std::nullopt, 5u, 6u, 1u, 2u});
  EXPECT_EQ(p->arguments, (V{"-y", "-i", "/i/a.jpeg", "-vf", "crop=5:6:1:2", "-q:v", "2", "-frames:v", "1", "-update", "1",
                   "/i/~tmp-a (rogne).jpeg"}));
  // One side alone does not crop.
  EXPECT_EQ(plan({"/i/a.png", std::nullopt, 5u, std::nullopt, std::nullopt, std::nullopt}).erreur(),
            "Choisissez un rognage et/ou un format cible avant de traiter.");
  EXPECT_EQ(plan({"/i/a.png", "webp", 5u, std::nullopt, std::nullopt, std::nullopt})->arguments,
            (V{"-y", "-i", "/i/a.png", "/i/~tmp-a.webp"}));
  // Without an extension: the stem keeps its name, a crop ends in a dot.
  EXPECT_EQ(plan({"/i/brut", "png", std::nullopt, std::nullopt, std::nullopt, std::nullopt})->final, "/i/brut.png");
  EXPECT_EQ(plan({"/i/brut", std::nullopt, 1u, 1u, std::nullopt, std::nullopt})->final, "/i/brut (rogne).");
  EXPECT_EQ(plan({"/i/a.png", "../x", std::nullopt, std::nullopt, std::nullopt, std::nullopt}).erreur(),
            "Format cible invalide : ../x");
  EXPECT_EQ(plan({"a.png", "jpg", std::nullopt, std::nullopt, std::nullopt, std::nullopt}).erreur(),
            "Chemin source invalide : a.png");
  // A name already taken is never replaced: the first free one is used.
  p = planifier_image({"/i/photo.png", "jpg", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                      [](const std::string& n) { return n == "/i/photo.jpg" || n == "/i/photo (2).jpg"; });
  EXPECT_EQ(p->final, "/i/photo (3).jpg");
  EXPECT_EQ(sans_numero(p->temporaire), "/i/~tmp-photo.jpg");
}

TEST(Images, nom_de_travail_propre_a_chaque_run) {
  const std::string un = nom_de_travail("/i", "logo", " (rogne).png"), deux = nom_de_travail("/i", "logo", " (rogne).png");
  EXPECT_NE(un, deux);
  for (const auto& n : {un, deux}) {
    EXPECT_TRUE(n.starts_with("/i/~tmp-" + std::to_string(::getpid()) + "-")) << n;
    EXPECT_EQ(sans_numero(n), "/i/~tmp-logo (rogne).png");
  }
  // The numbers take their room from the base: the name stays within 255 bytes.
  const std::string nom = fs::path(nom_de_travail("/i", std::string(250, 'a'), " (compresse).webp")).filename();
  EXPECT_LE(nom.size(), 255u);
  EXPECT_TRUE(nom.ends_with("aa (compresse).webp")) << nom;
}

// Two crops of one image at once, each ffmpeg waiting until the other has written its
// output: each lands under a name of its own, and no work file is left.
TEST(Images, deux_rognages_simultanes_d_une_image) {
  aide::Bac bac;
  bac.scenario("ffmpeg",
               "echo x >> \"$TMPDIR/lances\"; for i in $(seq 400); do [ $(wc -l < \"$TMPDIR/lances\") -ge 2 ] && break;"
               " sleep 0.025; done; echo \"$(wc -l < \"$TMPDIR/lances\") $*\" > \"${@: -1}\"\n");
  const fs::path source = bac.racine() / "a.png";
  aide::Bac::ecrire(source, "png");
  auto un = aide::lancer(traiter_image({source.string(), std::nullopt, 10u, 10u, std::nullopt, std::nullopt}));
  auto deux = aide::lancer(traiter_image({source.string(), std::nullopt, 20u, 20u, std::nullopt, std::nullopt}));
  auto texte = [](const Resultat<std::string>& r) { return r ? *r : r.erreur(); };
  V reponses{texte(*un.get()), texte(*deux.get())};
  std::sort(reponses.begin(), reponses.end());
  const std::string dossier = bac.racine().string();
  EXPECT_EQ(reponses, (V{"Image traitee : " + dossier + "/a (rogne) (2).png", "Image traitee : " + dossier + "/a (rogne).png"}));
  V contenus;
  for (const char* nom : {"a (rogne).png", "a (rogne) (2).png"}) {
    const std::string c = lire_fichier_test(bac.racine() / nom);
    contenus.push_back(c.substr(0, c.find(" -frames")));
  }
  std::sort(contenus.begin(), contenus.end());
  EXPECT_EQ(contenus, (V{"2 -y -i " + source.string() + " -vf crop=10:10:0:0", "2 -y -i " + source.string() + " -vf crop=20:20:0:0"}));
  EXPECT_EQ(aide::noms_du_dossier(bac.racine()),
            (V{"a (rogne) (2).png", "a (rogne).png", "a.png", "lances", "outils-factices", dossier_travail().filename().string()}));
}

TEST(Images, filtre_de_detourage) {
  for (auto [couleur, tolerance, attendu] : std::initializer_list<std::tuple<const char*, double, const char*>>{
           {"#ffffff", 20, "colorkey=0xffffff:0.2:0.1"},
           {"##ffffff", 150, "colorkey=0xffffff:1:0.1"},
           {"00FF00", 7, "colorkey=0x00FF00:0.07:0.1"},
           {"#000000", -5, "colorkey=0x000000:0:0.1"},
           {"#123456", 100, "colorkey=0x123456:1:0.1"},
           {"#123456", 0.001, "colorkey=0x123456:0.00001:0.1"},
       })
    EXPECT_EQ(*filtre_detourage(couleur, tolerance), attendu) << couleur << " " << tolerance;
  // Anything but six digits could add filters to ffmpeg's filter text.
  for (const char* refuse : {"ffffff:0.2:0.1,drawbox", "fff", "#fffffff", "", "#", "gggggg", "ffff f"})
    EXPECT_EQ(filtre_detourage(refuse, 20).erreur(), std::string("Couleur invalide : ") + refuse) << refuse;
}

TEST(Images, echelle_de_compression) {
  EXPECT_EQ(echelle_qualites("jpg"), (std::vector<int>{2, 6, 10, 14, 18, 24, 31}));
  // WebP's scale runs the other way: its ladder starts at its best quality.
  EXPECT_EQ(echelle_qualites("webp"), (std::vector<int>{90, 80, 70, 60, 50, 40, 30}));
  EXPECT_TRUE(echelle_qualites("png").empty());
  V echelles;
  for (double e : ECHELLES_COMPRESSION) echelles.push_back(arguments_encodage("s", "t", {1920, 1080}, e, std::nullopt)[4]);
  EXPECT_EQ(echelles, (V{"scale=1536:864", "scale=1248:702", "scale=960:540", "scale=672:378", "scale=422:238",
                         "scale=230:130"}));
  EXPECT_EQ(arguments_encodage("s", "t.png", {3, 3}, 0.35, 31), (V{"-y", "-i", "s", "-vf", "scale=1:1", "-q:v", "31", "-frames:v", "1", "-update", "1", "t.png"}));
  EXPECT_EQ(arguments_encodage("s", "t.webp", {3, 3}, 1.0, 2), (V{"-y", "-i", "s", "-q:v", "2", "t.webp"}));
}

// The stub ffmpeg writes as many bytes as the attempt's quality (JPEG) or width says, and
// keeps its lines; ffprobe answers 100x50.
TEST(Images, echelons_de_compression) {
  aide::Bac bac;
  aide::Bac::ecrire(bac.factices() / "ffprobe.sortie", "100x50\n");
  bac.scenario("ffmpeg",
               "echo \"$*\" >> \"$TMPDIR/runs\"; n=1000; case \"$*\" in *q:v\\ 2\\ *) n=900;; *q:v\\ 6\\ *) n=800;;"
               " *q:v\\ 10\\ *) n=700;; *scale=80:*) n=640;; *scale=65:*) n=420;; esac; head -c $n /dev/zero > \"${@: -1}\"\n");
  const fs::path photo = bac.racine() / "photo.JPEG";
  aide::Bac::ecrire(photo, std::string(1000, 'x'));
  const double mo = 1024.0 * 1024.0;
  EXPECT_EQ(aide::executer(compresser_image(photo.string(), 1000 / mo)).erreur(),
            "Choisissez une taille visee inferieure a la taille actuelle du fichier.");
  EXPECT_FALSE(fs::exists(bac.racine() / "runs"));
  // Fits at quality 10: three attempts, the third one's size reported.
  auto r = aide::executer(compresser_image(photo.string(), 750 / mo));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(*r, "Image compressee : " + bac.racine().string() + "/photo (compresse).jpg (~0.00 Mo obtenus)");
  auto runs = aide::Bac::lignes(bac.racine() / "runs");
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(sans_numero(runs[0]), "-y -i " + photo.string() + " -q:v 2 -frames:v 1 -update 1 " + bac.racine().string() + "/~tmp-photo (compresse).jpg");
  EXPECT_EQ(fs::file_size(bac.racine() / "photo (compresse).jpg"), 700u);

  // A PNG skips the quality stage; a target never reached keeps the last attempt.
  fs::remove(bac.racine() / "runs");
  const fs::path png = bac.racine() / "a.png";
  aide::Bac::ecrire(png, std::string(1000, 'x'));
  r = aide::executer(compresser_image(png.string(), 10 / mo));
  ASSERT_TRUE(r.ok()) << r.erreur();
  runs = aide::Bac::lignes(bac.racine() / "runs");
  ASSERT_EQ(runs.size(), 6u);
  EXPECT_EQ(sans_numero(runs.front()), "-y -i " + png.string() + " -vf scale=80:40 -frames:v 1 -update 1 " + bac.racine().string() + "/~tmp-a (compresse).png");
  EXPECT_EQ(sans_numero(runs.back()), "-y -i " + png.string() + " -vf scale=12:6 -frames:v 1 -update 1 " + bac.racine().string() + "/~tmp-a (compresse).png");
  EXPECT_EQ(fs::file_size(bac.racine() / "a (compresse).png"), 1000u);

  // A failed attempt leaves nothing.
  bac.scenario("ffmpeg", ": > \"${@: -1}\"; echo 'illisible' >&2; exit 1\n");
  EXPECT_EQ(aide::executer(compresser_image(png.string(), 10 / mo)).erreur(), "Echec de la compression : illisible\n");
  for (const auto& nom : aide::noms_du_dossier(bac.racine())) EXPECT_FALSE(nom.starts_with("~tmp-")) << nom;
  aide::Bac::ecrire(bac.factices() / "ffprobe.sortie", "100\n");
  EXPECT_EQ(aide::executer(compresser_image(png.string(), 10 / mo)).erreur(),
            "Impossible de lire les dimensions de cette image.");
}

TEST(Images, vrais_outils_conversion_rognage_detourage) {
  aide::Bac bac(aide::VRAIS);
  const fs::path source = bac.racine() / "logo.png";
  ASSERT_TRUE(images::ecrire_png(images::logo(640, 480, {{255, 255, 255}, {200, 30, 40}, {30, 60, 200}}), source));
  EXPECT_EQ(aide::executer(dimensions_image(source.string())), (DimensionsImage{640, 480}));
  aide::Bac::ecrire(bac.racine() / "notes.txt", "pas une image");
  EXPECT_EQ(aide::executer(dimensions_image((bac.racine() / "notes.txt").string())), std::nullopt);

  // An unrelated logo.webp stays; the result takes the next free name.
  aide::Bac::ecrire(bac.racine() / "logo.webp", "autre");
  auto r = aide::executer(traiter_image({source.string(), "webp", std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(*r, "Image traitee : " + bac.racine().string() + "/logo (2).webp");
  EXPECT_EQ(sonder(bac.racine() / "logo (2).webp", "codec_name"), "webp");
  r = aide::executer(traiter_image({source.string(), std::nullopt, 100u, 50u, 600u, 10u}));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(aide::executer(dimensions_image((bac.racine() / "logo (rogne).png").string())), (DimensionsImage{100, 50}));
  // Wider than the image: ffmpeg's own failure, and no work file left (an x or y past the
  // edge is moved back inside by ffmpeg).
  r = aide::executer(traiter_image({source.string(), std::nullopt, 700u, 50u, 0u, 10u}));
  EXPECT_TRUE(r.erreur().starts_with("Echec du traitement de l'image : ")) << r.erreur();

  r = aide::executer(detourer_image(source.string(), "##ffffff", 150));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(*r, "Image detouree : " + bac.racine().string() + "/logo (detoure).png");
  EXPECT_EQ(sonder(bac.racine() / "logo (detoure).png", "pix_fmt"), "rgba");
  r = aide::executer(detourer_image((bac.racine() / "absent.jpg").string(), "#ffffff", 20));
  EXPECT_TRUE(r.erreur().starts_with("Echec du detourage : ")) << r.erreur();
  EXPECT_EQ(aide::executer(detourer_image(source.string(), "ffffff:0.2:0.1,drawbox", 20)).erreur(),
            "Couleur invalide : ffffff:0.2:0.1,drawbox");
  EXPECT_EQ(aide::noms_du_dossier(bac.racine()),
            (V{"logo (2).webp", "logo (detoure).png", "logo (rogne).png", "logo.png", "logo.webp", "notes.txt",
               "outils-factices", dossier_travail().filename().string()}));
}

// A WebP photo compressed to half its size stays close to its source.
TEST(Images, vrais_outils_compression_webp) {
  aide::Bac bac(aide::VRAIS);
  const fs::path source = bac.racine() / "photo.webp";
  ASSERT_EQ(boite::generer({"-f", "lavfi", "-i", "mandelbrot=size=800x600", "-frames:v", "1", "-q:v", "100"}, source), "");
  const auto taille = fs::file_size(source);
  auto r = aide::executer(compresser_image(source.string(), taille / 2.0 / 1048576.0));
  ASSERT_TRUE(r.ok()) << r.erreur();
  const fs::path resultat = bac.racine() / "photo (compresse).webp";
  EXPECT_LE(fs::file_size(resultat), taille / 2);
  EXPECT_EQ(aide::executer(dimensions_image(resultat.string())), (DimensionsImage{800, 600}));
  auto psnr = aide::executer(executer_capture(
      chemin_ffmpeg(), {"-i", resultat.string(), "-i", source.string(), "-lavfi", "psnr", "-f", "null", "-"},
      EnvironnementEnfant::herite));
  ASSERT_TRUE(psnr);
  const auto pos = psnr->erreur.find("average:");
  ASSERT_NE(pos, std::string::npos) << psnr->erreur;
  EXPECT_GT(std::stod(psnr->erreur.substr(pos + 8)), 30.0) << psnr->erreur.substr(pos);
  if (const char* garder = std::getenv("GARDER_IMAGES")) fs::copy_file(resultat, fs::path(garder) / "compresse.webp", fs::copy_options::overwrite_existing);
}

// A name holding "%d" is a frame pattern to ffmpeg's image2 reader and writer: read as it
// was, "remise 20%de.png" would be the decoy "remise 200e.png", and the result would land
// under a rewritten name. An animated PNG made a still keeps its first frame.
TEST(Images, vrais_outils_noms_a_pourcent_et_animation) {
  aide::Bac bac(aide::VRAIS);
  const fs::path source = bac.racine() / "remise 20%de.png";
  ASSERT_TRUE(images::ecrire_png(images::logo(64, 48, {{255, 255, 255}, {200, 30, 40}}), source));
  ASSERT_TRUE(images::ecrire_png(images::logo(32, 32, {{0, 0, 0}, {30, 60, 200}}), bac.racine() / "remise 200e.png"));
  EXPECT_EQ(aide::executer(dimensions_image(source.string())), (DimensionsImage{64, 48}));

  auto r = aide::executer(traiter_image({source.string(), "jpg", std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(aide::executer(dimensions_image((bac.racine() / "remise 20%de.jpg").string())), (DimensionsImage{64, 48}));
  r = aide::executer(detourer_image(source.string(), "#ffffff", 10));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(aide::executer(dimensions_image((bac.racine() / "remise 20%de (detoure).png").string())),
            (DimensionsImage{64, 48}));
  r = aide::executer(compresser_image(source.string(), static_cast<double>(fs::file_size(source)) / 2 / 1048576));
  ASSERT_TRUE(r.ok()) << r.erreur();
  // Scaled from 64 x 48, not from the square decoy.
  auto cotes = aide::executer(dimensions_image((bac.racine() / "remise 20%de (compresse).png").string()));
  ASSERT_TRUE(cotes);
  EXPECT_NE(cotes->largeur, cotes->hauteur);

  // The folder's name counts as much.
  const fs::path dossier = bac.racine() / "soldes 5%do";
  fs::create_directory(dossier);
  ASSERT_TRUE(images::ecrire_png(images::logo(20, 10, {{255, 255, 255}, {200, 30, 40}}), dossier / "photo.png"));
  EXPECT_EQ(aide::executer(dimensions_image((dossier / "photo.png").string())), (DimensionsImage{20, 10}));
  r = aide::executer(traiter_image({(dossier / "photo.png").string(), "bmp", std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
  ASSERT_TRUE(r.ok()) << r.erreur();
  EXPECT_EQ(aide::noms_du_dossier(dossier), (V{"photo.bmp", "photo.png"}));
  fs::remove_all(dossier);

  const fs::path anime = bac.racine() / "anime.png";
  ASSERT_EQ(boite::generer({"-f", "lavfi", "-i", "testsrc2=size=40x30:rate=5", "-frames:v", "5", "-f", "apng"}, anime), "");
  for (const char* format : {"jpg", "bmp"}) {
    r = aide::executer(traiter_image({anime.string(), format, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_TRUE(r.ok()) << format << " " << r.erreur();
  }
  r = aide::executer(traiter_image({anime.string(), std::nullopt, 20u, 10u, std::nullopt, std::nullopt}));
  EXPECT_TRUE(r.ok()) << r.erreur();
  EXPECT_TRUE(aide::executer(detourer_image(anime.string(), "#000000", 10)).ok());

  EXPECT_EQ(aide::noms_du_dossier(bac.racine()),
            (V{"anime (detoure).png", "anime (rogne).png", "anime.bmp", "anime.jpg", "anime.png", "outils-factices",
               "remise 20%de (compresse).png", "remise 20%de (detoure).png", "remise 20%de.jpg", "remise 20%de.png",
               "remise 200e.png", dossier_decoupe().filename().string(), dossier_travail().filename().string()}));
  EXPECT_EQ(aide::noms_du_dossier(dossier_decoupe()), V{}) << "the links go with their runs";
}

// A long name is cut to fit its marker: compressing or keying out a result again would
// give the source's own name back, and the result would be moved over it.
TEST(Images, un_resultat_ne_remplace_jamais_sa_source) {
  aide::Bac bac;
  aide::Bac::ecrire(bac.factices() / "ffprobe.sortie", "100x50\n");
  bac.scenario("ffmpeg", "echo \"$*\" >> \"$TMPDIR/runs\"; head -c 10 /dev/zero > \"${@: -1}\"\n");
  std::string long_;
  for (int i = 0; i < 69; ++i) long_ += "写";  // 207 bytes, the most a base keeps
  for (const std::string marque : {" (compresse).jpg", " (detoure).png"}) {
    const fs::path source = bac.racine() / (long_ + marque);
    aide::Bac::ecrire(source, std::string(1000, 'x'));
    auto r = marque.starts_with(" (c") ? aide::executer(compresser_image(source.string(), 500 / 1048576.0))
                                      : aide::executer(detourer_image(source.string(), "#ffffff", 10));
    EXPECT_EQ(r.erreur(), "Le resultat remplacerait le fichier source : " + source.string()) << marque;
    EXPECT_EQ(lire_fichier_test(source), std::string(1000, 'x')) << marque;
  }
  EXPECT_FALSE(fs::exists(bac.racine() / "runs"));
}
