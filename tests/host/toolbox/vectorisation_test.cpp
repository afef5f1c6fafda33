#include "toolbox/vectorisation.hpp"

#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <future>
#include <regex>
#include <set>
#include <thread>

#include "toolbox/aide_boite.hpp"
#include "toolbox/aide_images.hpp"

namespace fs = std::filesystem;

namespace {
std::string lire(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), {});
}

// The fill colours of a document and its paths.
struct Contenu {
  std::set<std::string> couleurs;
  std::size_t chemins = 0;
};
Contenu contenu(const std::string& svg) {
  Contenu c;
  for (std::size_t p = svg.find("fill=\""); p != std::string::npos; p = svg.find("fill=\"", p + 1), ++c.chemins)
    c.couleurs.insert(svg.substr(p + 6, 7));
  return c;
}

// Pixels each at the same share of the pictures, near enough.
double part_proche(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  std::size_t pareils = 0;
  for (std::size_t i = 0; i < a.size(); i += 4) {
    bool proche = true;
    for (int k = 0; k < 3; ++k) proche = proche && std::abs(int(a[i + k]) - int(b[i + k])) <= 24;
    pareils += proche;
  }
  return double(pareils) / double(a.size() / 4);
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
  EXPECT_GE(part_proche(*rendu, image.pixels), 0.95);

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

// A write that stops part way (here the file size limit) keeps the earlier result whole
// and leaves no file of its own.
TEST(Vectorisation, une_ecriture_interrompue_laisse_le_resultat_precedent) {
  aide::Bac bac;
  const fs::path source = bac.racine() / "logo.png", svg = bac.racine() / "logo.svg";
  const auto image = images::logo(300, 200, {{255, 255, 255}, {200, 30, 40}, {30, 60, 200}});
  ASSERT_TRUE(images::ecrire_png(image, source));
  aide::Bac::ecrire(svg, "ancien");
  const auto trace = tracer_svg(image, {});
  ASSERT_TRUE(trace.ok() && trace->size() > 400) << (trace.ok() ? trace->size() : 0);

  struct rlimit avant {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &avant), 0);
  struct rlimit limite = avant;
  limite.rlim_cur = trace->size() / 2;
  auto signal_avant = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
  const auto echec = vectoriser_image(source.string(), svg.string(), {});
  setrlimit(RLIMIT_FSIZE, &avant);
  std::signal(SIGXFSZ, signal_avant);

  ASSERT_TRUE(echec.has_value());
  EXPECT_TRUE(echec->starts_with("failed to write file.: ")) << *echec;
  EXPECT_EQ(lire(svg), "ancien");
  EXPECT_EQ(aide::noms_du_dossier(bac.racine()), (std::vector<std::string>{"logo.png", "logo.svg", "outils-factices"}));
  EXPECT_FALSE(vectoriser_image(source.string(), svg.string(), {}).has_value());
  EXPECT_EQ(lire(svg), *trace);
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

// Traced at a reduced size, a logo keeps its own size through the viewBox and its look.
TEST(Vectorisation, un_grand_logo_trace_reduit) {
  aide::Bac bac(aide::VRAIS);
  const auto image = images::logo(600, 400, {{255, 255, 255}, {200, 30, 40}, {30, 60, 200}});
  ReglagesVectorisation r;
  r.pixels_travail = 60'000;
  auto svg = tracer_svg(image, r);
  ASSERT_TRUE(svg.ok()) << svg.erreur();
  EXPECT_NE(svg->find("width=\"600\" height=\"400\" viewBox=\"0 0 300 200\">"), std::string::npos) << svg->substr(0, 300);
  aide::Bac::ecrire(bac.racine() / "logo.svg", *svg);
  auto rendu = images::rasteriser(bac.racine() / "logo.svg");
  ASSERT_TRUE(rendu);
  ASSERT_EQ(rendu->size(), image.pixels.size());
  EXPECT_GE(part_proche(*rendu, image.pixels), 0.95);
}

// A photo gives few colours and a drawing of a size like its own, still close to it; with
// tighter bounds, the paths stay within theirs.
TEST(Vectorisation, une_photo_reste_dans_ses_bornes) {
  aide::Bac bac(aide::VRAIS);
  const fs::path source = bac.racine() / "photo.jpg", svg = bac.racine() / "photo.svg";
  ASSERT_EQ(boite::generer(images::entree_photo("480x270"), source), "");
  const auto miniature = images::rasteriser(source, "rgb24", "48x27");
  ASSERT_TRUE(miniature);

  ASSERT_TRUE(aide::executer(convertir_image_svg(source.string())).ok());
  std::string texte = lire(svg);
  auto c = contenu(texte);
  EXPECT_LE(c.couleurs.size(), 24u);
  EXPECT_LE(texte.size(), 10 * fs::file_size(source));
  auto dessin = images::rasteriser(svg, "rgb24", "48x27");
  ASSERT_TRUE(dessin);
  // Posterised, not blank: a drawing that lost its ground or its shapes is 60 away.
  EXPECT_LT(images::ecart_moyen(*dessin, *miniature), 32);

  ReglagesVectorisation serre;
  serre.pixels_travail = 40'000;
  serre.couleurs_max = 8;
  serre.octets_par_pixel = 1;
  ASSERT_EQ(vectoriser_image(source.string(), svg.string(), serre), std::nullopt);
  texte = lire(svg);
  c = contenu(texte);
  EXPECT_NE(texte.find("width=\"480\" height=\"270\" viewBox=\"0 0 "), std::string::npos);
  EXPECT_LE(c.couleurs.size(), 8u);
  EXPECT_LE(texte.size(), 40'000u + 300);
  EXPECT_GE(texte.size(), 20'000u);
  EXPECT_GE(c.chemins, 10u);
  dessin = images::rasteriser(svg, "rgb24", "48x27");
  ASSERT_TRUE(dessin);
  EXPECT_LT(images::ecart_moyen(*dessin, *miniature), 40);
}

// Headers that announce 20000 x 20000 pixels and hold none are refused before any
// allocation: the process stays small.
TEST(Vectorisation, des_en_tetes_sans_pixels_sont_refuses) {
  aide::Bac bac;
  for (const auto& e : images::en_tetes_sans_pixels()) {
    const fs::path source = bac.racine() / ("vide." + e.extension);
    aide::Bac::ecrire(source, e.octets);
    EXPECT_EQ(vectoriser_image(source.string(), (bac.racine() / "vide.svg").string(), {}),
              "Image trop grande : 20000 x 20000 pixels (au plus 100 megapixels et 30000 pixels de cote)")
        << e.extension;
  }
  EXPECT_FALSE(fs::exists(bac.racine() / "vide.svg"));
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  EXPECT_LT(usage.ru_maxrss, 500 * 1024) << "Ko";
}

// The flag set from another thread ends a trace under way with the cancel text, and
// nothing is written.
TEST(Vectorisation, une_trace_s_annule) {
  aide::Bac bac;
  // Grain in many colours: far longer to trace than the wait before the flag.
  ImageRgba grain{1200, 1200, std::vector<std::uint8_t>(1200 * 1200 * 4, 255)};
  std::uint32_t x = 12345;
  for (std::size_t i = 0; i < grain.pixels.size(); ++i)
    if (i % 4 != 3) x = x * 1664525u + 1013904223u, grain.pixels[i] = std::uint8_t(x >> 24);
  const fs::path source = bac.racine() / "grain.png", svg = bac.racine() / "grain.svg";
  ASSERT_TRUE(images::ecrire_png(grain, source));
  std::atomic<bool> annule{false};
  auto trace = std::async(std::launch::async, [&] { return vectoriser_image(source.string(), svg.string(), {}, annule); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  annule = true;
  EXPECT_EQ(trace.get(), "Vectorisation annulee");
  EXPECT_FALSE(fs::exists(svg));
}
