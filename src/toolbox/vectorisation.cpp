/*
 * Traces a raster image into an SVG of flat-coloured layers, stacked from the most widespread
 * colour up to the rarest. The decoded RGBA pixels are reduced when there are too many, grouped
 * into colour clusters, and each cluster that holds pixels becomes a potrace bitmap whose outlines
 * are written as path elements. A byte budget decides which elements reach the document. A cancel
 * flag is read between the stages, and a cancelled trace returns an error, not a partial drawing.
 * The SVG is written to a work file, then renamed onto its target; the coroutine at the end hands
 * that whole chain to sur_pool_bloquant.
 */
#include "toolbox/vectorisation.hpp"

#include <potracelib.h>
#include <stb_image.h>
#include <webp/decode.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "common/lecture_fichier.hpp"
#include "common/taille_image.hpp"
#include "common/taches.hpp"
#include "common/texte.hpp"
#include "toolbox/images.hpp"

namespace {

constexpr int BITS_MOT = static_cast<int>(sizeof(potrace_word) * CHAR_BIT);

// One colour cluster: its pixels' sums for the mean colour, and its seed for the distance.
struct Grappe {
  // Filled only once each pixel has its final cluster, from the full 8-bit channels, so the mean
  // is finer than the truncated seed.
  std::uint64_t n = 0, r = 0, g = 0, b = 0;
  int graine_r = 0, graine_g = 0, graine_b = 0;
};

// A potrace view over words the vector owns. b.map points into mots, so a copy would still point
// at the original's words: build it in place and do not copy it.
struct Bitmap {
  potrace_bitmap_t b{};
  std::vector<potrace_word> mots;
  Bitmap(int largeur, int hauteur) {
    b.w = largeur;
    b.h = hauteur;
    // Words per row, rounded up: with 64-bit words a width of 65 gives (65 + 63) / 64 = 2.
    b.dy = (largeur + BITS_MOT - 1) / BITS_MOT;
    mots.assign(std::size_t(b.dy) * hauteur, 0);
    b.map = mots.data();
  }
  void allumer(int x, int y) {
    // potrace reads the leftmost pixel from a word's highest bit, hence the reversed shift. Image
    // row y is stored as potrace row y, so the curves come back in the image's own coordinates and
    // need no vertical flip.
    mots[std::size_t(y) * b.dy + x / BITS_MOT] |= potrace_word{1} << (BITS_MOT - 1 - x % BITS_MOT);
  }
};

struct LibererEtat {
  void operator()(potrace_state_t* s) const { potrace_state_free(s); }
};
using EtatPotrace = std::unique_ptr<potrace_state_t, LibererEtat>;

// The path data's numbers: `decimales` at most, trailing zeros and point dropped.
void ecrire_nombre(std::string& d, double v, int decimales) {
  char tampon[64];
  std::snprintf(tampon, sizeof tampon, "%.*f", decimales, v);
  std::string_view t(tampon);
  // Zeros go only when there is a point: "3.50" becomes "3.5" and "4.00" becomes "4", but "120"
  // written with no decimals must keep its zero.
  if (t.find('.') != std::string_view::npos) {
    while (t.ends_with('0')) t.remove_suffix(1);
    if (t.ends_with('.')) t.remove_suffix(1);
  }
  // A tiny negative such as -0.001 at two decimals prints "-0.00", cut to "-0" by the lines above.
  if (t == "-0") t = "0";
  d.append(t);
}

// Sums the straight distances between segment ends, so a curved outline counts a little short. The
// curve is closed: the walk starts from the last segment's end, which is also the first one's
// start.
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

// One shape: an outline and the holes long enough to keep, as one path element.
struct Forme {
  // Borrowed from the potrace state, as are the curves: a Forme must not outlive it.
  const potrace_path_t* contour;
  std::vector<const potrace_curve_t*> courbes;
};

// Outlines, then the outlines inside their holes, and so on down.
void collecter_formes(const potrace_path_t* liste, const ReglagesVectorisation& r, std::vector<Forme>& formes) {
  // potrace's tree alternates: a path's childlist holds its holes, and a hole's childlist holds
  // the outlines lying inside it.
  for (const potrace_path_t* p = liste; p; p = p->sibling) {
    if (longueur_contour(p->curve) >= r.seuil_longueur) {
      Forme f{p, {&p->curve}};
      for (const potrace_path_t* trou = p->childlist; trou; trou = trou->sibling)
        if (longueur_contour(trou->curve) >= r.seuil_longueur) f.courbes.push_back(&trou->curve);
      formes.push_back(std::move(f));
    }
    // Done even when the outline itself was too short, so dropping it does not drop what lies
    // inside its holes.
    for (const potrace_path_t* trou = p->childlist; trou; trou = trou->sibling)
      collecter_formes(trou->childlist, r, formes);
  }
}

// The path elements kept within a budget of bytes: past it, the smallest shapes go first.
// Stacking makes dropping a shape harmless: the layers beneath cover its place with the
// nearest larger region.
class Budget {
 public:
  // A negative size means no limit.
  explicit Budget(std::int64_t octets) : total_(octets < 0 ? INT64_MAX : octets), reste_(total_) {}
  // Keeps the element if it fits, evicting smaller areas when needed. With a total of 100 and kept
  // elements of area 5 (40 bytes) and area 50 (50 bytes), 10 bytes remain. A new one of area 20
  // and 45 bytes evicts the first and fits in 50; one of 60 bytes still would not fit, so the
  // first is put back and the new one is refused.
  void retenir(std::string element, int aire) {
    const auto n = std::int64_t(element.size());
    const std::size_t rang = rang_++;
    // Larger than the whole budget: no eviction could help.
    if (n > total_) return;
    // Smaller shapes make room; when all of them would not, they stay.
    std::vector<Retenue> otees;
    // The comparison is strict, so an element never evicts one of equal area: the earlier stays.
    while (n > reste_ && !tas_.empty() && tas_.front().aire < aire) {
      std::pop_heap(tas_.begin(), tas_.end(), avant);
      reste_ += std::int64_t(tas_.back().element.size());
      otees.push_back(std::move(tas_.back()));
      tas_.pop_back();
    }
    if (n > reste_) {
      for (auto& e : otees) {
        reste_ -= std::int64_t(e.element.size());
        tas_.push_back(std::move(e));
        std::push_heap(tas_.begin(), tas_.end(), avant);
      }
      return;
    }
    reste_ -= n;
    tas_.push_back({aire, rang, std::move(element)});
    std::push_heap(tas_.begin(), tas_.end(), avant);
  }
  // In the order they came, layer by layer.
  void ecrire(std::string& svg) {
    // Sorting by rank destroys the heap order, so retenir must not be called after this.
    std::sort(tas_.begin(), tas_.end(), [](const Retenue& a, const Retenue& b) { return a.rang < b.rang; });
    for (const auto& e : tas_) svg += e.element;
  }

 private:
  struct Retenue {
    int aire;
    std::size_t rang;
    std::string element;
  };
  // The heap's top is the first to drop: the smallest, the latest among equals.
  static bool avant(const Retenue& a, const Retenue& b) { return a.aire > b.aire || (a.aire == b.aire && a.rang < b.rang); }
  // total_ must stay declared before reste_, which is initialised from it. reste_ is total_ less
  // the sizes of the elements in the heap.
  std::int64_t total_, reste_;
  // Counts each element offered, refused ones included; gaps do not matter, as only the order is
  // used.
  std::size_t rang_ = 0;
  std::vector<Retenue> tas_;
};

// Each pixel takes the cluster most of its 3 x 3 neighbourhood has (its own on a tie): a
// photo's grain would otherwise break every layer into countless specks and ragged edges.
std::vector<std::int32_t> lisser(const std::vector<std::int32_t>& grappes, int w, int h, std::size_t nb) {
  std::vector<std::int32_t> sortie(grappes);
  // One counter per cluster, shared by all pixels and back to zero after each: only the few
  // entries touched are reset, not the whole table.
  std::vector<int> comptes(nb, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::int32_t propre = grappes[std::size_t(y) * w + x];
      // Transparent pixels keep their -1, and below they cast no vote either.
      if (propre < 0) continue;
      std::int32_t voisins[9];
      int n = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int vx = x + dx, vy = y + dy;
          if (vx < 0 || vy < 0 || vx >= w || vy >= h) continue;
          const std::int32_t k = grappes[std::size_t(vy) * w + vx];
          // A cluster is listed at its first vote only, so voisins never needs more than nine
          // places.
          if (k >= 0 && comptes[k]++ == 0) voisins[n++] = k;
        }
      std::int32_t choisie = propre;
      // Starts from the pixel's own cluster and asks for strictly more votes: 3 against 3 changes
      // nothing, while 2 of its own against 4 moves it.
      for (int i = 0; i < n; ++i)
        if (comptes[voisins[i]] > comptes[choisie]) choisie = voisins[i];
      sortie[std::size_t(y) * w + x] = choisie;
      for (int i = 0; i < n; ++i) comptes[voisins[i]] = 0;
    }
  return sortie;
}

// The path element, moved to its place by a translation.
void ecrire_forme(std::string& svg, const Forme& forme, const char* couleur, const ReglagesVectorisation& r) {
  // The minimum is taken over control points as well as ends. A corner segment has no meaningful
  // point 0 in potrace, so its loop starts at 1.
  double min_x = INFINITY, min_y = INFINITY;
  for (const auto* c : forme.courbes)
    for (int i = 0; i < c->n; ++i)
      for (int k = c->tag[i] == POTRACE_CURVETO ? 0 : 1; k < 3; ++k) {
        min_x = std::min(min_x, c->c[i][k].x);
        min_y = std::min(min_y, c->c[i][k].y);
      }
  // Whole offsets print exactly in the translation, and the coordinates left are small and not
  // negative: with a minimum of 12.7, x = 14.25 is written as 2.25.
  const double ox = std::floor(min_x), oy = std::floor(min_y);
  svg += "<path d=\"";
  auto point = [&](potrace_dpoint_t p) {
    ecrire_nombre(svg, p.x - ox, r.precision_chemin);
    svg += ' ';
    ecrire_nombre(svg, p.y - oy, r.precision_chemin);
  };
  // Outline and holes share one element. potrace winds holes the opposite way to outlines, so
  // SVG's default fill rule leaves them open.
  for (const auto* c : forme.courbes) {
    svg += 'M';
    // The last segment's end is the start of the closed curve.
    point(c->c[c->n - 1][2]);
    for (int i = 0; i < c->n; ++i) {
      if (c->tag[i] == POTRACE_CURVETO) {
        svg += 'C';
        point(c->c[i][0]);
        svg += ' ';
        point(c->c[i][1]);
        svg += ' ';
        point(c->c[i][2]);
      } else {
        // A corner is two straight lines, through the vertex at point 1 and on to the end at point
        // 2.
        svg += 'L';
        point(c->c[i][1]);
        svg += 'L';
        point(c->c[i][2]);
      }
    }
    svg += 'Z';
  }
  svg += "\" fill=\"";
  svg += couleur;
  svg += "\" transform=\"translate(" + std::to_string(long(ox)) + "," + std::to_string(long(oy)) + ")\"/>\n";
}

// The image averaged down to at most `pixels` (each side at least one), colours weighted by
// their opacity so that transparent pixels lend none. Averaging also smooths a photo's
// grain, which would otherwise break into countless specks.
ImageRgba reduire(const ImageRgba& image, std::int64_t pixels, const std::atomic<bool>& annule) {
  // The same factor for both sides: 4000 x 3000 down to 3,000,000 pixels gives 0.5, so 2000 x
  // 1500.
  const double f = std::sqrt(double(pixels) / (double(image.largeur) * image.hauteur));
  const int l = std::max(1, int(image.largeur * f)), h = std::max(1, int(image.hauteur * f));
  ImageRgba sortie{l, h, std::vector<std::uint8_t>(std::size_t(l) * h * 4)};
  std::vector<int> colonne(image.largeur);
  // The reduced column each source column falls in: 5 columns into 2 give 0, 0, 0, 1, 1. As the
  // caller only ever shrinks, each reduced column receives at least one source column and its
  // pixel count is never zero.
  for (int x = 0; x < image.largeur; ++x) colonne[x] = int(std::int64_t(x) * l / image.largeur);
  // Five sums per reduced column: three colours weighted by alpha, the alpha, and the pixel count.
  std::vector<std::uint64_t> sommes(std::size_t(l) * 5);
  // sy carries on from one reduced row to the next, so each source row is read once. A cancel
  // leaves the remaining rows at zero; the caller must read the flag before using the result.
  for (int y = 0, sy = 0; y < h && !annule.load(std::memory_order_relaxed); ++y) {
    std::fill(sommes.begin(), sommes.end(), 0);
    const int fin = int(std::int64_t(y + 1) * image.hauteur / h);
    for (; sy < fin; ++sy) {
      const std::uint8_t* p = &image.pixels[std::size_t(sy) * image.largeur * 4];
      for (int x = 0; x < image.largeur; ++x, p += 4) {
        std::uint64_t* s = &sommes[std::size_t(colonne[x]) * 5];
        s[0] += p[0] * p[3];
        s[1] += p[1] * p[3];
        s[2] += p[2] * p[3];
        s[3] += p[3];
        s[4] += 1;
      }
    }
    for (int x = 0; x < l; ++x) {
      const std::uint64_t* s = &sommes[std::size_t(x) * 5];
      std::uint8_t* q = &sortie.pixels[(std::size_t(y) * l + x) * 4];
      // Colour is divided by the alpha sum, alpha by the pixel count, both rounded. A red of 200
      // at alpha 255 beside a fully transparent pixel gives red 51000 / 255 = 200 and alpha 256 /
      // 2 = 128.
      for (int k = 0; k < 3; ++k) q[k] = s[3] ? std::uint8_t((s[k] + s[3] / 2) / s[3]) : 0;
      q[3] = std::uint8_t((s[3] + s[4] / 2) / s[4]);
    }
  }
  return sortie;
}

// A colour present in the image: its truncated channels, its pixel count (poids) and its index in
// the colour table (cas).
struct Teinte {
  int r, g, b;
  std::uint32_t poids, cas;
};

// Median cut of the colours present to `n` boxes, then a few rounds of k-means: the
// palette of a photo, where every colour is close to another and clustering by nearness
// would chain them into thousands of layers. Each colour's case gets its palette index.
void quantifier(std::vector<Teinte> teintes, std::size_t n, std::vector<Grappe>& palette,
                std::vector<std::int32_t>& grappe_de_case) {
  // A half-open range of teintes. The boxes partition the vector, and a split sorts only within
  // its own range, so the other boxes stay valid.
  struct Boite {
    std::size_t debut, fin;
  };
  auto canal = [](const Teinte& t, int k) { return k == 0 ? t.r : k == 1 ? t.g : t.b; };
  auto etendue = [&](const Boite& b, int& large) {
    // Returns the spread of the widest channel and leaves that channel's index in large.
    int mini[3] = {255, 255, 255}, maxi[3] = {0, 0, 0};
    for (std::size_t i = b.debut; i < b.fin; ++i)
      for (int k = 0; k < 3; ++k) {
        mini[k] = std::min(mini[k], canal(teintes[i], k));
        maxi[k] = std::max(maxi[k], canal(teintes[i], k));
      }
    large = 0;
    for (int k = 1; k < 3; ++k)
      if (maxi[k] - mini[k] > maxi[large] - mini[large]) large = k;
    return maxi[large] - mini[large];
  };
  std::vector<Boite> boites{{0, teintes.size()}};
  while (boites.size() < n) {
    // The box of most spread weight splits next.
    double meilleur = 0;
    std::size_t choisie = boites.size();
    int large = 0;
    for (std::size_t k = 0; k < boites.size(); ++k) {
      // A single colour cannot be split.
      if (boites[k].fin - boites[k].debut < 2) continue;
      int c;
      const double e = etendue(boites[k], c);
      double poids = 0;
      for (std::size_t i = boites[k].debut; i < boites[k].fin; ++i) poids += teintes[i].poids;
      if (e * e * poids > meilleur) meilleur = e * e * poids, choisie = k, large = c;
    }
    // No box can be split any more: the palette stays smaller than n.
    if (choisie == boites.size()) break;
    Boite b = boites[choisie];
    std::sort(teintes.begin() + b.debut, teintes.begin() + b.fin,
              [&](const Teinte& x, const Teinte& y) { return canal(x, large) < canal(y, large); });
    double poids = 0;
    for (std::size_t i = b.debut; i < b.fin; ++i) poids += teintes[i].poids;
    double cumul = 0;
    // Cuts at the weighted median. Weights 1, 1, 6, 2 total 10; the running sum reaches half at
    // the third colour, so three go left and one right. Stopping before the last colour keeps both
    // halves non-empty.
    std::size_t coupe = b.debut + 1;
    for (std::size_t i = b.debut; i + 1 < b.fin; ++i) {
      cumul += teintes[i].poids;
      coupe = i + 1;
      if (cumul * 2 >= poids) break;
    }
    boites[choisie] = {b.debut, coupe};
    boites.push_back({coupe, b.fin});
  }
  struct Centre {
    double r = 0, g = 0, b = 0, poids = 0;
  };
  std::vector<Centre> centres(boites.size());
  // Parallel to teintes in its order after the splits, so teintes must not be sorted again from
  // here on.
  std::vector<std::uint32_t> indice(teintes.size());
  for (std::size_t k = 0; k < boites.size(); ++k)
    for (std::size_t i = boites[k].debut; i < boites[k].fin; ++i) indice[i] = std::uint32_t(k);
  for (int tour = 0;; ++tour) {
    for (auto& c : centres) c = {};
    for (std::size_t i = 0; i < teintes.size(); ++i) {
      auto& c = centres[indice[i]];
      const double p = teintes[i].poids;
      c.r += teintes[i].r * p, c.g += teintes[i].g * p, c.b += teintes[i].b * p, c.poids += p;
    }
    for (auto& c : centres)
      if (c.poids > 0) c.r /= c.poids, c.g /= c.poids, c.b /= c.poids;
    // Leaves after the means and before a new assignment, so the final centres are the means of
    // the final groups: seven rounds of means, six of assignment.
    if (tour == 6) break;
    for (std::size_t i = 0; i < teintes.size(); ++i) {
      double mieux = INFINITY;
      for (std::size_t k = 0; k < centres.size(); ++k) {
        // A centre that lost all its colours sits at 0, 0, 0 and would wrongly attract the dark
        // ones.
        if (centres[k].poids == 0) continue;
        const double dr = teintes[i].r - centres[k].r, dg = teintes[i].g - centres[k].g, db = teintes[i].b - centres[k].b;
        const double d = dr * dr + dg * dg + db * db;
        if (d < mieux) mieux = d, indice[i] = std::uint32_t(k);
      }
    }
  }
  palette.clear();
  // One entry per centre, even an empty one, so that the indices in indice stay valid. The pixel
  // sums start at zero and are filled by tracer_svg.
  for (const auto& c : centres) palette.push_back({0, 0, 0, 0, int(c.r), int(c.g), int(c.b)});
  for (std::size_t i = 0; i < teintes.size(); ++i) grappe_de_case[teintes[i].cas] = std::int32_t(indice[i]);
}

}  // namespace
Resultat<ImageRgba> decoder_rgba(const std::string& chemin) {
  const Erreur illisible = erreur("No image file found at specified input path");
  auto contenu = lire_fichier_entier(chemin);
  if (!contenu) return illisible;
  const std::string& d = *contenu;
  const auto* octets = reinterpret_cast<const std::uint8_t*>(d.data());
  // A WebP file is a RIFF container with "WEBP" at byte 8. stb_image does not read that format,
  // hence the two decoders.
  const bool webp = d.size() >= 12 && d.compare(0, 4, "RIFF") == 0 && d.compare(8, 4, "WEBP") == 0;
  // The size from the header before any pixel: a header alone may announce gigabytes.
  int largeur = 0, hauteur = 0, n = 0;
  const bool annoncee = webp ? WebPGetInfo(octets, d.size(), &largeur, &hauteur) != 0
                             : stbi_info_from_memory(octets, static_cast<int>(d.size()), &largeur, &hauteur, &n) != 0;
  if (annoncee)
    if (auto refus = taille_image_refusee(largeur, hauteur)) return erreur("Image trop grande : " + *refus);
  ImageRgba image;
  if (webp) {
    std::uint8_t* px = WebPDecodeRGBA(octets, d.size(), &image.largeur, &image.hauteur);
    if (!px) return illisible;
    image.pixels.assign(px, px + std::size_t(image.largeur) * image.hauteur * 4);
    WebPFree(px);
  } else {
    // The final 4 asks for RGBA whatever the file holds, so the buffer is always four bytes per
    // pixel; n only receives the file's own channel count.
    unsigned char* px = stbi_load_from_memory(octets, static_cast<int>(d.size()), &image.largeur, &image.hauteur, &n, 4);
    if (!px) return illisible;
    image.pixels.assign(px, px + std::size_t(image.largeur) * image.hauteur * 4);
    stbi_image_free(px);
  }
  if (image.largeur <= 0 || image.hauteur <= 0) return illisible;
  return image;
}

namespace {
// One flag for the whole process. Nothing here sets it back to false, so a trace given this flag
// after a cancel stops as well.
std::atomic<bool> annulation{false};
}

void annuler_vectorisations() { annulation.store(true); }
const std::atomic<bool>& vectorisations_annulees() { return annulation; }

Resultat<std::string> tracer_svg(const ImageRgba& source, const ReglagesVectorisation& r, const std::atomic<bool>& annule) {
  const Erreur annulee = erreur("Vectorisation annulee");
  auto arret = [&] { return annule.load(std::memory_order_relaxed); };
  // A large image is traced at a reduced size: the shapes worth drawing survive it.
  std::optional<ImageRgba> reduite;
  // A pixels_travail of zero or less turns the reduction off.
  if (r.pixels_travail > 0 && std::int64_t(source.largeur) * source.hauteur > r.pixels_travail)
    reduite = reduire(source, r.pixels_travail, annule);
  // Must come before the image is used: a cancelled reduction is only partly filled.
  if (arret()) return annulee;
  const ImageRgba& image = reduite ? *reduite : source;
  const int w = image.largeur, h = image.hauteur;
  const std::size_t total = std::size_t(w) * h;
  const int bits = std::clamp(r.precision_couleur, 1, 8);
  const int perte = 8 - bits;
  // Packs the truncated channels into one index. At 6 bits, (200, 100, 50) becomes 50, 25, 12, so
  // 50 * 4096 + 25 * 64 + 12 = 206412. The count table grows with it: 262,144 entries at 6 bits,
  // over 16 million at 8.
  auto case_de = [&](const std::uint8_t* p) {
    return (std::size_t(p[0] >> perte) << (2 * bits)) | (std::size_t(p[1] >> perte) << bits) | (p[2] >> perte);
  };

  // Colours on their high bits; transparent pixels belong to no layer.
  std::vector<std::uint32_t> comptes(std::size_t{1} << (3 * bits), 0);
  bool transparence = false;
  for (std::size_t i = 0; i < total; ++i) {
    const std::uint8_t* p = &image.pixels[i * 4];
    // The same alpha limit must hold where pixels receive their cluster below: a pixel not counted
    // here has no entry of its own in the table.
    if (p[3] < 128) transparence = true;
    else ++comptes[case_de(p)];
  }
  // Transparent areas need a colour of their own, one the image does not use.
  if (transparence && std::find(comptes.begin(), comptes.end(), 0u) == comptes.end())
    return erreur("unable to find unused color in image to use as key");

  // Commonest colours first seed the clusters; a colour within the layer difference of a
  // seed joins it. Past the cap on layers, a palette of that many colours is made instead.
  std::vector<std::uint32_t> cases;
  for (std::size_t c = 0; c < comptes.size(); ++c)
    if (comptes[c]) cases.push_back(static_cast<std::uint32_t>(c));
  // Equal counts are ordered by index, so the same image gives the same clusters each time.
  std::sort(cases.begin(), cases.end(), [&](auto a, auto b) { return comptes[a] > comptes[b] || (comptes[a] == comptes[b] && a < b); });
  std::vector<Grappe> grappes;
  std::vector<std::int32_t> grappe_de_case(comptes.size(), -1);
  const int masque = (1 << bits) - 1;
  // The reverse of case_de, with the lost low bits at zero: 206412 gives back (200, 100, 48).
  auto canaux = [&](std::uint32_t c) {
    return std::array<int, 3>{int((c >> (2 * bits)) & masque) << perte, int((c >> bits) & masque) << perte,
                              int(c & masque) << perte};
  };
  const std::size_t couleurs_max = std::size_t(std::max(1, r.couleurs_max));
  for (std::uint32_t c : cases) {
    const auto [cr, cg, cb] = canaux(c);
    std::int32_t choisie = -1;
    // The first seed near enough wins, not the nearest: since seeds come commonest first, a colour
    // leans towards the more common one. The distance is the sum of the channel gaps, so (200,
    // 100, 48) and (204, 104, 48) are 8 apart and merge at a difference of 16 but not at 8.
    for (std::size_t k = 0; k < grappes.size() && choisie < 0; ++k) {
      const auto& g = grappes[k];
      if (std::abs(g.graine_r - cr) + std::abs(g.graine_g - cg) + std::abs(g.graine_b - cb) < r.difference_calques)
        choisie = static_cast<std::int32_t>(k);
    }
    if (choisie < 0) {
      // Leaves this colour and the rarer ones at -1, which is what sends the image to the palette
      // below.
      if (grappes.size() == couleurs_max) break;
      choisie = static_cast<std::int32_t>(grappes.size());
      grappes.push_back({0, 0, 0, 0, cr, cg, cb});
    }
    grappe_de_case[c] = choisie;
  }
  const bool quantifiee = std::any_of(cases.begin(), cases.end(), [&](auto c) { return grappe_de_case[c] < 0; });
  if (quantifiee) {
    std::vector<Teinte> teintes;
    teintes.reserve(cases.size());
    for (std::uint32_t c : cases) {
      const auto [cr, cg, cb] = canaux(c);
      teintes.push_back({cr, cg, cb, comptes[c], c});
    }
    // All the colours are passed, not just those left over, so the clusters seeded above and their
    // assignments are replaced entirely.
    quantifier(std::move(teintes), couleurs_max, grappes, grappe_de_case);
  }
  if (arret()) return annulee;
  std::vector<std::int32_t> grappe_de_pixel(total, -1);
  for (std::size_t i = 0; i < total; ++i) {
    const std::uint8_t* p = &image.pixels[i * 4];
    if (p[3] >= 128) grappe_de_pixel[i] = grappe_de_case[case_de(p)];
  }
  if (quantifiee) grappe_de_pixel = lisser(grappe_de_pixel, w, h, grappes.size());
  if (arret()) return annulee;
  // Summed after smoothing, so that each mean matches the pixels its layer really covers.
  for (std::size_t i = 0; i < total; ++i) {
    const std::uint8_t* p = &image.pixels[i * 4];
    const auto k = grappe_de_pixel[i];
    if (k < 0) continue;
    auto& g = grappes[k];
    ++g.n;
    g.r += p[0];
    g.g += p[1];
    g.b += p[2];
  }

  // Stacking: the largest cluster at the bottom; each layer covers its own pixels and those
  // of every layer above it, so that the upper shapes fall on filled ground.
  std::vector<std::size_t> ordre;
  // Clusters left without pixels get no layer; the mean colour below divides by n.
  for (std::size_t k = 0; k < grappes.size(); ++k)
    if (grappes[k].n) ordre.push_back(k);
  std::stable_sort(ordre.begin(), ordre.end(), [&](auto a, auto b) { return grappes[a].n > grappes[b].n; });
  // From cluster to layer number, 0 being the bottom. UINT32_MAX marks the absence of a layer,
  // which transparent pixels keep.
  std::vector<std::uint32_t> rang(grappes.size(), UINT32_MAX);
  for (std::size_t k = 0; k < ordre.size(); ++k) rang[ordre[k]] = std::uint32_t(k);
  std::vector<std::uint32_t> rang_de_pixel(total, UINT32_MAX);
  for (std::size_t i = 0; i < total; ++i)
    if (grappe_de_pixel[i] >= 0) rang_de_pixel[i] = rang[grappe_de_pixel[i]];
  // Swapping with an empty vector releases the memory before the tracing starts; clear() would
  // keep it.
  std::vector<std::int32_t>().swap(grappe_de_pixel);

  potrace_param_t* parametres = potrace_param_default();
  std::unique_ptr<potrace_param_t, void (*)(potrace_param_t*)> garde(parametres, potrace_param_free);
  // potrace drops specks up to and including turdsize in area, hence the minus one: a filter of 4
  // gives 15, so a speck of 15 pixels goes and one of 16 stays.
  parametres->turdsize = std::max(0, r.filtre_taches * r.filtre_taches - 1);
  // Maps 0 to 180 degrees onto 4/3 down to 0: at 0 potrace smooths every corner, at 60 the limit
  // is about 0.89, and at 180 the outline is a plain polygon.
  parametres->alphamax = 4.0 / 3.0 * (1.0 - std::clamp(r.seuil_angle, 0, 180) / 180.0);
  parametres->opticurve = r.ajustement == Ajustement::spline ? 1 : 0;
  // 45 degrees gives 0.2, potrace's default. It only has an effect when opticurve is on.
  parametres->opttolerance = 0.2 * std::clamp(r.seuil_raccord, 0, 180) / 45.0;

  // Eight characters hold "#rrggbb" and its terminator. Outside colour mode all the layers stay
  // black.
  std::vector<std::array<char, 8>> couleurs(ordre.size());
  for (std::size_t couche = 0; couche < ordre.size(); ++couche) {
    const auto& g = grappes[ordre[couche]];
    std::array<char, 8>& couleur = couleurs[couche];
    std::snprintf(couleur.data(), couleur.size(), "#000000");
    if (r.mode == ModeCouleur::couleur)
      std::snprintf(couleur.data(), couleur.size(), "#%02x%02x%02x", unsigned((g.r + g.n / 2) / g.n),
                    unsigned((g.g + g.n / 2) / g.n), unsigned((g.b + g.n / 2) / g.n));
  }
  // potrace cannot be stopped within a call: the reduced size keeps each layer's call short,
  // and the flag is read between them.
  Budget budget(r.octets_par_pixel < 0 ? -1 : std::int64_t(r.octets_par_pixel * double(total)));
  for (std::size_t couche = 0; couche < ordre.size(); ++couche) {
    Bitmap bitmap(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Layer 1 of three draws ranks 1 and 2; layer 0 draws every opaque pixel. The explicit
        // test for UINT32_MAX is needed, since that value would pass the comparison and fill the
        // transparent areas.
        const std::uint32_t rg = rang_de_pixel[std::size_t(y) * w + x];
        if (rg != UINT32_MAX && rg >= couche) bitmap.allumer(x, y);
      }
    if (arret()) return annulee;
    EtatPotrace etat(potrace_trace(parametres, &bitmap.b));
    if (arret()) return annulee;
    // A layer potrace could not trace is left out and the others are still drawn.
    if (!etat || etat->status != POTRACE_STATUS_OK) continue;
    std::vector<Forme> formes;
    collecter_formes(etat->plist, r, formes);
    for (const auto& f : formes) {
      std::string element;
      ecrire_forme(element, f, couleurs[couche].data(), r);
      budget.retenir(std::move(element), f.contour->area);
    }
  }

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Generator: Vantelor Raduveva image tracer -->\n";
  svg += "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(source.largeur) +
         "\" height=\"" + std::to_string(source.hauteur) + "\"";
  // Coordinates are in reduced pixels while width and height are the source's; the viewBox scales
  // one to the other. A 4000 x 3000 source traced at 2000 x 1500 is drawn at twice its traced
  // size.
  if (reduite) svg += " viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\"";
  svg += ">\n";
  budget.ecrire(svg);
  svg += "</svg>\n";
  return svg;
}

// An empty result means success; otherwise it holds the error text.
std::optional<std::string> vectoriser_image(const std::string& source, const std::string& sortie,
                                            const ReglagesVectorisation& r, const std::atomic<bool>& annule) {
  auto image = decoder_rgba(source);
  if (!image) return image.erreur();
  auto svg = tracer_svg(*image, r, annule);
  if (!svg) return svg.erreur();
  // Written under a work name and moved into place whole: a failed or interrupted write
  // leaves an earlier result of that name as it was.
  const std::filesystem::path cible(sortie);
  // The work name is requested in the target's own folder, so that the rename need not cross file
  // systems.
  const std::string travail = nom_de_travail(cible.parent_path().native(), cible.stem().native(), ".svg");
  std::FILE* f = std::fopen(travail.c_str(), "wb");
  if (!f) return "Cannot create output file.";
  // Each errno is saved right after its call, before another call can change it. Closing counts
  // too: buffered bytes may only fail to reach the disk then.
  const bool ecrit = std::fwrite(svg->data(), 1, svg->size(), f) == svg->size();
  const int erreur_ecriture = errno;
  const bool ferme = std::fclose(f) == 0;
  const int erreur_fermeture = errno;
  std::error_code ec;
  if (!ecrit || !ferme) {
    std::filesystem::remove(travail, ec);
    return "failed to write file.: " + texte_erreur_systeme(ecrit ? erreur_fermeture : erreur_ecriture);
  }
  std::filesystem::rename(travail, cible, ec);
  if (ec) {
    // Saved first, because the removal below reuses ec and would overwrite the cause.
    const int code = ec.value();
    std::filesystem::remove(travail, ec);
    return "Vectorisation terminee mais impossible de renommer le fichier final : " + texte_erreur_systeme(code);
  }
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
  // The lambda owns its strings, so it does not depend on this coroutine's locals. The target is
  // copied, not moved, because the final message still needs it.
  auto travail = [source = std::move(source), cible = *sortie] {
    return vectoriser_image(source, cible, ReglagesVectorisation{});
  };
  auto echec = co_await sur_pool_bloquant(std::move(travail));
  // A value here is the failure text from vectoriser_image.
  if (echec) co_return erreur(std::move(*echec));
  co_return "Image vectorisee : " + *sortie;
}
