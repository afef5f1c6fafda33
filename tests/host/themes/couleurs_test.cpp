/*
 * Exercises the dominant-colour analysis stage by stage: choosing a sample size, shrinking the
 * picture, counting its pixels, then the command that turns a file path into a text answer.
 * Pictures with known colours are built in memory, written to a temporary folder and read back by
 * the code under test. Lossless formats are compared exactly, JPEG loosely. The command is
 * registered before it is called by name, and its answers start with "ok:" or "err:".
 */
#include "themes/couleurs.hpp"

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <sys/resource.h>
#include <webp/encode.h>

#include "dossier_temporaire.hpp"
#include "library/aide_bibliotheque.hpp"
#include "themes/commandes_themes.hpp"
#include "toolbox/aide_images.hpp"

namespace fs = std::filesystem;

namespace {

ImageRgb image_unie(int l, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  ImageRgb im{l, h, {}};
  for (int i = 0; i < l * h; ++i) im.pixels.insert(im.pixels.end(), {r, g, b});
  return im;
}

// Left half one colour, right half the other.
ImageRgb image_deux_moities(int l, int h) {
  ImageRgb im{l, h, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < l; ++x) {
      std::uint8_t rouge = x < l / 2 ? 255 : 0;
      im.pixels.insert(im.pixels.end(), {rouge, std::uint8_t(255 - rouge), 0});
    }
  return im;
}

fs::path ecrire_png(const fs::path& p, const ImageRgb& im) {
  stbi_write_png(p.c_str(), im.largeur, im.hauteur, 3, im.pixels.data(), im.largeur * 3);
  return p;
}

std::string appeler(const fs::path& chemin) { return aide::appeler_commande("analyser_couleur_image", {{"chemin", chemin.string()}}); }

}  // namespace

// The table is the interface twin's too: both count the same way over the same pixels.
TEST(AnalyseCouleur, table_partagee_avec_l_interface) {
  auto table = Json::parse(lire_fichier_test(fs::path(RADUVEVA_SOURCE) / "tests/host/themes/cas_analyse_couleur.json"));
  for (const auto& cas : table["cas"]) {
    ImageRgb im;
    for (const auto& run : cas["pixels"])
      for (int i = 0; i < run[3].get<int>(); ++i)
        im.pixels.insert(im.pixels.end(), {run[0].get<std::uint8_t>(), run[1].get<std::uint8_t>(), run[2].get<std::uint8_t>()});
    im.largeur = static_cast<int>(im.pixels.size() / 3);
    im.hauteur = 1;
    auto a = analyser_pixels(im);
    EXPECT_EQ(a.candidats, cas["candidats"].get<std::vector<std::string>>()) << cas["nom"];
    EXPECT_EQ(a.couleur, a.candidats.front());
    if (cas.contains("luminance")) {
      EXPECT_DOUBLE_EQ(a.luminance, cas["luminance"].get<double>()) << cas["nom"];
    }
  }
}

TEST(AnalyseCouleur, taille_d_echantillon) {
  struct Cas { int l, h, el, eh; };
  // The longer side becomes 48 and the other follows in proportion, even if that enlarges the
  // picture: 3840 x 2160 gives 48 * 2160 / 3840 = 27. For 100 x 99, 47.52 rounds to 48; for 1000 x
  // 10, 0.48 is raised to 1 so the sample is not empty.
  for (auto c : {Cas{20, 10, 48, 24}, Cas{1000, 10, 48, 1}, Cas{48, 48, 48, 48}, Cas{96, 48, 48, 24}, Cas{3840, 2160, 48, 27},
                 Cas{1, 1, 48, 48}, Cas{10, 1000, 1, 48}, Cas{100, 99, 48, 48}})
    EXPECT_EQ(taille_echantillon(c.l, c.h), std::make_pair(c.el, c.eh)) << c.l << "x" << c.h;
}

TEST(AnalyseCouleur, plus_proche_voisin_garde_les_deux_moities) {
  auto e = echantillonner(image_deux_moities(96, 48));
  ASSERT_EQ(e.largeur, 48);
  ASSERT_EQ(e.hauteur, 24);
  EXPECT_EQ(e.pixels[0], 255);
  // The 96 columns become 48, so the edge falls between columns 23 and 24; pure values on both
  // sides show that no blended colour was made.
  EXPECT_EQ(e.pixels[23 * 3], 255);
  EXPECT_EQ(e.pixels[24 * 3], 0);
  EXPECT_EQ(e.pixels[24 * 3 + 1], 255);
}

TEST(AnalyseCouleur, commande_sur_des_fichiers) {
  DossierTemporaire d;
  enregistrer_commandes_themes();
  const auto h = d.home();
  EXPECT_EQ(appeler(ecrire_png(h / "rouge.png", image_unie(64, 64, 255, 0, 0))),
            R"(ok:{"couleur":"#ff0000","luminance":76.245,"candidats":["#ff0000"]})");
  // Black yields no candidate of its own: a light grey replaces it, yet the luminance stays that
  // of the picture, 0, not of the grey. White below mirrors this with a dark grey.
  EXPECT_EQ(appeler(ecrire_png(h / "noir.png", image_unie(10, 10, 0, 0, 0))),
            R"(ok:{"couleur":"#B8B8B8","luminance":0.0,"candidats":["#B8B8B8"]})");
  EXPECT_EQ(appeler(ecrire_png(h / "blanc.PNG", image_unie(300, 20, 255, 255, 255))),
            R"(ok:{"couleur":"#474747","luminance":255.0,"candidats":["#474747"]})");
  EXPECT_NE(appeler(ecrire_png(h / "moities.png", image_deux_moities(96, 48))).find(R"("candidats":["#ff0000","#00ff00"])"),
            std::string::npos);

  auto rouge = image_unie(40, 30, 255, 0, 0);
  std::uint8_t* webp = nullptr;
  // The encoder allocates the buffer, so the bytes are copied out before WebPFree releases it.
  std::size_t taille = WebPEncodeLosslessRGB(rouge.pixels.data(), 40, 30, 40 * 3, &webp);
  d.ecrire("rouge.webp", std::string(reinterpret_cast<char*>(webp), taille));
  WebPFree(webp);
  EXPECT_EQ(appeler(h / "rouge.webp"), R"(ok:{"couleur":"#ff0000","luminance":76.245,"candidats":["#ff0000"]})");

  stbi_write_jpg((h / "rouge.jpg").c_str(), 64, 64, 3, image_unie(64, 64, 255, 0, 0).pixels.data(), 95);
  // JPEG is lossy: only the first hex digit is checked, so the red channel may be anywhere from f0
  // to ff.
  EXPECT_NE(appeler(h / "rouge.jpg").find(R"("candidats":["#f)"), std::string::npos);
  stbi_write_bmp((h / "vert.bmp").c_str(), 8, 8, 3, image_unie(8, 8, 0, 255, 0).pixels.data());
  EXPECT_NE(appeler(h / "vert.bmp").find(R"("couleur":"#00ff00")"), std::string::npos);

  // Each failure is the decoder's own text: nothing in the interface shows it.
  fs::copy_file(h / "rouge.png", h / "x.jpg");
  fs::copy_file(h / "rouge.png", h / "sans_extension");
  fs::copy_file(h / "rouge.png", h / "rouge.txt");
  // 40 bytes keep the 8-byte signature and the 25-byte header chunk, so the size is readable but
  // the pixel data is cut off.
  d.ecrire("tronque.png", lire_fichier_test(h / "rouge.png").substr(0, 40));
  // x.jpg must fail although its PNG bytes are intact: the extension has to agree with the
  // content.
  for (const char* nom : {"x.jpg", "sans_extension", "rouge.txt", "tronque.png", "absent.png"})
    EXPECT_EQ(appeler(h / nom).rfind("err:", 0), 0u) << nom;
  EXPECT_EQ(aide::appeler_commande("analyser_couleur_image", Json::object()).rfind("err:", 0), 0u);
}

TEST(AnalyseCouleur, la_transparence_garde_la_couleur_stockee) {
  DossierTemporaire d;
  std::vector<std::uint8_t> rgba;
  // Blue with alpha 0: the expected answer shows that alpha neither drops the pixel nor blends its
  // colour.
  for (int i = 0; i < 48 * 48; ++i) rgba.insert(rgba.end(), {0, 0, 255, 0});
  auto p = d.home() / "transparent.png";
  stbi_write_png(p.c_str(), 48, 48, 4, rgba.data(), 48 * 4);
  auto a = calculer_couleurs_dominantes(p.string());
  ASSERT_TRUE(a) << a.erreur();
  EXPECT_EQ(a->candidats, std::vector<std::string>{"#0000ff"});
}

// Headers that announce 20000 x 20000 pixels and hold none are refused before any
// allocation: the process stays small.
TEST(AnalyseCouleur, des_en_tetes_sans_pixels_sont_refuses) {
  DossierTemporaire d;
  for (const auto& e : images::en_tetes_sans_pixels()) {
    d.ecrire("vide." + e.extension, e.octets);
    auto a = calculer_couleurs_dominantes((d.home() / ("vide." + e.extension)).string());
    // 400 megapixels break the area limit although each side is under 30000. A success becomes an
    // empty string and so fails the comparison.
    EXPECT_EQ(a.ok() ? "" : a.erreur(),
              "image trop grande : 20000 x 20000 pixels (au plus 100 megapixels et 30000 pixels de cote)")
        << e.extension;
  }
  struct rusage usage {};
  // ru_maxrss is the peak in kilobytes on Linux, so memory already freed still counts; one such
  // picture decoded to RGB would take 1.2 GB, well over this bound.
  getrusage(RUSAGE_SELF, &usage);
  EXPECT_LT(usage.ru_maxrss, 500 * 1024) << "Ko";
}
