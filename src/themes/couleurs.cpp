/*
 * Finds up to four accent colours and the mean brightness of an image file.
 * calculer_couleurs_dominantes drives it: the file is checked and decoded to RGB, reduced to a
 * small sample, then its pixels are counted into hue buckets whose averages become the candidates.
 * The steps share no state; each hands its result to the next, and a decoding failure travels back
 * as an error text. json_analyse then turns the result into the reply.
 */
#include "themes/couleurs.hpp"

#include <stb_image.h>
#include <webp/decode.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/lecture_fichier.hpp"
#include "common/taille_image.hpp"

namespace {

// Longest side of the sample, so the counting covers at most 48 x 48 = 2304 pixels whatever the
// picture's size.
constexpr int COTE_ECHANTILLON = 48;
// 24 buckets of 15 degrees make the full circle; the division by 15 in analyser_pixels must change
// along with this count.
constexpr int NB_BUCKETS_TEINTE = 24;
// Saturation and lightness are those of HSL, from 0 to 1. A pixel exactly on a limit is still
// counted.
constexpr double SATURATION_MIN = 0.4;
constexpr double LUMINOSITE_MIN_TEINTE = 0.28;
constexpr double LUMINOSITE_MAX_TEINTE = 0.72;
// In degrees, measured between the averages of two buckets and not between the buckets themselves.
constexpr double SEUIL_RESSEMBLANCE_TEINTE = 15;
constexpr double EPSILON = 2.220446049250313e-16;  // 2^-52
constexpr std::size_t NB_CANDIDATS_MAX = 4;

// Sums over the pixels of one hue range: n divides r, g and b to give the average colour, while
// score alone decides the rank.
struct Bucket {
  std::uint64_t n = 0, r = 0, g = 0, b = 0;
  double score = 0;
};

// Hue in sextants; false for a grey. Ties go to red, then green.
bool teinte_sextants(double r, double g, double b, double& h, double& delta, double& max, double& min) {
  max = std::max({r, g, b});
  min = std::min({r, g, b});
  delta = max - min;
  // On false, h is left unwritten, so a caller must not read it; delta, max and min are set either
  // way.
  if (std::abs(delta) < EPSILON) return false;
  // max is a copy of one of the three inputs, so comparing doubles for equality is exact here.
  if (max == r) {
    h = (g - b) / delta;
    // Keeps the hue positive: r = 1, g = 0, b = 0.5 gives -0.5, then 5.5 sextants, which is 330
    // degrees.
    if (g < b) h += 6;
  } else if (max == g) {
    h = (b - r) / delta + 2;
  } else {
    h = (r - g) / delta + 4;
  }
  return true;
}

// Shortest way round the circle, in degrees: 350 and 10 differ by 340, hence 20.
double distance_teinte(double a, double b) {
  double d = std::fmod(std::abs(a - b), 360.0);
  return d > 180 ? 360 - d : d;
}

std::string hex(int r, int g, int b) {
  // Room for "#", six digits and the final NUL, which holds as long as each channel stays within 0
  // to 255.
  char texte[8];
  std::snprintf(texte, sizeof texte, "#%02x%02x%02x", r, g, b);
  return texte;
}

enum class Format { png, jpeg, bmp, gif, webp };

bool format_par_extension(const std::string& chemin, Format& f) {
  auto ext = std::filesystem::path(chemin).extension().string();
  // The parameter is unsigned char because tolower is undefined for the negative values a plain
  // char may hold.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".png") f = Format::png;
  else if (ext == ".jpg" || ext == ".jpeg") f = Format::jpeg;
  else if (ext == ".bmp") f = Format::bmp;
  else if (ext == ".gif") f = Format::gif;
  else if (ext == ".webp") f = Format::webp;
  else return false;
  return true;
}

bool commence_par(const std::string& d, std::size_t pos, std::string_view s) {
  // The length is tested first, so content shorter than the signature gives false without reading
  // past its end.
  return d.size() >= pos + s.size() && std::memcmp(d.data() + pos, s.data(), s.size()) == 0;
}

// The decoder of the extension reads only its own format: stb would read any.
bool contenu_conforme(const std::string& d, Format f) {
  switch (f) {
    case Format::png: return commence_par(d, 0, "\x89PNG\r\n\x1a\n");
    case Format::jpeg: return commence_par(d, 0, "\xff\xd8\xff");
    case Format::bmp: return commence_par(d, 0, "BM");
    case Format::gif: return commence_par(d, 0, "GIF87a") || commence_par(d, 0, "GIF89a");
    // Bytes 4 to 7 of a RIFF file hold its size, which varies, so they are skipped.
    case Format::webp: return commence_par(d, 0, "RIFF") && commence_par(d, 8, "WEBP");
  }
  return false;
}

const char* nom_format(Format f) {
  switch (f) {
    case Format::png: return "PNG";
    case Format::jpeg: return "JPEG";
    case Format::bmp: return "BMP";
    case Format::gif: return "GIF";
    case Format::webp: return "WebP";
  }
  return "";
}

}  // namespace

// Both sides must be above zero, as they divide. 1920 x 1080 has ratios 0.025 and 0.044; the
// smaller gives 48 x 27. For 1000 x 1 the height rounds to 0 and is raised to 1.
std::pair<int, int> taille_echantillon(int largeur, int hauteur) {
  const double ratio = std::min(double(COTE_ECHANTILLON) / largeur, double(COTE_ECHANTILLON) / hauteur);
  const int l = std::max(1, static_cast<int>(std::round(largeur * ratio)));
  const int h = std::max(1, static_cast<int>(std::round(hauteur * ratio)));
  return {l, h};
}

ImageRgb echantillonner(const ImageRgb& image) {
  auto [l, h] = taille_echantillon(image.largeur, image.hauteur);
  if (l == image.largeur && h == image.hauteur) return image;
  ImageRgb sortie{l, h, std::vector<std::uint8_t>(std::size_t(l) * h * 3)};
  for (int y = 0; y < h; ++y) {
    // Takes the source row under the centre of the output row: from 1080 rows to 27, row 0 reads
    // row 20 and row 1 reads row 60. The min keeps the index inside the picture.
    const int sy = std::min(image.hauteur - 1, static_cast<int>((y + 0.5) * image.hauteur / h));
    for (int x = 0; x < l; ++x) {
      const int sx = std::min(image.largeur - 1, static_cast<int>((x + 0.5) * image.largeur / l));
      std::memcpy(&sortie.pixels[(std::size_t(y) * l + x) * 3], &image.pixels[(std::size_t(sy) * image.largeur + sx) * 3], 3);
    }
  }
  return sortie;
}

// Needs at least one pixel, since the mean divides by their number, and three bytes in the vector
// for each.
AnalyseCouleur analyser_pixels(const ImageRgb& e) {
  std::array<Bucket, NB_BUCKETS_TEINTE> buckets{};
  // The brightness in thousandths, summed as integers: the mean is then one rounding away
  // from exact (a red image reads 76.245 at any size, not 76.24499999999752).
  std::uint64_t somme_luminosite = 0;
  const std::size_t nb = std::size_t(e.largeur) * e.hauteur;
  for (std::size_t i = 0; i < nb; ++i) {
    const int R = e.pixels[i * 3], G = e.pixels[i * 3 + 1], B = e.pixels[i * 3 + 2];
    // Added before any pixel is skipped, so greys and very dark or light pixels count towards the
    // brightness though not towards the colours.
    somme_luminosite += 299u * R + 587u * G + 114u * B;
    double h, delta, max, min;
    if (!teinte_sextants(R / 255.0, G / 255.0, B / 255.0, h, delta, max, min)) continue;
    const double L = (max + min) * 0.5;
    if (L > LUMINOSITE_MAX_TEINTE || L < LUMINOSITE_MIN_TEINTE) continue;
    // HSL saturation. The lightness limits just above keep both divisors away from zero; max 0.8
    // and min 0.2 give 0.6 / 1.0 = 0.6.
    const double S = L > 0.5 ? delta / (2 - max - min) : delta / (max + min);
    if (S < SATURATION_MIN) continue;
    // Sextants to degrees to bucket: 5.5 is 330 degrees, bucket 22. The modulo would fold an index
    // of 24 back onto 0.
    auto& bk = buckets[static_cast<std::size_t>((h * 60) / 15) % NB_BUCKETS_TEINTE];
    bk.n += 1;
    bk.r += R;
    bk.g += G;
    bk.b += B;
    // The cube favours vivid pixels: eight at saturation 0.5 weigh as much as one at 1.0.
    bk.score += S * S * S;
  }

  std::vector<const Bucket*> tries;
  for (const auto& bk : buckets)
    if (bk.n > 0) tries.push_back(&bk);
  // Stable, so buckets of equal score stay in hue order and the result is the same on each run.
  std::stable_sort(tries.begin(), tries.end(), [](const Bucket* a, const Bucket* b) { return a->score > b->score; });

  AnalyseCouleur a;
  std::vector<double> teintes;
  for (const Bucket* bk : tries) {
    if (a.candidats.size() == NB_CANDIDATS_MAX) break;
    const auto moyenne = [&](std::uint64_t s) { return static_cast<int>(std::round(double(s) / double(bk->n))); };
    const int r = moyenne(bk->r), g = moyenne(bk->g), b = moyenne(bk->b);
    double h = 0, delta, max, min;
    // The hue is taken again from the rounded average, which may lie anywhere in its bucket; a
    // grey average counts as hue 0.
    if (teinte_sextants(r / 255.0, g / 255.0, b / 255.0, h, delta, max, min)) h *= 60;
    else h = 0;
    // A colour too near one already kept is dropped. The walk goes from the highest score down, so
    // the stronger of the two stays.
    if (std::any_of(teintes.begin(), teintes.end(),
                    [&](double t) { return distance_teinte(t, h) < SEUIL_RESSEMBLANCE_TEINTE; }))
      continue;
    teintes.push_back(h);
    a.candidats.push_back(hex(r, g, b));
  }
  a.luminance = double(somme_luminosite) / (1000.0 * double(nb));
  // Without a coloured pixel a grey stands in, light on a dark image and dark on a light one, so
  // front() below has an element to return.
  if (a.candidats.empty()) a.candidats.push_back(a.luminance < 127.5 ? "#B8B8B8" : "#474747");
  a.couleur = a.candidats.front();
  return a;
}

// The checks run from cheapest to dearest: extension, content signature, announced size, and only
// then the decoding.
Resultat<ImageRgb> decoder_image(const std::string& chemin) {
  Format format;
  if (!format_par_extension(chemin, format)) return erreur("format d'image inconnu pour l'extension du fichier : " + chemin);
  auto contenu = lire_fichier_entier(chemin);
  if (!contenu) return erreur(contenu.erreur());
  const std::string& d = *contenu;
  if (!contenu_conforme(d, format)) return erreur(std::string("le contenu n'est pas une image ") + nom_format(format));
  // The size from the header before any pixel: a header alone may announce gigabytes.
  const auto* octets = reinterpret_cast<const std::uint8_t*>(d.data());
  int largeur = 0, hauteur = 0, n = 0;
  // A header that cannot be read is not refused here; the decoder below gives the verdict.
  const bool annoncee = format == Format::webp ? WebPGetInfo(octets, d.size(), &largeur, &hauteur) != 0
                                               : stbi_info_from_memory(octets, static_cast<int>(d.size()), &largeur, &hauteur, &n) != 0;
  if (annoncee)
    if (auto refus = taille_image_refusee(largeur, hauteur)) return erreur("image trop grande : " + *refus);
  ImageRgb image;
  if (format == Format::webp) {
    std::uint8_t* px = WebPDecodeRGB(octets, d.size(), &image.largeur, &image.hauteur);
    if (!px) return erreur("image WebP invalide");
    // The pixels are copied out so that the buffer can go back to libwebp through its own
    // WebPFree.
    image.pixels.assign(px, px + std::size_t(image.largeur) * image.hauteur * 3);
    WebPFree(px);
  } else {
    // Three channels asked: stb drops alpha without blending and spreads grey over RGB;
    // 16-bit samples come back scaled to 8 bits.
    unsigned char* px = stbi_load_from_memory(octets, static_cast<int>(d.size()), &image.largeur, &image.hauteur, &n, 3);
    if (!px) return erreur(std::string("image ") + nom_format(format) + " invalide : " + stbi_failure_reason());
    image.pixels.assign(px, px + std::size_t(image.largeur) * image.hauteur * 3);
    stbi_image_free(px);
  }
  // taille_echantillon divides by both sides, so zero must not get through.
  if (image.largeur <= 0 || image.hauteur <= 0) return erreur("image vide");
  return image;
}

// Reads and decodes on the calling thread, which is why the command runs it on the blocking pool.
Resultat<AnalyseCouleur> calculer_couleurs_dominantes(const std::string& chemin) {
  auto image = decoder_image(chemin);
  if (!image) return erreur(image.erreur());
  return analyser_pixels(echantillonner(*image));
}

Json json_analyse(const AnalyseCouleur& a) {
  Json j = Json::object();
  j["couleur"] = a.couleur;
  j["luminance"] = a.luminance;
  j["candidats"] = a.candidats;
  return j;
}
