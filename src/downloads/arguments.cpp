/*
 * Builds the command lines for the download tool and for ffmpeg, and the file names both work
 * with. A plain download needs arguments_telechargement alone. A job that is cut or re-encoded
 * first downloads under a temporary tag, then planifier_ffmpeg plans the conversion and nom_final
 * swaps the temporary tag for the final one. That swap works because both sides derive the label
 * from the same request, which must not change in between. No state is kept between calls.
 */
#include "downloads/arguments.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/json.hpp"
#include "tools/debits.hpp"
#include "common/texte.hpp"

namespace {

// Byte length of the code point at the start of `texte` (1 for a stray byte).
std::size_t longueur_point(std::string_view texte) {
  // At least 1, so that loops stepping by this length advance over malformed bytes.
  std::size_t n = longueur_utf8(texte);
  return n == 0 ? 1 : n;
}

// The first `n` code points.
std::string_view premiers_points(std::string_view texte, std::size_t n) {
  // Steps by whole code points so the cut does not split a character; a shorter text comes back
  // whole.
  std::size_t i = 0;
  for (std::size_t compte = 0; i < texte.size() && compte < n; ++compte) i += longueur_point(texte.substr(i));
  return texte.substr(0, i);
}

// `autres` must not be `v` itself, since inserting may move the elements being read.
void ajouter(std::vector<std::string>& v, const std::vector<std::string>& autres) {
  v.insert(v.end(), autres.begin(), autres.end());
}

std::string remplacer_tout(std::string texte, std::string_view ancien, std::string_view nouveau) {
  // An empty search text would match at the same place forever.
  if (ancien.empty()) return texte;
  std::string sortie;
  std::size_t debut = 0;
  // The search resumes after the match in the source text and does not look at what was inserted,
  // so doubling a percent sign ends: 5% gives 5%%.
  for (std::size_t p; (p = texte.find(ancien, debut)) != std::string::npos; debut = p + ancien.size()) {
    sortie.append(texte, debut, p - debut);
    sortie.append(nouveau);
  }
  sortie.append(texte, debut);
  return sortie;
}

}  // namespace

bool is_playlist_only_url(std::string_view url) {
  // Plain text searches, without parsing the address: a link with list= that also has v= is not
  // playlist-only, nor is a short link.
  return url.find("list=") != std::string_view::npos && url.find("v=") == std::string_view::npos &&
         url.find(DOMAINE_LIEN_COURT) == std::string_view::npos;
}

std::vector<std::string> format_selector(std::string_view q) {
  if (q == "best") return {"-f", "bestvideo+bestaudio/best"};
  if (q == "audio") return {"-x", "--audio-format", "mp3"};
  if (q == "audio-320") return {"-x", "--audio-format", "mp3", "--audio-quality", "320K"};
  if (q == "audio-256") return {"-x", "--audio-format", "mp3", "--audio-quality", "256K"};
  // Any other value is taken as a height and is not checked. 720 asks for video up to 720 with the
  // best audio, then a combined file up to 720, then the best of any height.
  std::string h(q);
  return {"-f", "bestvideo[height<=" + h + "]+bestaudio/best[height<=" + h + "]/best"};
}

std::vector<std::string> arguments_cookies(std::string_view c) {
  if (c.empty()) return {};
  // The prefix is eight bytes long and what follows is the path of a cookie file. Without it the
  // value goes to the tool as a browser name.
  if (c.substr(0, 8) == "fichier:") return {"--cookies", std::string(c.substr(8))};
  return {"--cookies-from-browser", std::string(c)};
}

std::vector<std::string> arguments_sponsorblock(std::string_view categories) {
  if (categories.empty()) return {};
  return {"--sponsorblock-remove", std::string(categories)};
}

std::vector<std::string> arguments_extracteur() {
  return {"--extractor-args", "youtube:player_client=default,-android_vr"};
}

// Quality 720 with sponsor,intro and chapters gives 720p-sans-pub-intr-spon-chapitres. The label
// becomes part of file names, so changing its form changes the names of later downloads.
std::string etiquette_qualite(std::string_view q, std::string_view categories, bool chapitres) {
  std::string e;
  if (q == "best") e = "meilleure-qualite";
  else if (q == "audio") e = "audio";
  else if (q == "audio-320") e = "audio-320k";
  else if (q == "audio-256") e = "audio-256k";
  else e = std::string(q) + "p";
  if (!categories.empty()) {
    std::vector<std::string> morceaux;
    std::size_t debut = 0;
    for (;;) {
      std::size_t fin = categories.find(',', debut);
      std::string_view m = categories.substr(debut, fin == std::string_view::npos ? std::string_view::npos : fin - debut);
      // Empty items, as between two commas, are skipped; the rest shrink to four characters to
      // save room in the name.
      if (!m.empty()) morceaux.emplace_back(premiers_points(m, 4));
      if (fin == std::string_view::npos) break;
      debut = fin + 1;
    }
    // Sorted so that the same categories in another order give the same label.
    std::sort(morceaux.begin(), morceaux.end());
    e += "-sans-pub-";
    for (std::size_t i = 0; i < morceaux.size(); ++i) e += (i ? "-" : "") + morceaux[i];
  }
  if (chapitres) e += "-chapitres";
  return e;
}

std::size_t octets_titre(std::size_t autour) {
  const std::size_t pris = autour + OCTETS_SUFFIXES_OUTILS;
  // The sizes are unsigned: without the test, a long label would wrap round to a huge allowance in
  // place of 0.
  return pris >= OCTETS_NOM_MAX ? 0 : OCTETS_NOM_MAX - pris;
}

// The B conversion cuts by bytes, not characters. The field titre_nom exists only when
// arguments_titre_nom is on the same command line.
std::string modele_titre(std::size_t octets) { return "%(titre_nom)." + std::to_string(octets) + "B"; }

// A template field takes one conversion, so the title is first made fit for a file name with S and
// stored in titre_nom, which modele_titre then cuts with B.
std::vector<std::string> arguments_titre_nom() { return {"--parse-metadata", "%(title)S:(?P<titre_nom>.*)"}; }

// A/B:  C... becomes A B C. The result can be empty, for instance for a title of slashes, and
// callers must then fall back on the tool's own title.
std::string nom_fichier_sur(std::string_view titre, std::size_t octets) {
  static constexpr std::string_view INTERDITS = "\"*/:<>?\\|";
  // Forbidden and control characters become spaces, then white-space runs one space.
  std::string nom;
  bool espace = false;
  for (std::size_t i = 0; i < titre.size();) {
    std::size_t n = longueur_point(titre.substr(i));
    unsigned char c = static_cast<unsigned char>(titre[i]);
    bool blanc = (n == 1 && (c <= 32 || INTERDITS.find(static_cast<char>(c)) != std::string_view::npos)) ||
                 longueur_espace_en_tete(titre.substr(i)) > 0;
    if (blanc) {
      espace = true;
    } else {
      // The space is written only when a kept character follows, so none can start or end the
      // name.
      if (espace && !nom.empty()) nom += ' ';
      espace = false;
      nom.append(titre.substr(i, n));
    }
    i += n;
  }
  auto sans_fin = [](std::string t) {
    while (!t.empty() && (t.back() == '.' || t.back() == ' ')) t.pop_back();
    return t;
  };
  nom = sans_fin(std::move(nom));
  // The 150-character cut keeps its end as it is, as names written before expect.
  const std::string_view cent = premiers_points(nom, 150);
  const std::string_view coupe = couper_octets(cent, octets);
  // Only a cut by bytes is cleaned again, since it may newly expose a dot or space at the end.
  return coupe.size() == cent.size() ? std::string(cent) : sans_fin(std::string(coupe));
}

std::string modele_chapitres(std::string_view dossier, std::string_view prefixe,
                             const std::optional<std::string>& titre_force, std::string_view tag) {
  static constexpr std::string_view NUMERO = " - %(section_number)03d - ";
  // " - 001 - ": a chapter file gets no stream or fragment suffix, so the reserve also
  // covers a number of more than three digits.
  const std::size_t reste = octets_titre(prefixe.size() + 1 + tag.size() + 9);
  std::string partie;
  // The film title may take a third of the room. If `reste` were 180, that is 60 bytes; a forced
  // title using 30 leaves (180 - 30) / 3 = 50 for the chapter title, the tool's own title (180 -
  // 60) / 3 = 40.
  if (titre_force) partie = nom_fichier_sur(*titre_force, reste / 3);
  // Measured before the percent signs are doubled, because the tool writes each pair as a single
  // sign.
  const std::size_t titre = partie.empty() ? reste / 3 : partie.size();
  partie = partie.empty() ? modele_titre(reste / 3) : doubler_pourcent(partie);
  return "chapter:" + doubler_pourcent(dossier) + "/" + std::string(prefixe) + partie + " " + std::string(tag) +
         std::string(NUMERO) + "%(section_title)." + std::to_string((reste - titre) / 3) + "B.%(ext)s";
}

std::string doubler_pourcent(std::string_view texte) { return remplacer_tout(std::string(texte), "%", "%%"); }

std::optional<std::string> echapper_pourcent(const std::optional<std::string>& texte) {
  if (!texte) return std::nullopt;
  return doubler_pourcent(*texte);
}

// The double dash ends the options, so an address starting with a dash is not read as one. Nothing
// but the link may follow, hence the call comes last.
void ajouter_lien(std::vector<std::string>& arguments, std::string_view url) {
  arguments.emplace_back("--");
  arguments.emplace_back(url);
}

std::vector<std::string> arguments_information(std::string_view url, std::string_view cookies,
                                               const std::optional<std::string>& qualite, const CheminsOutils& outils) {
  std::vector<std::string> a{"-J", "--no-playlist", "--no-warnings", "--no-cache-dir"};
  // Uses the same selection as the download, so the information describes the formats that quality
  // would pick.
  if (qualite) ajouter(a, format_selector(*qualite));
  ajouter(a, arguments_cookies(cookies));
  ajouter(a, outils.deno);
  ajouter(a, arguments_extracteur());
  ajouter_lien(a, url);
  return a;
}

std::string tag_telechargement(const DemandeTelechargement& d) {
  return "[" + etiquette_qualite(d.qualite, d.categories, d.chapitres) + "]";
}

// Number 2 gives a space followed by (2). The leading space is part of the suffix and is counted
// in the name's length.
std::string suffixe_numero(const DemandeTelechargement& d) {
  return d.numero ? " (" + std::to_string(*d.numero) + ")" : std::string();
}

std::optional<std::string> titre_force_rogne(const std::optional<std::string>& titre) {
  if (!titre) return std::nullopt;
  std::string_view r = rogner(*titre);
  // A title made of blanks counts as no title at all.
  if (r.empty()) return std::nullopt;
  return std::string(r);
}

// A forced title is used twice: cleaned for the file name, and in full for the metadata. If
// cleaning leaves nothing, the name comes from the tool's title field, which by then holds the
// forced title.
std::vector<std::string> arguments_telechargement(const DemandeTelechargement& d, const CheminsOutils& outils,
                                                  const std::optional<std::string>& impression,
                                                  const std::optional<std::string>& noms) {
  const std::string tag = tag_telechargement(d);
  const std::string numero = suffixe_numero(d);
  const auto titre = titre_force_rogne(d.titre_force);
  // The extra 1 is the space before the tag.
  const std::size_t octets = octets_titre(1 + tag.size() + numero.size());
  std::string partie;
  if (titre) partie = doubler_pourcent(nom_fichier_sur(*titre, octets));
  const bool titre_outil = partie.empty();
  if (titre_outil) partie = modele_titre(octets);
  // The folder is outside text too: a "%" in it would open a template field.
  const std::string base = doubler_pourcent(d.dossier) + "/" + partie + numero + " " + tag;

  std::vector<std::string> a = format_selector(d.qualite);
  ajouter(a, {"--no-playlist", "--concurrent-fragments", "4", "--no-cache-dir"});
  ajouter(a, arguments_sponsorblock(d.categories));
  if (d.chapitres) a.emplace_back("--embed-chapters");
  // The chapter template puts its own space before the tag, so the number's leading space is
  // dropped: number 2 and [720p] become (2) [720p].
  if (d.decoupe_chapitres)
    ajouter(a, {"--split-chapters", "-o", modele_chapitres(d.dossier, "", titre, numero.empty() ? tag : numero.substr(1) + " " + tag)});
  if (d.qualite.starts_with("audio")) a.emplace_back("--embed-thumbnail");
  else if (d.sous_titres) ajouter(a, {"--write-subs", "--write-auto-sub", "--sub-langs", "fr,en", "--convert-subs", "vtt"});
  a.emplace_back("--embed-metadata");
  // The pattern replaces the whole title, with (?s) letting the dot cross line breaks. Backslashes
  // are doubled because the replacement would otherwise read them as escapes.
  if (titre) ajouter(a, {"--replace-in-metadata", "title", "(?s)^.*$", remplacer_tout(*titre, "\\", "\\\\")});
  // After the forced title: a forced title that leaves no name names the file as it reads.
  if (titre_outil) ajouter(a, arguments_titre_nom());
  ajouter(a, arguments_cookies(d.cookies));
  ajouter(a, outils.deno);
  ajouter(a, arguments_extracteur());
  ajouter(a, {"--ffmpeg-location", outils.ffmpeg, "-o", base + ".%(ext)s"});
  if (impression) ajouter(a, {"--print-to-file", "after_move:filepath", *impression});
  // Two lines go to the same file before the download starts, the file name first and the page
  // address second; a reader depends on that order.
  if (noms) ajouter(a, {"--print-to-file", "before_dl:filename", *noms, "--print-to-file", "before_dl:webpage_url", *noms});
  ajouter(a, {"--no-quiet", "--newline"});
  ajouter_lien(a, d.url);
  return a;
}

std::string etiquette_traitement(const DemandeTelechargement& d) {
  std::string e = etiquette_qualite(d.qualite, d.categories, d.chapitres);
  // Relies on coupe() being true only when both ends are set. A cut from 10 to 25 adds -10s-25s.
  if (d.coupe()) e += "-" + std::to_string(entier_sature(*d.debut)) + "s-" + std::to_string(entier_sature(*d.fin)) + "s";
  if (d.taille_mo) e += "-" + std::to_string(entier_sature(*d.taille_mo)) + "Mo";
  // Left out when a size is asked for, in step with mode_traitement, where the size wins over the
  // precise cut.
  if (d.precis && !d.taille_mo && d.coupe()) e += "-precis";
  if (d.double_passage && !est_qualite_audio(d.qualite) && d.taille_mo) e += "-2passes";
  return e;
}

std::string tag_temporaire(std::string_view etiquette) { return "[decoupe-temp-" + std::string(etiquette) + "]"; }
std::string tag_final(std::string_view etiquette) { return "[" + std::string(etiquette) + "]"; }

// A target size comes first, then the precise cut, else the streams are copied. Audio with a
// target size stays at one pass even when two are requested.
ModeTraitement mode_traitement(const DemandeTelechargement& d) {
  if (d.taille_mo)
    return d.double_passage && !est_qualite_audio(d.qualite) ? ModeTraitement::taille_deux_passes
                                                              : ModeTraitement::taille_une_passe;
  if (d.precis && d.coupe()) return ModeTraitement::coupe_precise;
  return ModeTraitement::copie;
}

std::vector<std::string> arguments_telechargement_temporaire(const DemandeTelechargement& d, const CheminsOutils& outils,
                                                             const std::string& dossier_decoupe,
                                                             const std::string& impression, const std::string& noms) {
  // nom_final searches for exactly this tag, so both must be made from the same request.
  const std::string tag = tag_temporaire(etiquette_traitement(d));
  const std::string numero = suffixe_numero(d);
  std::vector<std::string> a = format_selector(d.qualite);
  ajouter(a, {"--no-playlist", "--concurrent-fragments", "4", "--no-cache-dir"});
  ajouter(a, arguments_titre_nom());
  ajouter(a, arguments_sponsorblock(d.categories));
  if (d.chapitres) a.emplace_back("--embed-chapters");
  ajouter(a, arguments_cookies(d.cookies));
  ajouter(a, outils.deno);
  ajouter(a, arguments_extracteur());
  ajouter(a, {"--ffmpeg-location", outils.ffmpeg});
  // The final name has the shorter final tag: what fits here fits there. The number goes
  // with the title into the final name.
  const std::string titre = modele_titre(octets_titre(1 + tag.size() + numero.size()));
  ajouter(a, {"-o",
              doubler_pourcent(dossier_decoupe) + "/" + titre + numero + " " + doubler_pourcent(tag) + ".%(ext)s"});
  ajouter(a, {"--print-to-file", "after_move:filepath", impression});
  ajouter(a, {"--print-to-file", "before_dl:filename", noms, "--print-to-file", "before_dl:webpage_url", noms});
  ajouter(a, {"--no-quiet", "--newline"});
  ajouter_lien(a, d.url);
  return a;
}

std::string nom_final(std::string_view nom_temporaire, const DemandeTelechargement& d) {
  const std::string etiquette = etiquette_traitement(d);
  // With a precise cut, Film [decoupe-temp-720p-10s-25s-precis].webm ends as Film
  // [720p-10s-25s-precis].mp4.
  std::string nom = remplacer_tout(std::string(nom_temporaire), tag_temporaire(etiquette), tag_final(etiquette));
  const auto mode = mode_traitement(d);
  // Re-encoded video takes the mp4 extension; copied streams and audio keep the one they were
  // downloaded with.
  if ((d.taille_mo || mode == ModeTraitement::coupe_precise) && !est_qualite_audio(d.qualite)) {
    auto point = nom.rfind('.');
    if (point == std::string::npos) nom += ".mp4";
    else nom = nom.substr(0, point + 1) + "mp4";
  }
  return nom;
}

PlanFfmpeg planifier_ffmpeg(const DemandeTelechargement& d, const EntreeFfmpeg& e) {
  PlanFfmpeg plan;
  std::vector<std::string> commande{"-y"};
  // Placed before -i, these limits apply to reading the input, so times count from the start of
  // the temporary file.
  if (d.coupe()) ajouter(commande, {"-ss", nombre_ffmpeg(*d.debut), "-to", nombre_ffmpeg(*d.fin)});
  ajouter(commande, {"-i", e.temporaire});
  switch (mode_traitement(d)) {
    case ModeTraitement::copie:
      ajouter(commande, {"-c", "copy"});
      break;
    case ModeTraitement::coupe_precise: {
      // The rate is worked out from the temporary file's size over its whole length, not the
      // length of the cut. The measured duration is preferred to the request's, and 0 stands for
      // unknown.
      const double duree = e.duree ? *e.duree : d.duree_calcul.value_or(0.0);
      ajouter(commande, arguments_encodage_rapide(d.qualite, debits_cibles(e.taille_mo, duree, d.qualite)));
      break;
    }
    case ModeTraitement::taille_une_passe:
    case ModeTraitement::taille_deux_passes: {
      // Here the wanted size is spread over what is kept: a cut from 10 to 25 counts 15 seconds.
      const double duree = d.coupe() ? *d.fin - *d.debut : d.duree_calcul.value_or(0.0);
      const auto debits = debits_cibles(*d.taille_mo, duree, d.qualite);
      if (mode_traitement(d) == ModeTraitement::taille_une_passe) {
        ajouter(commande, arguments_encodage(d.qualite, debits));
        break;
      }
      // The job id keeps two jobs with the same label from sharing their statistics.
      plan.journal_passes = e.dossier_decoupe + "/2pass-" + etiquette_traitement(d) + "-" + std::to_string(d.id);
      // Both passes start from the input and cut built so far, and share the statistics file named
      // by journal_passes.
      auto lignes = arguments_deux_passes(commande, debits.video_kbps.value_or(0), debits.audio_kbps, *plan.journal_passes);
      plan.premiere_passe = std::move(lignes.premiere);
      // From here on the second pass is the final command, so the ending below is not added to the
      // first.
      commande = std::move(lignes.seconde);
      break;
    }
  }
  // The container is stated outright, so ffmpeg does not infer it from the working file's name.
  // Output options must precede the output path, which therefore comes last.
  ajouter(commande, {"-f", e.conteneur, e.travail});
  plan.finale = std::move(commande);
  return plan;
}
