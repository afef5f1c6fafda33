/*
 * Turns the raw bytes of a tool's output into lines, and lines into events. The splitter keeps an
 * unfinished line between calls, since a read may stop anywhere, even inside a UTF-8 character;
 * decoding waits until the line is whole. Each finished line is then searched for a yt-dlp
 * percentage or, failing that, an ffmpeg time, and is sent to the journal whether or not one was
 * found.
 */
#include "tools/sortie.hpp"

#include "common/evenements.hpp"
#include "common/texte.hpp"

// `octets` must end with its LF or CR, as the slices cut by ajouter do. A CR LF pair yields a
// second, empty line, which ajouter drops.
std::string DecoupeurLignes::ligne_decodee(std::string_view octets) {
  // The line end is one ASCII byte: leaving it out before decoding spares the common line
  // (nothing else to trim) a second copy.
  octets.remove_suffix(1);
  std::string texte = decoder_utf8_tolerant(octets);
  std::string_view r = rogner(texte);
  if (r.size() == texte.size()) return texte;
  return std::string(r);
}

// Meant for the end of the stream. The buffer is emptied, so a second call gives none.
std::optional<std::string> DecoupeurLignes::terminer() {
  if (en_attente_.empty()) return std::nullopt;
  std::string reste = decoder_utf8_tolerant(en_attente_);
  en_attente_.clear();
  return reste;
}

namespace {
constexpr std::string_view PREFIXE = "[download]";

std::optional<std::string_view> apres_prefixe(std::string_view ligne) {
  ligne = rogner(ligne);
  if (!ligne.starts_with(PREFIXE)) return std::nullopt;
  return ligne.substr(PREFIXE.size());
}
}  // namespace

std::optional<double> extraire_pourcentage(std::string_view ligne) {
  auto reste = apres_prefixe(ligne);
  if (!reste) return std::nullopt;
  std::string_view r = rogner(*reste);
  auto pct = r.find('%');
  if (pct == std::string_view::npos) return std::nullopt;
  // "[download]  42.3% of 10MiB" gives 42.3. A percent sign inside a file name leaves words before
  // it, which are not a number and give none.
  return lire_decimal(rogner(r.substr(0, pct)));
}

std::optional<double> extraire_vitesse(std::string_view ligne) {
  auto reste = apres_prefixe(ligne);
  if (!reste) return std::nullopt;
  auto at = reste->find(" at ");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view apres = rogner_debut(reste->substr(at + 4));
  auto s = apres.find("/s");
  // The unit takes the three characters before "/s"; a smaller position would make s - 3 wrap
  // around.
  if (s == std::string_view::npos || s < 3) return std::nullopt;
  std::string_view unite = apres.substr(s - 3, 3);
  double facteur;
  // Factors convert to MiB: "512.00KiB/s" gives 0.5 and "2.00GiB/s" gives 2048. Another unit,
  // plain bytes included, gives none.
  if (unite == "KiB") facteur = 1.0 / 1024.0;
  else if (unite == "MiB") facteur = 1.0;
  else if (unite == "GiB") facteur = 1024.0;
  else return std::nullopt;
  auto nombre = lire_decimal(rogner(apres.substr(0, s - 3)));
  if (!nombre) return std::nullopt;
  return *nombre * facteur;
}

std::optional<Json> progres_de_ligne(std::uint64_t id, std::string_view ligne) {
  auto pourcentage = extraire_pourcentage(ligne);
  if (!pourcentage) return std::nullopt;
  auto vitesse = extraire_vitesse(ligne);
  Json charge = Json::object();
  charge["id"] = id;
  charge["pourcentage"] = *pourcentage;
  // The key is present even without a speed, as null, so the payload keeps one shape.
  charge["vitesse_mo_s"] = vitesse ? Json(*vitesse) : Json(nullptr);
  return charge;
}

std::optional<double> extraire_secondes_ffmpeg(std::string_view ligne) {
  // Gives the index of the first non-digit from `i` on; a result equal to `i` means that no digit
  // was there.
  auto chiffres = [](std::string_view t, std::size_t i) {
    std::size_t j = i;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
    return j;
  };
  // A field that does not fit, such as "time=N/A", does not end the search: the next "time=" is
  // tried.
  for (std::size_t p = ligne.find("time="); p != std::string_view::npos; p = ligne.find("time=", p + 1)) {
    std::size_t i = p + 5;
    bool negatif = i < ligne.size() && ligne[i] == '-';
    if (negatif) ++i;
    std::size_t h = chiffres(ligne, i);
    if (h == i || h >= ligne.size() || ligne[h] != ':') continue;
    std::size_t m = chiffres(ligne, h + 1);
    if (m == h + 1 || m >= ligne.size() || ligne[m] != ':') continue;
    std::size_t s = chiffres(ligne, m + 1);
    if (s == m + 1) continue;
    // The dot is taken only when a digit follows it. "time=00:01:05.50" gives 0 * 3600 + 1 * 60 +
    // 5.5 = 65.5.
    if (s + 1 < ligne.size() && ligne[s] == '.' && ligne[s + 1] >= '0' && ligne[s + 1] <= '9') s = chiffres(ligne, s + 1);
    auto heures = lire_decimal(ligne.substr(i, h - i));
    auto minutes = lire_decimal(ligne.substr(h + 1, m - h - 1));
    auto secondes = lire_decimal(ligne.substr(m + 1, s - m - 1));
    if (!heures || !minutes || !secondes) continue;
    // The sign is the whole stamp's ("-00:00:01.20"): a negative time counts as 0.
    if (negatif) return 0.0;
    return *heures * 3600 + *minutes * 60 + *secondes;
  }
  return std::nullopt;
}

std::optional<Json> progres_ffmpeg_de_ligne(std::uint64_t id, std::string_view ligne) {
  auto secondes = extraire_secondes_ffmpeg(ligne);
  if (!secondes) return std::nullopt;
  Json charge = Json::object();
  charge["id"] = id;
  charge["secondes"] = *secondes;
  return charge;
}

// Swallows whatever the emission throws, so that a lost progress event does not keep the journal
// line from being sent.
void emettre_sans_echec(std::string_view nom, const Json& charge) {
  try {
    emettre_evenement(nom, charge);
  } catch (...) {
  }
}

void emettre_ligne_sortie(std::uint64_t id, const std::string& ligne) {
  // At most one progress event leaves per line: the ffmpeg reading runs only when no percentage
  // was found.
  if (auto progres = progres_de_ligne(id, ligne)) emettre_sans_echec("telechargement-progres", *progres);
  else if (auto temps = progres_ffmpeg_de_ligne(id, ligne)) emettre_sans_echec("outil-progres", *temps);
  emettre_sans_echec("raduveva-log", Json(ligne));
}
