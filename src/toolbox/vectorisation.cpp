#include "toolbox/vectorisation.hpp"

#include <potracelib.h>
#include <stb_image.h>
#include <webp/decode.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/lecture_fichier.hpp"
#include "common/taches.hpp"
#include "common/texte.hpp"
#include "toolbox/images.hpp"

namespace {

constexpr int BITS_MOT = static_cast<int>(sizeof(potrace_word) * CHAR_BIT);

// One colour cluster: its pixels' sums for the mean colour, and its seed for the distance.
struct Grappe {
  std::uint64_t n = 0, r = 0, g = 0, b = 0;
  int graine_r = 0, graine_g = 0, graine_b = 0;
};

struct Bitmap {
  potrace_bitmap_t b{};
  std::vector<potrace_word> mots;
  Bitmap(int largeur, int hauteur) {
    b.w = largeur;
    b.h = hauteur;
    b.dy = (largeur + BITS_MOT - 1) / BITS_MOT;
    mots.assign(std::size_t(b.dy) * hauteur, 0);
    b.map = mots.data();
  }
  void allumer(int x, int y) {
    mots[std::size_t(y) * b.dy + x / BITS_MOT] |= potrace_word{1} << (BITS_MOT - 1 - x % BITS_MOT);
  }
};

struct EtatPotrace {
  potrace_state_t* s;
  ~EtatPotrace() {
    if (s) potrace_state_free(s);
  }
};

// The path data's numbers: `decimales` at most, trailing zeros and point dropped.
void ecrire_nombre(std::string& d, double v, int decimales) {
  char tampon[64];
  std::snprintf(tampon, sizeof tampon, "%.*f", decimales, v);
  std::string_view t(tampon);
  if (t.find('.') != std::string_view::npos) {
    while (t.ends_with('0')) t.remove_suffix(1);
    if (t.ends_with('.')) t.remove_suffix(1);
  }
  if (t == "-0") t = "0";
  d.append(t);
}

double longueur_contour(const potrace_curve_t& c) {
  double l = 0;
  potrace_dpoint_t p = c.c[c.n - 1][2];
  for (int i = 0; i < c.n; ++i) {
    const potrace_dpoint_t q = c.c[i][2];
    l += std::hypot(q.x - p.x, q.y - p.y);
    p = q;
  }
  return l;
}

// One shape: an outline and its holes, as one path element moved to its place.
void ecrire_forme(std::string& svg, const potrace_path_t* contour, const char* couleur,
                  const ReglagesVectorisation& r) {
  std::vector<const potrace_curve_t*> courbes{&contour->curve};
  for (const potrace_path_t* trou = contour->childlist; trou; trou = trou->sibling)
    if (longueur_contour(trou->curve) >= r.seuil_longueur) courbes.push_back(&trou->curve);
  double min_x = INFINITY, min_y = INFINITY;
  for (const auto* c : courbes)
    for (int i = 0; i < c->n; ++i)
      for (int k = c->tag[i] == POTRACE_CURVETO ? 0 : 1; k < 3; ++k) {
        min_x = std::min(min_x, c->c[i][k].x);
        min_y = std::min(min_y, c->c[i][k].y);
      }
  const double ox = std::floor(min_x), oy = std::floor(min_y);
  std::string d;
  auto point = [&](potrace_dpoint_t p) {
    ecrire_nombre(d, p.x - ox, r.precision_chemin);
    d += ' ';
    ecrire_nombre(d, p.y - oy, r.precision_chemin);
  };
  for (const auto* c : courbes) {
    d += 'M';
    point(c->c[c->n - 1][2]);
    for (int i = 0; i < c->n; ++i) {
      if (c->tag[i] == POTRACE_CURVETO) {
        d += 'C';
        point(c->c[i][0]);
        d += ' ';
        point(c->c[i][1]);
        d += ' ';
        point(c->c[i][2]);
      } else {
        d += 'L';
        point(c->c[i][1]);
        d += 'L';
        point(c->c[i][2]);
      }
    }
    d += 'Z';
  }
  svg += "<path d=\"" + d + "\" fill=\"" + couleur + "\" transform=\"translate(" + std::to_string(long(ox)) + "," +
         std::to_string(long(oy)) + ")\"/>\n";
}

// Outlines, then the outlines inside their holes, and so on down.
void ecrire_arbre(std::string& svg, const potrace_path_t* liste, const char* couleur, const ReglagesVectorisation& r) {
  for (const potrace_path_t* p = liste; p; p = p->sibling) {
    if (longueur_contour(p->curve) >= r.seuil_longueur) ecrire_forme(svg, p, couleur, r);
    for (const potrace_path_t* trou = p->childlist; trou; trou = trou->sibling)
      ecrire_arbre(svg, trou->childlist, couleur, r);
  }
}

}  // namespace

std::optional<ImageRgba> decoder_rgba(const std::string& chemin) {
  auto contenu = lire_fichier_entier(chemin);
  if (!contenu) return std::nullopt;
  const std::string& d = *contenu;
  const auto* octets = reinterpret_cast<const std::uint8_t*>(d.data());
  ImageRgba image;
  if (d.size() >= 12 && d.compare(0, 4, "RIFF") == 0 && d.compare(8, 4, "WEBP") == 0) {
    std::uint8_t* px = WebPDecodeRGBA(octets, d.size(), &image.largeur, &image.hauteur);
    if (!px) return std::nullopt;
    image.pixels.assign(px, px + std::size_t(image.largeur) * image.hauteur * 4);
    WebPFree(px);
  } else {
    int n = 0;
    unsigned char* px = stbi_load_from_memory(octets, static_cast<int>(d.size()), &image.largeur, &image.hauteur, &n, 4);
    if (!px) return std::nullopt;
    image.pixels.assign(px, px + std::size_t(image.largeur) * image.hauteur * 4);
    stbi_image_free(px);
  }
  if (image.largeur <= 0 || image.hauteur <= 0) return std::nullopt;
  return image;
}

Resultat<std::string> tracer_svg(const ImageRgba& image, const ReglagesVectorisation& r) {
  const int w = image.largeur, h = image.hauteur;
  const std::size_t total = std::size_t(w) * h;
  const int bits = std::clamp(r.precision_couleur, 1, 8);
  const int perte = 8 - bits;
  auto case_de = [&](const std::uint8_t* p) {
    return (std::size_t(p[0] >> perte) << (2 * bits)) | (std::size_t(p[1] >> perte) << bits) | (p[2] >> perte);
  };

  // Colours on their high bits; transparent pixels belong to no layer.
  std::vector<std::uint32_t> comptes(std::size_t{1} << (3 * bits), 0);
  bool transparence = false;
  for (std::size_t i = 0; i < total; ++i) {
    const std::uint8_t* p = &image.pixels[i * 4];
    if (p[3] < 128) transparence = true;
    else ++comptes[case_de(p)];
  }
  // Transparent areas need a colour of their own, one the image does not use.
  if (transparence && std::find(comptes.begin(), comptes.end(), 0u) == comptes.end())
    return erreur("unable to find unused color in image to use as key");

  // Commonest colours first seed the clusters; a colour within the layer difference of a
  // seed joins it.
  std::vector<std::uint32_t> cases;
  for (std::size_t c = 0; c < comptes.size(); ++c)
    if (comptes[c]) cases.push_back(static_cast<std::uint32_t>(c));
  std::sort(cases.begin(), cases.end(), [&](auto a, auto b) { return comptes[a] > comptes[b] || (comptes[a] == comptes[b] && a < b); });
  std::vector<Grappe> grappes;
  std::vector<std::int32_t> grappe_de_case(comptes.size(), -1);
  const int masque = (1 << bits) - 1;
  for (std::uint32_t c : cases) {
    const int cr = int((c >> (2 * bits)) & masque) << perte, cg = int((c >> bits) & masque) << perte,
              cb = int(c & masque) << perte;
    std::int32_t choisie = -1;
    for (std::size_t k = 0; k < grappes.size() && choisie < 0; ++k) {
      const auto& g = grappes[k];
      if (std::abs(g.graine_r - cr) + std::abs(g.graine_g - cg) + std::abs(g.graine_b - cb) < r.difference_calques)
        choisie = static_cast<std::int32_t>(k);
    }
    if (choisie < 0) {
      choisie = static_cast<std::int32_t>(grappes.size());
      grappes.push_back({0, 0, 0, 0, cr, cg, cb});
    }
    grappe_de_case[c] = choisie;
  }
  std::vector<std::int32_t> grappe_de_pixel(total, -1);
  for (std::size_t i = 0; i < total; ++i) {
    const std::uint8_t* p = &image.pixels[i * 4];
    if (p[3] < 128) continue;
    const auto k = grappe_de_case[case_de(p)];
    grappe_de_pixel[i] = k;
    auto& g = grappes[k];
    ++g.n;
    g.r += p[0];
    g.g += p[1];
    g.b += p[2];
  }

  // Stacking: the largest cluster at the bottom; each layer covers its own pixels and those
  // of every layer above it, so that the upper shapes fall on filled ground.
  std::vector<std::size_t> ordre(grappes.size());
  for (std::size_t k = 0; k < ordre.size(); ++k) ordre[k] = k;
  std::stable_sort(ordre.begin(), ordre.end(), [&](auto a, auto b) { return grappes[a].n > grappes[b].n; });
  std::vector<std::size_t> rang(grappes.size());
  for (std::size_t k = 0; k < ordre.size(); ++k) rang[ordre[k]] = k;

  potrace_param_t* parametres = potrace_param_default();
  std::unique_ptr<potrace_param_t, void (*)(potrace_param_t*)> garde(parametres, potrace_param_free);
  parametres->turdsize = std::max(0, r.filtre_taches * r.filtre_taches - 1);
  parametres->alphamax = 4.0 / 3.0 * (1.0 - std::clamp(r.seuil_angle, 0, 180) / 180.0);
  parametres->opticurve = r.ajustement == Ajustement::spline ? 1 : 0;
  parametres->opttolerance = 0.2 * std::clamp(r.seuil_raccord, 0, 180) / 45.0;

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Generator: Vantelor Raduveva image tracer -->\n";
  svg += "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
         std::to_string(h) + "\">\n";
  std::vector<std::size_t> rang_de_pixel(total, SIZE_MAX);
  for (std::size_t i = 0; i < total; ++i)
    if (grappe_de_pixel[i] >= 0) rang_de_pixel[i] = rang[grappe_de_pixel[i]];
  for (std::size_t couche = 0; couche < ordre.size(); ++couche) {
    const auto& g = grappes[ordre[couche]];
    Bitmap bitmap(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::size_t rg = rang_de_pixel[std::size_t(y) * w + x];
        if (rg != SIZE_MAX && rg >= couche) bitmap.allumer(x, y);
      }
    EtatPotrace etat{potrace_trace(parametres, &bitmap.b)};
    if (!etat.s || etat.s->status != POTRACE_STATUS_OK) continue;
    char couleur[8] = "#000000";
    if (r.mode == ModeCouleur::couleur)
      std::snprintf(couleur, sizeof couleur, "#%02x%02x%02x", unsigned((g.r + g.n / 2) / g.n),
                    unsigned((g.g + g.n / 2) / g.n), unsigned((g.b + g.n / 2) / g.n));
    ecrire_arbre(svg, etat.s->plist, couleur, r);
  }
  svg += "</svg>\n";
  return svg;
}

std::optional<std::string> vectoriser_image(const std::string& source, const std::string& sortie,
                                            const ReglagesVectorisation& r) {
  auto image = decoder_rgba(source);
  if (!image) return "No image file found at specified input path";
  auto svg = tracer_svg(*image, r);
  if (!svg) return svg.erreur();
  std::FILE* f = std::fopen(sortie.c_str(), "wb");
  if (!f) return "Cannot create output file.";
  const bool ecrit = std::fwrite(svg->data(), 1, svg->size(), f) == svg->size();
  const int erreur_ecriture = errno;
  const bool ferme = std::fclose(f) == 0;
  if (!ecrit || !ferme) return "failed to write file.: " + texte_erreur_systeme(ecrit ? errno : erreur_ecriture);
  return std::nullopt;
}

Resultat<std::string> chemin_svg(const std::string& source) {
  auto noms = noms_image(source);
  if (!noms) return erreur(noms.erreur());
  return noms->dossier + "/" + noms->base + ".svg";
}

asio::awaitable<Resultat<std::string>> convertir_image_svg(std::string source) {
  auto sortie = chemin_svg(source);
  if (!sortie) co_return erreur(sortie.erreur());
  auto travail = [source = std::move(source), cible = *sortie] {
    return vectoriser_image(source, cible, ReglagesVectorisation{});
  };
  auto echec = co_await sur_pool_bloquant(std::move(travail));
  if (echec) co_return erreur(std::move(*echec));
  co_return "Image vectorisee : " + *sortie;
}
