// Build-time generator of the packaged pictures: the wallpapers (4K and small previews)
// and the now-playing page's theme previews and vinyl disc. Every picture is computed
// from its number alone, so a build gives the same bytes every time.
//
// generateur_fonds <output folder> <number of wallpapers> <width> <height> <preview width> <preview height>
//
// Writes <out>/fonds-ecran/imageN.jpg, its half size <out>/fonds-ecran/1920/imageN.jpg (for
// screens of at most 1920 x 1080 pixels), its third <out>/fonds-ecran/1280/imageN.jpg (for
// windows of at most 1280 x 720 pixels), <out>/fonds-ecran/apercus/imageN.jpg and
// <out>/theme1_anneau.png, theme2_widget.png, theme1_disque.png, disque-vinyle.png.
#include <stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double PI = 3.14159265358979323846;

struct Rgb {
  double r, g, b;
};

Rgb melanger(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb hsl(double h, double s, double l) {
  h = std::fmod(std::fmod(h, 360) + 360, 360) / 360;
  auto canal = [&](double t) {
    t = std::fmod(t + 1, 1);
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
  };
  return {canal(h + 1.0 / 3) * 255, canal(h) * 255, canal(h - 1.0 / 3) * 255};
}

// A small deterministic generator (splitmix64): the same picture for the same number.
struct Hasard {
  std::uint64_t etat;
  std::uint64_t suivant() {
    std::uint64_t z = (etat += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double reel() { return (suivant() >> 11) * (1.0 / 9007199254740992.0); }
  double entre(double a, double b) { return a + (b - a) * reel(); }
};

struct Tache {
  double x, y, rayon;
  Rgb couleur;
  double force;
};

// The design of one wallpaper: a base gradient, soft shapes, optional waves.
struct Dessin {
  Rgb haut, bas;
  double angle;
  std::vector<Tache> taches;
  double vagues;  // 0: none
  double frequence, phase;
  Rgb couleur_vagues;
};

Dessin concevoir(int numero) {
  Hasard h{static_cast<std::uint64_t>(numero) * 7919u + 17};
  // Hues walk the colour circle by the golden angle, so neighbours differ.
  const double teinte = std::fmod(numero * 137.50776, 360);
  const int style = numero % 4;
  // Brightness varies by picture: dark ones, mid ones and light ones, for the three modes.
  // The light ones stay below pastel: white text over a glass panel must still read on them.
  const double clarte = (numero % 7 == 0) ? h.entre(0.56, 0.66) : (numero % 3 == 0) ? h.entre(0.36, 0.48) : h.entre(0.10, 0.26);
  const double saturation = h.entre(0.45, 0.85);
  Dessin d;
  d.haut = hsl(teinte, saturation, clarte + 0.08);
  d.bas = hsl(teinte + h.entre(-60, 60), saturation * 0.8, std::max(0.04, clarte - 0.08));
  d.angle = h.entre(0, 2 * PI);
  const int nb = 3 + static_cast<int>(h.reel() * 5);
  for (int i = 0; i < nb; ++i) {
    const double dt = (style == 1) ? h.entre(-25, 25) : h.entre(-120, 120);
    d.taches.push_back({h.entre(-0.1, 1.1), h.entre(-0.1, 1.1), h.entre(0.18, 0.55),
                        hsl(teinte + dt, h.entre(0.5, 0.95), std::clamp(clarte + h.entre(-0.1, 0.25), 0.05, 0.9)),
                        h.entre(0.45, 0.9)});
  }
  d.vagues = style == 2 ? h.entre(0.25, 0.5) : style == 3 ? h.entre(0.1, 0.2) : 0;
  d.frequence = h.entre(2, 6);
  d.phase = h.entre(0, 2 * PI);
  d.couleur_vagues = hsl(teinte + 180 + h.entre(-30, 30), 0.7, std::clamp(clarte + 0.15, 0.1, 0.85));
  return d;
}

Rgb couleur_en(const Dessin& d, double x, double y) {
  const double t = std::clamp(0.5 + ((x - 0.5) * std::cos(d.angle) + (y - 0.5) * std::sin(d.angle)), 0.0, 1.0);
  Rgb c = melanger(d.haut, d.bas, t * t * (3 - 2 * t));
  for (const auto& tache : d.taches) {
    const double dx = (x - tache.x) * 16.0 / 9, dy = y - tache.y;
    const double a = tache.force * std::exp(-(dx * dx + dy * dy) / (tache.rayon * tache.rayon));
    c = melanger(c, tache.couleur, a);
  }
  if (d.vagues > 0) {
    const double v = std::sin((x * 1.3 + std::sin(y * 2.1 + d.phase) * 0.35) * d.frequence * PI + d.phase);
    c = melanger(c, d.couleur_vagues, d.vagues * std::pow(std::max(0.0, v), 6));
  }
  return c;
}

// The smooth design at a coarse grid, enlarged bilinearly, then a light grain: the grain
// also hides the banding of the gradients.
std::vector<std::uint8_t> rendre(const Dessin& d, int l, int h, int numero, double grain) {
  const int pas = std::max(1, std::min(l, h) / 270);
  const int gl = l / pas + 2, gh = h / pas + 2;
  std::vector<Rgb> grille(std::size_t(gl) * gh);
  for (int y = 0; y < gh; ++y)
    for (int x = 0; x < gl; ++x) grille[std::size_t(y) * gl + x] = couleur_en(d, double(x * pas) / l, double(y * pas) / h);
  std::vector<std::uint8_t> px(std::size_t(l) * h * 3);
  Hasard bruit{static_cast<std::uint64_t>(numero) * 31 + 5};
  for (int y = 0; y < h; ++y) {
    const double fy = double(y) / pas;
    const int y0 = static_cast<int>(fy);
    const double ty = fy - y0;
    for (int x = 0; x < l; ++x) {
      const double fx = double(x) / pas;
      const int x0 = static_cast<int>(fx);
      const double tx = fx - x0;
      const Rgb& a = grille[std::size_t(y0) * gl + x0];
      const Rgb& b = grille[std::size_t(y0) * gl + x0 + 1];
      const Rgb& c = grille[std::size_t(y0 + 1) * gl + x0];
      const Rgb& e = grille[std::size_t(y0 + 1) * gl + x0 + 1];
      const Rgb v = melanger(melanger(a, b, tx), melanger(c, e, tx), ty);
      const double n = grain > 0 ? (bruit.reel() - 0.5) * grain : 0;
      auto octet = [](double z) { return static_cast<std::uint8_t>(std::clamp(std::lround(z), 0L, 255L)); };
      std::uint8_t* p = &px[(std::size_t(y) * l + x) * 3];
      p[0] = octet(v.r + n);
      p[1] = octet(v.g + n);
      p[2] = octet(v.b + n);
    }
  }
  return px;
}

bool ecrire_jpg(const fs::path& p, int l, int h, const std::vector<std::uint8_t>& px, int qualite) {
  return stbi_write_jpg(p.c_str(), l, h, 3, px.data(), qualite) != 0;
}

// The picture reduced `f` times in each direction, each pixel the mean of its f x f block.
std::vector<std::uint8_t> reduire(const std::vector<std::uint8_t>& px, int l, int h, int f) {
  const int rl = l / f, rh = h / f, n = f * f;
  std::vector<std::uint8_t> r(std::size_t(rl) * rh * 3);
  for (int y = 0; y < rh; ++y)
    for (int x = 0; x < rl; ++x)
      for (int c = 0; c < 3; ++c) {
        int somme = 0;
        for (int dy = 0; dy < f; ++dy)
          for (int dx = 0; dx < f; ++dx) somme += px[(std::size_t(f * y + dy) * l + f * x + dx) * 3 + c];
        r[(std::size_t(y) * rl + x) * 3 + c] = std::uint8_t((somme + n / 2) / n);
      }
  return r;
}

// RGBA canvas for the page-theme pictures.
struct Toile {
  int l, h;
  std::vector<std::uint8_t> px;
  Toile(int l_, int h_) : l(l_), h(h_), px(std::size_t(l_) * h_ * 4, 0) {}
  void poser(int x, int y, Rgb c, double a) {
    if (x < 0 || y < 0 || x >= l || y >= h || a <= 0) return;
    std::uint8_t* p = &px[(std::size_t(y) * l + x) * 4];
    const double fond = p[3] / 255.0, total = a + fond * (1 - a);
    auto m = [&](std::uint8_t o, double n) { return static_cast<std::uint8_t>(std::lround((n * a + o * fond * (1 - a)) / total)); };
    p[0] = m(p[0], c.r);
    p[1] = m(p[1], c.g);
    p[2] = m(p[2], c.b);
    p[3] = static_cast<std::uint8_t>(std::lround(total * 255));
  }
  // A filled shape given by a signed distance (negative inside), antialiased over one pixel.
  template <class F>
  void remplir(F distance, Rgb c, double opacite = 1) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < l; ++x) poser(x, y, c, opacite * std::clamp(0.5 - distance(x + 0.5, y + 0.5), 0.0, 1.0));
  }
  void fond(const Dessin& d) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < l; ++x) poser(x, y, couleur_en(d, double(x) / l, double(y) / h), 1);
  }
  bool ecrire(const fs::path& p) const { return stbi_write_png(p.c_str(), l, h, 4, px.data(), l * 4) != 0; }
};

double cercle(double x, double y, double cx, double cy, double r) { return std::hypot(x - cx, y - cy) - r; }
double rectangle_arrondi(double x, double y, double x0, double y0, double x1, double y1, double r) {
  const double qx = std::max({x0 + r - x, x - (x1 - r), 0.0}), qy = std::max({y0 + r - y, y - (y1 - r), 0.0});
  const bool dedans = x > x0 && x < x1 && y > y0 && y < y1;
  const double ext = std::hypot(qx, qy) - r;
  return dedans && qx == 0 && qy == 0 ? -std::min({x - x0, x1 - x, y - y0, y1 - y}) : ext;
}

Dessin dessin_page(Rgb haut, Rgb bas) {
  Dessin d;
  d.haut = haut;
  d.bas = bas;
  d.angle = PI * 165 / 180 - PI / 2;
  d.vagues = 0;
  d.frequence = d.phase = 0;
  d.couleur_vagues = haut;
  return d;
}

void disque(Toile& t, double cx, double cy, double r, bool etiquette) {
  t.remplir([&](double x, double y) { return cercle(x, y, cx, cy, r); }, {12, 10, 10});
  // Grooves: faint rings.
  for (double rr = r * 0.42; rr < r * 0.97; rr += r * 0.035)
    t.remplir([&](double x, double y) { return std::abs(std::hypot(x - cx, y - cy) - rr) - 0.6; }, {60, 56, 54}, 0.5);
  // A soft reflection across the disc.
  t.remplir([&](double x, double y) {
    const double a = std::atan2(y - cy, x - cx);
    return cercle(x, y, cx, cy, r) + (std::pow(std::cos(a - PI / 4), 8) > 0.6 ? 0 : 1e9);
  }, {255, 255, 255}, 0.06);
  if (etiquette) t.remplir([&](double x, double y) { return cercle(x, y, cx, cy, r * 0.4); }, {196, 92, 60});
  t.remplir([&](double x, double y) { return cercle(x, y, cx, cy, std::max(3.0, r * 0.025)); }, {5, 4, 3});
}

bool images_page(const fs::path& sortie) {
  const Rgb t1a{0x3a, 0x24, 0x18}, t1b{0x12, 0x0c, 0x0b}, t2a{0x2a, 0x1a, 0x35}, t2b{0x10, 0x0a, 0x16};
  const Rgb clair{251, 243, 238}, accent{244, 67, 54};
  bool ok = true;
  {  // Theme 1: the cover inside the seek ring, title lines under it.
    Toile t(640, 360);
    t.fond(dessin_page(t1a, t1b));
    const double cx = 320, cy = 150, r = 96;
    t.remplir([&](double x, double y) { return std::abs(std::hypot(x - cx, y - cy) - r) - 3; }, clair, 0.25);
    t.remplir([&](double x, double y) {
      const double a = std::atan2(x - cx, -(y - cy));
      return (a >= 0 && a < 2.3) ? std::abs(std::hypot(x - cx, y - cy) - r) - 3 : 1e9;
    }, accent);
    t.remplir([&](double x, double y) { return cercle(x, y, cx, cy, r - 14); }, {150, 96, 70});
    t.remplir([&](double x, double y) { return cercle(x, y, cx - 20, cy - 24, 40); }, {214, 150, 110}, 0.6);
    t.remplir([&](double x, double y) { return rectangle_arrondi(x, y, 230, 272, 410, 284, 6); }, clair, 0.9);
    t.remplir([&](double x, double y) { return rectangle_arrondi(x, y, 260, 296, 380, 306, 5); }, clair, 0.5);
    ok &= t.ecrire(sortie / "theme1_anneau.png");
  }
  {  // Theme 1 with the disc variant.
    Toile t(640, 360);
    t.fond(dessin_page(t1a, t1b));
    disque(t, 320, 160, 120, true);
    t.remplir([&](double x, double y) { return rectangle_arrondi(x, y, 230, 300, 410, 312, 6); }, clair, 0.9);
    ok &= t.ecrire(sortie / "theme1_disque.png");
  }
  {  // Theme 2: one floating card with two rows of buttons and next-up thumbnails.
    Toile t(640, 360);
    t.fond(dessin_page(t2a, t2b));
    t.remplir([&](double x, double y) { return rectangle_arrondi(x, y, 70, 70, 570, 290, 28); }, {255, 255, 255}, 0.1);
    t.remplir([&](double x, double y) { return rectangle_arrondi(x, y, 96, 96, 206, 206, 14); }, {170, 110, 200});
    t.remplir([&](double x, double y) { return rectangle_arrondi(x, y, 226, 110, 460, 124, 7); }, {244, 238, 249}, 0.9);
    t.remplir([&](double x, double y) { return rectangle_arrondi(x, y, 226, 136, 380, 146, 5); }, {244, 238, 249}, 0.5);
    t.remplir([&](double x, double y) { return rectangle_arrondi(x, y, 226, 180, 540, 186, 3); }, {255, 255, 255}, 0.2);
    t.remplir([&](double x, double y) { return rectangle_arrondi(x, y, 226, 180, 380, 186, 3); }, accent);
    for (int i = 0; i < 5; ++i) {
      const double bx = 250 + i * 58;
      t.remplir([&](double x, double y) { return cercle(x, y, bx, 218, 15); }, {255, 255, 255}, i == 2 ? 0.9 : 0.18);
    }
    for (int i = 0; i < 4; ++i) {
      const double bx = 100 + i * 118;
      t.remplir([&](double x, double y) { return rectangle_arrondi(x, y, bx, 246, bx + 100, 276, 8); },
                hsl(280 + i * 35, 0.5, 0.45), 0.9);
    }
    ok &= t.ecrire(sortie / "theme2_widget.png");
  }
  {  // The vinyl disc itself, transparent around it.
    Toile t(512, 512);
    disque(t, 256, 256, 254, false);
    ok &= t.ecrire(sortie / "disque-vinyle.png");
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s <sortie> <nombre> <largeur> <hauteur> <largeur apercu> <hauteur apercu>\n", argv[0]);
    return 2;
  }
  const fs::path sortie = argv[1];
  const int nombre = std::atoi(argv[2]), l = std::atoi(argv[3]), h = std::atoi(argv[4]);
  const int la = std::atoi(argv[5]), ha = std::atoi(argv[6]);
  fs::create_directories(sortie / "fonds-ecran" / "apercus");
  fs::create_directories(sortie / "fonds-ecran" / "1920");
  fs::create_directories(sortie / "fonds-ecran" / "1280");
  std::atomic<int> prochain{1};
  std::atomic<bool> echec{false};
  // Three workers: the machine is shared with other builds.
  std::vector<std::thread> ouvriers;
  for (int i = 0; i < 3; ++i)
    ouvriers.emplace_back([&] {
      for (int n = prochain++; n <= nombre; n = prochain++) {
        const Dessin d = concevoir(n);
        const std::string nom = "image" + std::to_string(n) + ".jpg";
        const auto grand = rendre(d, l, h, n, 3.0);
        if (!ecrire_jpg(sortie / "fonds-ecran" / nom, l, h, grand, 80) ||
            !ecrire_jpg(sortie / "fonds-ecran" / "1920" / nom, l / 2, h / 2, reduire(grand, l, h, 2), 80) ||
            !ecrire_jpg(sortie / "fonds-ecran" / "1280" / nom, l / 3, h / 3, reduire(grand, l, h, 3), 80) ||
            !ecrire_jpg(sortie / "fonds-ecran" / "apercus" / nom, la, ha, rendre(d, la, ha, n, 0), 80))
          echec = true;
      }
    });
  for (auto& o : ouvriers) o.join();
  if (!images_page(sortie)) echec = true;
  if (echec) {
    std::fprintf(stderr, "generateur_fonds: ecriture impossible sous %s\n", sortie.c_str());
    return 1;
  }
  return 0;
}
