#include "toolbox/vectorisation.hpp"

#include <regex>
#include <set>

#include "toolbox/aide_boite.hpp"
#include "toolbox/aide_images.hpp"

namespace fs = std::filesystem;

namespace {
std::string lire(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), {});
}
}  // namespace

// Traced and drawn back, a flat logo keeps its size, its colours and nearly every pixel.
TEST(Vectorisation, un_logo_trace_puis_redessine) {
  aide::Bac bac(aide::VRAIS);
  const fs::path source = bac.racine() / "logo.png";
  const auto image = images::logo(300, 200, {{255, 255, 255}, {200, 30, 40}, {30, 60, 200}});
  ASSERT_TRUE(images::ecrire_png(image, source));
  auto r = aide::executer(convertir_image_svg(source.string()));
  ASSERT_TRUE(r.ok()) << r.erreur();
  const fs::path svg = bac.racine() / "logo.svg";
  EXPECT_EQ(*r, "Image vectorisee : " + svg.string());

  const std::string texte = lire(svg);
  EXPECT_TRUE(texte.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")) << texte.substr(0, 80);
  EXPECT_NE(texte.find("<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\">"),
            std::string::npos);
  EXPECT_TRUE(texte.ends_with("</svg>\n"));
  std::set<std::string> couleurs;
  std::string donnees;
  int chemins = 0;
  const std::regex chemin(R"re(<path d="(M[^"]+)" fill="(#[0-9a-f]{6})" transform="translate\(-?\d+,-?\d+\)"/>)re");
  for (std::sregex_iterator it(texte.begin(), texte.end(), chemin), fin; it != fin; ++it, ++chemins) {
    donnees += (*it)[1].str() + "\n";
    couleurs.insert((*it)[2]);
  }
  EXPECT_GE(chemins, 3);
  EXPECT_EQ(couleurs, (std::set<std::string>{"#ffffff", "#c81e28", "#1e3cc8"}));
  // Two decimals at most, trailing zeros dropped.
  EXPECT_FALSE(std::regex_search(donnees, std::regex(R"(\d\.\d{3})")));
  EXPECT_FALSE(std::regex_search(donnees, std::regex(R"(\.\d*0[ CLZ\n])")));

  auto rendu = images::rasteriser(svg);
  ASSERT_TRUE(rendu);
  ASSERT_EQ(rendu->size(), image.pixels.size());
  std::size_t pareils = 0;
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    bool proche = true;
    for (int k = 0; k < 3; ++k) proche = proche && std::abs(int((*rendu)[i + k]) - int(image.pixels[i + k])) <= 24;
    pareils += proche;
  }
  EXPECT_GE(pareils * 100, 95 * image.pixels.size() / 4) << pareils;

  if (const char* garder = std::getenv("GARDER_IMAGES")) fs::copy_file(svg, fs::path(garder) / "logo.svg", fs::copy_options::overwrite_existing);

  // The same stem from another format replaces it.
  const fs::path jpeg = bac.racine() / "logo.jpg";
  ASSERT_EQ(boite::generer({"-i", source.string(), "-frames:v", "1"}, jpeg), "");
  ASSERT_TRUE(aide::executer(convertir_image_svg(jpeg.string())).ok());
  EXPECT_NE(lire(svg), texte);
}

TEST(Vectorisation, echecs) {
  aide::Bac bac;
  const fs::path faux = bac.racine() / "t.png";
  aide::Bac::ecrire(faux, "du texte");
  EXPECT_EQ(aide::executer(convertir_image_svg(faux.string())).erreur(), "No image file found at specified input path");
  EXPECT_EQ(aide::executer(convertir_image_svg((bac.racine() / "absent.png").string())).erreur(),
            "No image file found at specified input path");
  EXPECT_EQ(aide::noms_du_dossier(bac.racine()), (std::vector<std::string>{"outils-factices", "t.png"}));

  const fs::path vrai = bac.racine() / "v.png";
  ASSERT_TRUE(images::ecrire_png(images::logo(40, 30, {{0, 0, 0}, {255, 0, 0}}), vrai));
  EXPECT_EQ(vectoriser_image(vrai.string(), (bac.racine() / "absent/v.svg").string(), {}), "Cannot create output file.");
  EXPECT_EQ(*chemin_svg("/i/.png"), "/i/.png.svg");
  EXPECT_EQ(*chemin_svg("/i/sans"), "/i/sans.svg");
}

TEST(Vectorisation, transparence_et_mode_binaire) {
  // Transparent pixels belong to no shape.
  auto image = images::logo(60, 40, {{0, 0, 0}, {0, 200, 0}});
  for (std::size_t i = 0; i < image.pixels.size(); i += 4)
    if (image.pixels[i + 1] == 0) image.pixels[i + 3] = 0;
  auto svg = tracer_svg(image, {});
  ASSERT_TRUE(svg.ok()) << svg.erreur();
  EXPECT_EQ(svg->find("fill=\"#000000\""), std::string::npos);
  EXPECT_NE(svg->find("fill=\"#00c800\""), std::string::npos);
  ReglagesVectorisation binaire;
  binaire.mode = ModeCouleur::binaire;
  svg = tracer_svg(image, binaire);
  EXPECT_EQ(svg->find("fill=\"#00c800\""), std::string::npos);
  EXPECT_NE(svg->find("fill=\"#000000\""), std::string::npos);

  // With a single bit of precision eight colours fill every slot: none left for the key.
  ImageRgba pleine{8, 2, {}};
  for (int i = 0; i < 16; ++i) {
    for (int k = 0; k < 3; ++k) pleine.pixels.push_back(((i % 8) >> k) & 1 ? 255 : 0);
    pleine.pixels.push_back(i == 15 ? 0 : 255);
  }
  ReglagesVectorisation grossier;
  grossier.precision_couleur = 1;
  EXPECT_EQ(tracer_svg(pleine, grossier).erreur(), "unable to find unused color in image to use as key");
}
