#include "downloads/telechargement.hpp"

#include <boost/asio/steady_timer.hpp>

#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <atomic>
#include <limits>
#include <map>

#include "common/lecteur_json.hpp"
#include "common/taches.hpp"
#include "downloads/informations.hpp"
#include "tools/chemins.hpp"
#include "tools/debits.hpp"
#include "tools/processus.hpp"
#include "tools/sondes.hpp"
#include "common/texte.hpp"

// g++ 12 reports Asio's own coroutine-frame allocator as mismatched once these long
// coroutines are inlined: a false positive of that compiler.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace fs = std::filesystem;

namespace {

CheminsOutils outils() { return CheminsOutils{arguments_deno(), texte_chemin(chemin_ffmpeg())}; }

asio::awaitable<void> attendre(std::chrono::milliseconds duree) {
  asio::steady_timer minuterie(co_await asio::this_coro::executor, duree);
  co_await minuterie.async_wait(asio::use_awaitable);
}

void supprimer(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

// Written empty before the run: the file's presence marks a job whose files are known by
// name; yt-dlp appends the planned name once it has the title.
void preparer_noms(std::uint64_t id, const std::string& contenu) {
  std::ofstream(fichier_noms(id), std::ios::binary | std::ios::trunc) << contenu;
}

// The planned path, none when the file is empty; the file itself absent gives an empty optional-of-optional.
std::optional<std::optional<std::string>> lire_noms(std::uint64_t id) {
  std::ifstream f(fichier_noms(id), std::ios::binary);
  if (!f) return std::nullopt;
  for (std::string ligne; std::getline(f, ligne);) {
    std::string_view r = est_utf8_valide(ligne) ? rogner(ligne) : std::string_view();
    if (!r.empty()) return std::optional<std::string>(std::string(r));
  }
  return std::optional<std::string>();
}

// The page a job's list of names gives after the name: its second line.
std::optional<std::string> lire_page(std::uint64_t id) {
  std::ifstream f(fichier_noms(id), std::ios::binary);
  int vues = 0;
  for (std::string ligne; std::getline(f, ligne);) {
    std::string_view r = est_utf8_valide(ligne) ? rogner(ligne) : std::string_view();
    if (!r.empty() && ++vues == 2) return std::string(r);
  }
  return std::nullopt;
}

// The pages of the paused jobs of this run: resuming the same video takes its name back.
Verrouille<std::map<std::uint64_t, std::string>>& pages_en_pause() {
  static Verrouille<std::map<std::uint64_t, std::string>> table;
  return table;
}

// A job's print files go with the job, at whatever end (success, failure, cancel, pause):
// nothing else ever reads them once the job is over. A resumed job writes its own.
class ImpressionsDeLaTache {
 public:
  explicit ImpressionsDeLaTache(std::uint64_t id) : id_(id) {}
  ImpressionsDeLaTache(const ImpressionsDeLaTache&) = delete;
  ImpressionsDeLaTache& operator=(const ImpressionsDeLaTache&) = delete;
  ~ImpressionsDeLaTache() {
    supprimer(fichier_impression(id_));
    supprimer(fichier_noms(id_));
  }

 private:
  std::uint64_t id_;
};

std::vector<std::string> noms_du_dossier(const fs::path& dossier) {
  std::vector<std::string> noms;
  std::error_code ec;
  for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec))
    noms.push_back(texte_chemin(it->path().filename()));
  return noms;
}

bool finit_par(std::string_view t, std::string_view s) { return t.size() >= s.size() && t.ends_with(s); }

std::string texte_erreur(const std::error_code& ec) { return texte_erreur_systeme(ec.value()); }

// A job's run through the process runner, failing with the tool's own last error line.
asio::awaitable<Resultat<SuccesProcessus>> executer_outil(RaduvevaState& etat, std::uint64_t id, OutilTache outil,
                                                          std::vector<std::string> arguments, std::string dossier,
                                                          std::string nom, std::optional<fs::path> impression) {
  std::string derniere;
  auto garder = [&derniere, outil](const std::string& ligne) {
    if (est_ligne_erreur(outil, ligne)) derniere = ligne;
  };
  const fs::path programme = outil == OutilTache::yt_dlp ? chemin_yt_dlp() : chemin_ffmpeg();
  auto r = co_await executer_processus(etat, id, programme, std::move(arguments), std::move(dossier), std::move(nom),
                                       std::move(impression), std::nullopt, garder);
  if (!r) co_return erreur(texte_echec(r.erreur(), derniere));
  co_return r;
}

// The name yt-dlp plans for a request (its arguments) and the page it reads, asked without
// downloading; none when it cannot tell.
struct NomPrevu {
  std::string chemin, page;
};
asio::awaitable<std::optional<NomPrevu>> demander_nom_prevu(std::vector<std::string> arguments) {
  arguments.insert(arguments.end() - 2, {"--simulate", "--print", "filename", "--print", "webpage_url"});
  auto sortie = co_await executer_capture(chemin_yt_dlp(), std::move(arguments), EnvironnementEnfant::nettoye);
  if (!sortie || sortie->code != 0) co_return std::nullopt;
  std::vector<std::string> lignes;
  std::string_view reste(sortie->sortie);
  while (!reste.empty()) {
    auto fin = reste.find('\n');
    std::string_view ligne = rogner(reste.substr(0, fin));
    if (!ligne.empty()) lignes.emplace_back(ligne);
    reste = fin == std::string_view::npos ? std::string_view() : reste.substr(fin + 1);
  }
  if (lignes.size() < 2 || !est_utf8_valide(lignes[lignes.size() - 2])) co_return std::nullopt;
  co_return NomPrevu{lignes[lignes.size() - 2], lignes.back()};
}

// A path without its last extension: the part of a job's names all its files share.
std::string_view racine_nom(std::string_view chemin) {
  auto barre = chemin.rfind('/');
  auto point = chemin.rfind('.');
  return point == std::string_view::npos || (barre != std::string_view::npos && point < barre) ? chemin
                                                                                              : chemin.substr(0, point);
}

// The plain downloads of this run from their start to their end, with the name each plans
// once known: two downloads that start together see each other before either has a name.
struct Reservation {
  fs::path dossier;
  std::string tag;
  std::optional<std::string> prevu;
  bool en_choix = false;  // its name known to it, its number not chosen yet
};
Verrouille<std::map<std::uint64_t, Reservation>>& reservations() {
  static Verrouille<std::map<std::uint64_t, Reservation>> table;
  return table;
}

class ReservationDeLaTache {
 public:
  ReservationDeLaTache(std::uint64_t id, Reservation r) : id_(id) {
    reservations().avec([&](auto& t) { t[id_] = std::move(r); });
  }
  ReservationDeLaTache(const ReservationDeLaTache&) = delete;
  ReservationDeLaTache& operator=(const ReservationDeLaTache&) = delete;
  ~ReservationDeLaTache() {
    reservations().avec([&](auto& t) { t.erase(id_); });
  }
  void fixer(std::string prevu) {
    reservations().avec([&](auto& t) { t[id_].prevu = std::move(prevu); });
  }
  void en_choix() {
    reservations().avec([&](auto& t) { t[id_].en_choix = true; });
  }

 private:
  std::uint64_t id_;
};

// The names the other downloads of this run plan in `dossier` with `tag` (running or
// paused), and whether one of them has none yet.
struct NomsDesAutres {
  std::vector<std::string> racines;
  bool inconnu = false;
};
NomsDesAutres noms_des_autres(RaduvevaState& etat, std::uint64_t id, const fs::path& dossier, const std::string& tag,
                              const std::optional<std::string>& page) {
  NomsDesAutres n;
  // One still choosing its number chooses after this one, and sees its name then.
  auto ajouter = [&](std::uint64_t autre, const std::optional<std::string>& prevu, bool en_choix) {
    auto noms = lire_noms(autre);
    if (prevu) n.racines.emplace_back(racine_nom(*prevu));
    else if (noms && *noms) n.racines.emplace_back(racine_nom(**noms));
    else if (!en_choix) n.inconnu = true;
  };
  struct Autre {
    std::uint64_t id;
    std::optional<std::string> prevu;
    bool en_choix;
  };
  std::vector<Autre> autres;
  reservations().avec([&](auto& t) {
    for (const auto& [autre, r] : t)
      if (autre != id && r.dossier == dossier && r.tag == tag) autres.push_back({autre, r.prevu, r.en_choix});
  });
  etat.processus.avec([&](auto& t) {
    for (const auto& [autre, e] : t)
      if (autre != id && e.dossier == dossier && e.nom == tag && !e.pid && e.prevu)
        autres.push_back({autre, e.prevu, false});
  });
  if (page)
    pages_en_pause().avec([&](auto& t) {
      std::erase_if(autres, [&](const Autre& a) {
        auto it = t.find(a.id);
        return it != t.end() && it->second == *page;
      });
    });
  for (const auto& a : autres) ajouter(a.id, a.prevu, a.en_choix);
  return n;
}

// A finished file is the video of `page` when one of its tags names that page (yt-dlp
// writes the page's address in the "purl" and "comment" tags).
asio::awaitable<bool> fichier_de_la_page(fs::path fichier, std::string page) {
  std::vector<std::string> arguments{"-v", "error", "-show_entries", "format_tags", "-of", "default=nw=1",
                                     texte_chemin(fichier)};
  auto sortie = co_await executer_capture(chemin_ffprobe(), std::move(arguments), EnvironnementEnfant::herite);
  if (!sortie || sortie->code != 0) co_return false;
  std::string_view reste(sortie->sortie);
  while (!reste.empty()) {
    auto fin = reste.find('\n');
    std::string_view ligne = reste.substr(0, fin);
    auto egal = ligne.find('=');
    if (egal != std::string_view::npos && rogner(ligne.substr(egal + 1)) == page) co_return true;
    reste = fin == std::string_view::npos ? std::string_view() : reste.substr(fin + 1);
  }
  co_return false;
}

}  // namespace

std::string cause_bornee(std::string_view texte) {
  std::string t(rogner(decoder_utf8_tolerant(texte)));
  return std::string(couper_octets(t, LONGUEUR_CAUSE));
}

bool est_ligne_erreur(OutilTache outil, std::string_view ligne) {
  if (outil == OutilTache::yt_dlp) return ligne.starts_with("ERROR:");
  if (ligne == "Conversion failed!") return false;
  static constexpr std::string_view MARQUES[] = {"rror",    "Invalid", "not found", "annot",  "can't",
                                                 "Could not", "Unknown", "failed",    "Unable", "Unrecognized"};
  // ffmpeg writes a system's failure as "{path or step}: {the system's text}".
  static const std::vector<std::string> SYSTEME = [] {
    std::vector<std::string> textes;
    for (int e = 1; e < 134; ++e)
      if (const char* t = ::strerrordesc_np(e)) textes.push_back(std::string(": ") + t);
    return textes;
  }();
  return std::any_of(std::begin(MARQUES), std::end(MARQUES),
                     [&](std::string_view m) { return ligne.find(m) != std::string_view::npos; }) ||
         std::any_of(SYSTEME.begin(), SYSTEME.end(), [&](const std::string& t) { return ligne.ends_with(t); });
}

std::string texte_echec(std::string_view texte_runner, std::string_view derniere_ligne) {
  static const std::string code_sortie = "Le process a quitte avec une erreur (code ";
  const bool par_l_outil = texte_runner.starts_with(code_sortie) && texte_runner != texte_quitte_en_erreur(CODE_TUE);
  std::string cause = par_l_outil ? cause_bornee(derniere_ligne) : std::string();
  return cause.empty() ? std::string(texte_runner) : cause;
}

Json resultat_telechargement(std::uint64_t id, std::string_view message, const std::optional<std::string>& chemin,
                             const std::optional<std::string>& qualite) {
  Json r = Json::object();
  r["id"] = id;
  r["message"] = std::string(message);
  r["chemin"] = chemin ? Json(*chemin) : Json(nullptr);
  r["qualite_reelle"] = qualite ? Json(*qualite) : Json(nullptr);
  return r;
}

fs::path fichier_noms(std::uint64_t id) { return dossier_impressions() / (std::to_string(id) + ".noms.txt"); }

namespace {

// The page of a name a download chose or its pause found, kept past a quit or a restart in
// the print folder under a key of the name, until the download ends or is cancelled: the
// resumed entry of another video of the same title then leaves that name's partial files
// alone, and takes its own back. "{planned path}\n{page}\n".
fs::path fichier_page_du_nom(std::string_view racine) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : racine) h = (h ^ c) * 1099511628211ull;
  char cle[17];
  std::snprintf(cle, sizeof cle, "%016llx", static_cast<unsigned long long>(h));
  return dossier_impressions() / ("nom-" + std::string(cle) + ".txt");
}

void noter_page_du_nom(const std::string& prevu, const std::string& page) {
  if (!preparer_dossier_prive(dossier_impressions())) return;
  std::ofstream(fichier_page_du_nom(racine_nom(prevu)), std::ios::binary | std::ios::trunc)
      << prevu << "\n" << page << "\n";
}

// The page of the download that planned `racine`, if one noted it in a print folder of ours.
std::optional<std::string> page_du_nom(std::string_view racine) {
  if (!preparer_dossier_prive(dossier_impressions())) return std::nullopt;
  std::ifstream f(fichier_page_du_nom(racine), std::ios::binary);
  std::string prevu, page;
  if (!std::getline(f, prevu) || !std::getline(f, page) || racine_nom(prevu) != racine || page.empty())
    return std::nullopt;
  return page;
}

void oublier_page_du_nom(std::string_view racine) {
  if (page_du_nom(racine)) supprimer(fichier_page_du_nom(racine));
}

// The name of yt-dlp's title `titre` with the number `n` (none for 1) and `tag`, the title
// cut to the bytes the number leaves as the template cuts it beside `tag_modele`.
std::string nom_numerote(std::string_view titre, std::string_view tag_modele, unsigned n, std::string_view tag,
                         std::string_view extension) {
  const std::string numero = n == 1 ? std::string() : " (" + std::to_string(n) + ")";
  return std::string(couper_octets(titre, octets_titre(1 + tag_modele.size() + numero.size()))) + numero + " " +
         std::string(tag) + std::string(extension);
}

// yt-dlp's title in a planned name "{title} {tag}.{ext}"; none for another form.
std::optional<std::string> titre_du_nom(const std::string& chemin, std::string_view tag) {
  const std::string nom = texte_chemin(fs::path(chemin).filename());
  const std::string_view racine = racine_nom(nom);
  const std::string suffixe = " " + std::string(tag);
  if (!racine.ends_with(suffixe)) return std::nullopt;
  return std::string(racine.substr(0, racine.size() - suffixe.size()));
}

// The characters of a title that every name made of it keeps, in order. yt-dlp's names drop
// or replace ASCII punctuation and control characters (some by full-width look-alikes,
// left out here too) and may trim white space, but change no other character; a forced
// title's name turns punctuation and white space into spaces. Either may be cut at its end.
// ASCII letters count in either case: some file systems do not tell them apart.
std::string squelette(std::string_view texte) {
  static constexpr std::string_view SUBSTITUTS[] = {"\xEF\xBC\x82", "\xEF\xBC\x8A", "\xEF\xBC\x9A",
                                                    "\xEF\xBC\x9C", "\xEF\xBC\x9E", "\xEF\xBC\x9F",
                                                    "\xEF\xBD\x9C", "\xE2\xA7\xB8", "\xE2\xA7\xB9"};
  std::string s;
  for (std::size_t i = 0; i < texte.size();) {
    const std::string_view reste = texte.substr(i);
    std::size_t n = longueur_espace_en_tete(reste);
    if (n > 0) {
      i += n;
      continue;
    }
    n = std::max<std::size_t>(1, longueur_utf8(reste));
    const std::string_view point = reste.substr(0, n);
    const unsigned char c = static_cast<unsigned char>(point[0]);
    const bool garde = c >= 0x80 ? std::find(std::begin(SUBSTITUTS), std::end(SUBSTITUTS), point) == std::end(SUBSTITUTS)
                                 : std::isalnum(c) != 0;
    if (garde && c < 0x80) s += static_cast<char>(std::tolower(c));
    else if (garde) s.append(point);
    i += n;
  }
  return s;
}

bool nom_possible_squelette(std::string_view nom, std::string_view tag, std::string_view titre) {
  for (auto p = nom.find(tag); p != std::string_view::npos; p = nom.find(tag, p + 1)) {
    std::string_view avant = rogner(nom.substr(0, p));
    if (avant.ends_with(')')) {
      auto ouvre = avant.rfind(" (");
      if (ouvre != std::string_view::npos && ouvre + 3 < avant.size() &&
          std::all_of(avant.begin() + ouvre + 2, avant.end() - 1, [](char c) { return c >= '0' && c <= '9'; }))
        avant = avant.substr(0, ouvre);
    }
    if (titre.starts_with(squelette(avant))) return true;
  }
  return false;
}

// A folder where a job writes names of its title: a plain download's output folder; the
// cut folder and the output folder of a cut or target-size download, whose title and
// number are those of its temporary download.
struct LieuNoms {
  fs::path dossier;
  std::string tag;
  bool temporaire = false;  // the cut folder: a finished file there tells no page
};

// The number that keeps a download's name from any other video's: a finished file of
// another page, a name another download of this run plans, partial files on a first run,
// those a download of another page noted. A finished file of the same page keeps the
// name, and yt-dlp finds the video already there. The chosen name is noted with the page.
// Asked of yt-dlp (`arguments`, the request without a number) only when a name in the
// folders, or one another download of the tag plans there, may be this title's; without a
// known title, when there is any such name or download of the tag.
asio::awaitable<void> choisir_numero(RaduvevaState& etat, DemandeTelechargement& d, ReservationDeLaTache& reservation,
                                     std::vector<LieuNoms> lieux, std::vector<std::string> arguments,
                                     const std::optional<std::string>& titre_connu) {
  const LieuNoms& premier = lieux.front();
  std::vector<std::vector<std::string>> noms;
  for (const auto& l : lieux) noms.push_back(noms_du_dossier(l.dossier));
  std::optional<std::string> titre;
  if (titre_connu) titre = squelette(*titre_connu);
  auto possible = [&](std::string_view nom, std::string_view tag) {
    return titre ? nom_possible_squelette(nom, tag, *titre) : nom.find(tag) != std::string_view::npos;
  };
  bool a_demander = false;
  for (std::size_t i = 0; i < lieux.size() && !a_demander; ++i)
    a_demander = std::any_of(noms[i].begin(), noms[i].end(),
                             [&](const std::string& n) { return possible(n, lieux[i].tag); });
  auto autres = noms_des_autres(etat, d.id, premier.dossier, premier.tag, std::nullopt);
  a_demander = a_demander || autres.inconnu ||
               std::any_of(autres.racines.begin(), autres.racines.end(), [&](const std::string& r) {
                 return possible(texte_chemin(fs::path(r).filename()) + ".", premier.tag);
               });
  if (!a_demander) co_return;
  const auto prevu = co_await demander_nom_prevu(std::move(arguments));
  if (!prevu) co_return;
  // One download chooses at a time, each seeing the names chosen before.
  reservation.en_choix();
  static std::atomic<bool> choix_en_cours{false};
  while (choix_en_cours.exchange(true)) co_await attendre(std::chrono::milliseconds(50));
  struct FinDuChoix {
    ~FinDuChoix() { choix_en_cours = false; }
  } fin_du_choix;
  // Another download still reading its video says its name once it starts writing.
  for (int i = 0;
       i < 120 && (autres = noms_des_autres(etat, d.id, premier.dossier, premier.tag, prevu->page)).inconnu; ++i)
    co_await attendre(std::chrono::milliseconds(250));
  const auto titre_outil = titre_du_nom(prevu->chemin, premier.tag);
  if (!titre_outil) co_return;
  auto racine_candidat = [&](unsigned n, const LieuNoms& l) {
    return texte_chemin(l.dossier) + "/" + nom_numerote(*titre_outil, premier.tag, n, l.tag, "");
  };
  // A resumed download tries first the name noted with its page, which the numbers before
  // it may no longer hold.
  std::vector<unsigned> ordre;
  for (unsigned n = 1; d.reprise && n <= 1000 && ordre.empty(); ++n)
    for (const auto& l : lieux)
      if (ordre.empty() && page_du_nom(racine_candidat(n, l)) == prevu->page) ordre.push_back(n);
  for (unsigned n = 1; n <= 1000; ++n) ordre.push_back(n);
  for (unsigned n : ordre) {
    d.numero = n == 1 ? std::nullopt : std::optional<unsigned>(n);
    const std::string chemin =
        texte_chemin(premier.dossier) + "/" + nom_numerote(*titre_outil, premier.tag, n, premier.tag, ".x");
    bool pris = autres.inconnu && n == 1;
    for (const auto& r : autres.racines) pris = pris || r == racine_nom(chemin);
    for (std::size_t i = 0; i < lieux.size() && !pris; ++i) {
      const std::string candidat = nom_numerote(*titre_outil, premier.tag, n, lieux[i].tag, ".x");
      const auto fichiers = fichiers_de_la_tache(noms[i], candidat, lieux[i].tag);
      // A resumed download's partial files are its own, unless a download of another page
      // noted their name.
      const auto page = page_du_nom(racine_candidat(n, lieux[i]));
      const bool a_un_autre = !d.reprise || (page && *page != prevu->page);
      pris = a_un_autre && !fichiers.a_supprimer.empty();
      for (const auto& t : fichiers.termines) {
        const bool autre_video =
            lieux[i].temporaire ? a_un_autre : !(co_await fichier_de_la_page(lieux[i].dossier / t, prevu->page));
        pris = pris || autre_video;
      }
    }
    if (!pris) {
      reservation.fixer(chemin);
      noter_page_du_nom(chemin, prevu->page);
      co_return;
    }
  }
  d.numero.reset();
}

}  // namespace

bool nom_possible(std::string_view nom, std::string_view tag, std::string_view titre) {
  return nom_possible_squelette(nom, tag, squelette(titre));
}

asio::awaitable<Resultat<Json>> raduveva_video(RaduvevaState& etat, DemandeTelechargement d) {
  if (is_playlist_only_url(d.url)) co_return erreur("Ce lien pointe vers une playlist entiere, pas vers une video precise.");
  if (d.traitee()) co_return co_await telecharger_et_traiter(etat, std::move(d));

  const ImpressionsDeLaTache impressions{d.id};
  const fs::path impression = fichier_impression(d.id);
  // A folder that cannot be made (or is not ours) is not fatal: the run goes on without
  // the print files, so without the final path and without the list of names (a cancel
  // then goes by the tag alone). yt-dlp would fail on a file it may not write.
  const bool prive = preparer_dossier_prive(dossier_impressions()).ok();
  if (prive) preparer_noms(d.id, "");
  std::optional<fs::path> lue;
  std::optional<std::string> texte_impression, texte_noms;
  if (prive) {
    lue = impression;
    texte_impression = texte_chemin(impression);
    texte_noms = texte_chemin(fichier_noms(d.id));
  }
  ReservationDeLaTache reservation(d.id, Reservation{fs::path(d.dossier), tag_telechargement(d), std::nullopt});
  // The name's title: a forced title that leaves a name, else yt-dlp's as the page read it.
  std::optional<std::string> titre = d.titre_info;
  if (auto force = titre_force_rogne(d.titre_force); force && !nom_fichier_sur(*force).empty()) titre = force;
  // Built apart: g++ 12 mishandles braced lists inside a co_await expression.
  std::vector<LieuNoms> lieux{LieuNoms{fs::path(d.dossier), tag_telechargement(d)}};
  co_await choisir_numero(etat, d, reservation, std::move(lieux),
                          arguments_telechargement(d, outils(), std::nullopt, std::nullopt), titre);
  auto arguments = arguments_telechargement(d, outils(), texte_impression, texte_noms);
  auto r = co_await executer_outil(etat, d.id, OutilTache::yt_dlp, std::move(arguments), d.dossier,
                                   tag_telechargement(d), lue);
  if (!r) co_return erreur(r.erreur());
  if (auto noms = lire_noms(d.id); noms && *noms) oublier_page_du_nom(racine_nom(**noms));
  std::optional<std::string> qualite;
  if (r->chemin) qualite = co_await qualite_reelle_fichier(*r->chemin);
  co_return resultat_telechargement(d.id, r->message, r->chemin, qualite);
}

Resultat<Rien> creer_dossier_sortie(const fs::path& dossier) {
  if (dossier.empty()) return Rien{};
  std::error_code ec;
  fs::create_directories(dossier, ec);
  if (ec) return erreur("Impossible de creer le dossier de destination : " + texte_erreur(ec));
  return Rien{};
}

std::optional<std::uint64_t> espace_libre(const fs::path& dossier) {
  if (dossier.empty()) return std::nullopt;
  std::error_code ec;
  fs::path p = fs::absolute(dossier, ec);
  if (ec) return std::nullopt;
  for (;;) {
    if (fs::is_directory(p, ec)) break;
    if (!p.has_relative_path()) return std::nullopt;
    p = p.parent_path();
  }
  struct statvfs s {};
  if (::statvfs(p.c_str(), &s) != 0) return std::nullopt;
  unsigned __int128 libre = static_cast<unsigned __int128>(s.f_bavail) * s.f_frsize;
  return libre > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                            : static_cast<std::uint64_t>(libre);
}

std::uint64_t octets_de_mo(double mo) {
  double o = mo * 1024.0 * 1024.0;
  if (std::isnan(o) || o <= 0) return 0;
  if (o >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(o);
}

asio::awaitable<Resultat<Json>> telecharger_et_traiter(RaduvevaState& etat, DemandeTelechargement d) {
  const std::uint64_t id = d.id;
  const std::string etiquette = etiquette_traitement(d);
  const ImpressionsDeLaTache impressions{id};
  const fs::path decoupe = dossier_decoupe();
  if (auto p = preparer_dossier_prive(decoupe); !p) co_return erreur("Impossible de creer le dossier temporaire : " + p.erreur());
  // Without its print file this road cannot find what it downloaded.
  if (auto p = preparer_dossier_prive(dossier_impressions()); !p)
    co_return erreur("Impossible de creer le dossier temporaire : " + p.erreur());
  const std::string texte_decoupe = texte_chemin(decoupe);
  // The default downloads folder may not exist yet on a fresh account.
  if (auto c = creer_dossier_sortie(fs::path(d.dossier)); !c) co_return erreur(c.erreur());

  // The estimate: both checks are skipped without it.
  std::optional<std::uint64_t> estimation;
  std::optional<std::string> titre;
  {
    auto sortie = co_await executer_capture(chemin_yt_dlp(), arguments_information(d.url, d.cookies, d.qualite, outils()),
                                            EnvironnementEnfant::nettoye);
    if (sortie && sortie->code == 0)
      if (auto json = analyser_json(sortie->sortie)) {
        estimation = taille_estimee(*json);
        if (json->is_object() && json->contains("title") && (*json)["title"].is_string())
          titre = (*json)["title"].get<std::string>();
      }
  }
  if (estimation) {
    if (d.taille_mo) {
      std::uint64_t cible = octets_de_mo(*d.taille_mo);
      if (cible >= *estimation)
        co_return erreur("La taille visee (" + taille_lisible(cible) +
                         ") doit etre strictement inferieure a la taille reelle a cette qualite (environ " +
                         taille_lisible(*estimation) + "). Entrez une taille plus petite.");
    }
    std::uint64_t besoin = *estimation > std::numeric_limits<std::uint64_t>::max() / 2
                               ? std::numeric_limits<std::uint64_t>::max()
                               : *estimation * 2;
    if (auto libre = espace_libre(fs::path(d.dossier)); libre && *libre < besoin)
      co_return erreur("Espace disque insuffisant pour ce traitement : environ " + taille_lisible(besoin) +
                       " necessaires (le temps du traitement), " + taille_lisible(*libre) + " disponibles.");
  }

  // The number is chosen for the temporary download's name, which the final name keeps; the
  // tags tell this job's names in both folders from those of other settings.
  ReservationDeLaTache reservation(id, Reservation{decoupe, tag_temporaire(etiquette), std::nullopt});
  std::vector<LieuNoms> lieux{LieuNoms{decoupe, tag_temporaire(etiquette), true},
                              LieuNoms{fs::path(d.dossier), tag_final(etiquette)}};
  auto sans_numero = arguments_telechargement_temporaire(
      d, outils(), texte_decoupe, texte_chemin(fichier_impression(id)), texte_chemin(fichier_noms(id)));
  co_await choisir_numero(etat, d, reservation, std::move(lieux), std::move(sans_numero), titre);
  const fs::path impression = fichier_impression(id);
  preparer_noms(id, "");
  auto telechargement = co_await executer_outil(
      etat, id, OutilTache::yt_dlp,
      arguments_telechargement_temporaire(d, outils(), texte_decoupe, texte_chemin(impression),
                                          texte_chemin(fichier_noms(id))),
      texte_decoupe, tag_temporaire(etiquette), impression);
  if (!telechargement) co_return erreur(telechargement.erreur());
  if (!telechargement->chemin) co_return erreur("Fichier temporaire introuvable apres le telechargement complet.");
  const fs::path temporaire(*telechargement->chemin);
  const std::string nom_temp = temporaire.filename().native();
  if (nom_temp.empty() || !est_utf8_valide(nom_temp)) co_return erreur("Nom de fichier temporaire illisible.");

  const std::string final_nom = nom_final(nom_temp, d);
  const fs::path sortie = fs::path(d.dossier) / final_nom;
  const std::string travail = texte_chemin(sortie) + ".part";
  auto point = final_nom.rfind('.');
  const std::string conteneur = format_conteneur(point == std::string::npos ? "" : std::string_view(final_nom).substr(point + 1));
  // From here the job's files in the output folder are the output and its work file; its
  // page stays for a pause.
  const auto prevu_temporaire = lire_noms(id);
  preparer_noms(id, texte_chemin(sortie) + "\n" + lire_page(id).value_or("") + "\n");

  EntreeFfmpeg entree{texte_chemin(temporaire), travail, conteneur, texte_decoupe, 0.0, std::nullopt};
  if (mode_traitement(d) == ModeTraitement::coupe_precise) {
    std::error_code ec;
    auto taille = fs::file_size(temporaire, ec);
    entree.taille_mo = ec ? 0.0 : static_cast<double>(taille) / 1048576.0;
    entree.duree = co_await duree_ffprobe(texte_chemin(temporaire));
  }
  auto plan = planifier_ffmpeg(d, entree);
  if (plan.premiere_passe) {
    auto passe = co_await executer_outil(etat, id, OutilTache::ffmpeg, std::move(*plan.premiere_passe), d.dossier,
                                         tag_final(etiquette), std::nullopt);
    if (!passe) co_return erreur(passe.erreur());
  }
  auto final_run = co_await executer_outil(etat, id, OutilTache::ffmpeg, std::move(plan.finale), d.dossier,
                                           tag_final(etiquette), std::nullopt);
  supprimer(temporaire);
  if (plan.journal_passes) {
    supprimer(*plan.journal_passes + "-0.log");
    supprimer(*plan.journal_passes + "-0.log.mbtree");
  }
  if (!final_run) {
    supprimer(fs::path(travail));
    co_return erreur(final_run.erreur());
  }
  std::error_code ec;
  fs::rename(fs::path(travail), sortie, ec);
  if (ec) co_return erreur("Traitement termine mais impossible de renommer le fichier final : " + texte_erreur(ec));
  if (prevu_temporaire && *prevu_temporaire) oublier_page_du_nom(racine_nom(**prevu_temporaire));
  oublier_page_du_nom(racine_nom(texte_chemin(sortie)));
  auto qualite = co_await qualite_reelle_fichier(texte_chemin(sortie));
  co_return resultat_telechargement(id, "Telechargement et traitement termines.", texte_chemin(sortie), qualite);
}

asio::awaitable<Resultat<std::string>> pause_raduveva(RaduvevaState& etat, std::uint64_t id) {
  // The job drops its list of names once its process is gone: read before the kill.
  const auto noms = lire_noms(id);
  const auto page = lire_page(id);
  auto entree = tuer_arbre(etat, id);
  if (!entree) co_return erreur("Aucun telechargement en cours.");
  const auto pid = entree->pid;
  if (pid) co_await attendre(std::chrono::milliseconds(300));
  if (noms && *noms) entree->prevu = **noms;
  if (page) pages_en_pause().avec([&](auto& t) { t[id] = *page; });
  if (noms && *noms && page) noter_page_du_nom(**noms, *page);
  entree->pid.reset();
  // The paused job keeps its entry, without a process, whether or not its runner removed it
  // meanwhile: a cancel then finds its folder, tag and planned file, and cleans up as it
  // would for a running job. A run registered since under the same id keeps its own.
  etat.processus.avec([&](auto& table) {
    auto it = table.find(id);
    if (it == table.end()) table.emplace(id, *entree);
    else if (it->second.pid == pid) it->second = *entree;
  });
  // Empty work files serve no resume (a merge killed before its first byte). This job's
  // only, known by its planned name: the tag is shared by every download of the same
  // quality in the folder, and yt-dlp keeps a fragment download's ".part" empty until its
  // first fragment. Nothing planned yet means nothing written yet.
  if (pid && entree->prevu) {
    const auto fichiers = fichiers_de_la_tache(noms_du_dossier(entree->dossier), *entree->prevu, entree->nom);
    for (const auto& nom : fichiers.a_supprimer)
      if (est_fichier_de_travail(nom, entree->nom)) (void)retirer_si_vide(entree->dossier / nom);
  }
  co_return std::string("Telechargement en pause.");
}

FichiersTache fichiers_de_la_tache(const std::vector<std::string>& noms, std::string_view prevu, std::string_view tag) {
  FichiersTache f;
  std::string_view nom_prevu = prevu.substr(prevu.rfind('/') == std::string_view::npos ? 0 : prevu.rfind('/') + 1);
  auto point = nom_prevu.rfind('.');
  std::string racine = std::string(nom_prevu.substr(0, point)) + ".";
  for (const auto& nom : noms) {
    if (!nom.starts_with(racine) || nom.find(tag) == std::string::npos) continue;
    std::string_view reste = std::string_view(nom).substr(racine.size());
    bool partiel = finit_par(reste, ".part") || finit_par(reste, ".ytdl") || reste.find(".part-Frag") != std::string_view::npos;
    auto premier = reste.find('.');
    // "f137.mp4", "fhls-480.mp4", "temp.mp4": a stream before its merge, a merge in progress.
    bool intermediaire = premier != std::string_view::npos && reste.find('.', premier + 1) == std::string_view::npos &&
                         (reste.starts_with("temp.") || (reste.starts_with('f') && premier > 1));
    if (partiel || intermediaire) f.a_supprimer.push_back(nom);
    else if (reste.find('.') == std::string_view::npos) f.termines.push_back(nom);
  }
  return f;
}

asio::awaitable<bool> supprimer_fichier_casse(fs::path dossier, std::string prefixe, std::string contient, bool unique) {
  std::vector<std::string> gardes;
  for (auto& nom : noms_du_dossier(dossier))
    if (nom.starts_with(prefixe) && nom.find(contient) != std::string::npos && !finit_par(nom, ".part"))
      gardes.push_back(std::move(nom));
  if (gardes.empty() || (unique && gardes.size() != 1)) co_return false;
  fs::path chemin = dossier / gardes.front();
  // Arguments built apart: g++ 12 mishandles string literals inside a co_await expression.
  std::vector<std::string> arguments{"-v", "error", "-i", chemin.string(), "-f", "null", "-"};
  auto sortie = co_await executer_capture(chemin_ffmpeg(), std::move(arguments), EnvironnementEnfant::herite);
  if (!sortie || sortie->erreur.empty()) co_return false;
  std::error_code ec;
  co_return fs::remove(chemin, ec) && !ec;
}

namespace {

std::string texte_annulation(std::uint32_t supprimes) {
  return "Telechargement annule (" + std::to_string(supprimes) + " fichier(s) partiel(s) supprime(s)).";
}

// A job's partial and intermediate files in `dossier`, and its finished file when ffmpeg
// finds it broken: the count of files removed.
asio::awaitable<std::uint32_t> effacer_fichiers_de_la_tache(fs::path dossier, std::string prevu, std::string tag) {
  std::uint32_t supprimes = 0;
  auto fichiers = fichiers_de_la_tache(noms_du_dossier(dossier), prevu, tag);
  for (const auto& nom : fichiers.a_supprimer) {
    std::error_code ec;
    if (fs::remove(dossier / nom, ec) && !ec) ++supprimes;
  }
  if (fichiers.termines.size() == 1) {
    std::string nom = fichiers.termines.front();
    if (co_await supprimer_fichier_casse(dossier, nom, tag, true)) ++supprimes;
  }
  co_return supprimes;
}

}  // namespace

asio::awaitable<std::string> cancel_raduveva(RaduvevaState& etat, std::uint64_t id) {
  // The job drops its list of names as soon as its process is gone: read it before the kill
  // too, for when the job has ended by the time the kill's wait is over. A paused job's
  // entry holds its planned file instead.
  const auto noms_avant = lire_noms(id);
  const auto prevu = etat.processus.avec([&](auto& table) -> std::optional<std::string> {
    auto it = table.find(id);
    return it == table.end() ? std::nullopt : it->second.prevu;
  });
  auto entree = co_await tuer_processus(etat, id);
  if (!entree) {
    etat.annulations_anticipees.avec([&](auto& ids) { ids.insert(id); });
    co_return std::string("Telechargement pas encore demarre - sera annule des qu'il commence.");
  }
  etat.processus.avec([&](auto& table) { table.erase(id); });
  pages_en_pause().avec([&](auto& t) { t.erase(id); });
  const auto& [dossier, tag] = *entree;
  std::uint32_t supprimes = 0;
  auto effacer = [&](const std::string& nom) {
    std::error_code ec;
    if (fs::remove(dossier / nom, ec) && !ec) ++supprimes;
  };

  auto noms = lire_noms(id);
  if (!noms) noms = noms_avant;
  if (!noms && prevu) noms = std::optional<std::string>(*prevu);
  if (!noms) {
    // A job that does not note its files (a toolbox job): the tag alone, one match only.
    std::vector<std::string> partiels;
    for (auto& nom : noms_du_dossier(dossier))
      if (nom.find(tag) != std::string::npos && finit_par(nom, ".part")) partiels.push_back(std::move(nom));
    if (partiels.size() == 1) effacer(partiels.front());
    std::string sans_prefixe;
    if (co_await supprimer_fichier_casse(dossier, sans_prefixe, tag, true)) ++supprimes;
  } else {
    supprimer(fichier_noms(id));
    // Nothing planned yet means nothing written yet.
    if (*noms) {
      oublier_page_du_nom(racine_nom(**noms));
      supprimes += co_await effacer_fichiers_de_la_tache(dossier, **noms, tag);
    }
  }
  co_return texte_annulation(supprimes);
}

asio::awaitable<std::string> annuler_entree_restauree(RaduvevaState& etat, DemandeTelechargement d) {
  // The files of the same request in the same place: the name yt-dlp plans for it, asked
  // without downloading. A job of this run planning that very name keeps its files.
  const bool traitee = d.traitee();
  const fs::path dossier = traitee ? dossier_decoupe() : fs::path(d.dossier);
  const std::string tag = traitee ? tag_temporaire(etiquette_traitement(d)) : tag_telechargement(d);
  auto arguments = traitee ? arguments_telechargement_temporaire(d, outils(), texte_chemin(dossier),
                                                                 texte_chemin(fichier_impression(d.id)),
                                                                 texte_chemin(fichier_noms(d.id)))
                           : arguments_telechargement(d, outils(), std::nullopt, std::nullopt);
  const auto nom_prevu = co_await demander_nom_prevu(std::move(arguments));
  if (!nom_prevu) co_return texte_annulation(0);
  std::string prevu = nom_prevu->chemin;
  // Which of the title's numbered names is this page's, when its download noted it; for a
  // cut or a target size, that of its temporary download or of its output.
  bool nom_note = false;
  if (const auto titre = titre_du_nom(prevu, tag)) {
    const std::string extension = texte_chemin(fs::path(prevu).extension());
    for (unsigned n = 1; n <= 1000 && !nom_note; ++n) {
      const std::string candidat = texte_chemin(dossier) + "/" + nom_numerote(*titre, tag, n, tag, extension);
      const std::string sortie =
          texte_chemin(fs::path(d.dossier) / nom_numerote(*titre, tag, n, tag_final(etiquette_traitement(d)), ""));
      nom_note = page_du_nom(racine_nom(candidat)) == nom_prevu->page ||
                 (traitee && page_du_nom(sortie) == nom_prevu->page);
      if (nom_note) prevu = candidat;
    }
  }
  bool prevu_ailleurs = false;
  std::vector<std::uint64_t> ids = etat.processus.avec([&](auto& table) {
    std::vector<std::uint64_t> v;
    for (const auto& [id, entree] : table) {
      v.push_back(id);
      prevu_ailleurs = prevu_ailleurs || (entree.prevu && racine_nom(*entree.prevu) == racine_nom(prevu));
    }
    return v;
  });
  reservations().avec([&](auto& t) {
    for (const auto& [id, r] : t) {
      ids.push_back(id);
      prevu_ailleurs = prevu_ailleurs || (r.prevu && racine_nom(*r.prevu) == racine_nom(prevu));
    }
  });
  for (auto id : ids) {
    auto noms = lire_noms(id);
    prevu_ailleurs = prevu_ailleurs || (noms && *noms && racine_nom(**noms) == racine_nom(prevu));
  }
  if (prevu_ailleurs) co_return texte_annulation(0);
  // A download numbered apart from another of the same title may be either: neither's files
  // are taken.
  const std::string nom = texte_chemin(fs::path(prevu).filename());
  const std::string_view nom_racine = racine_nom(nom);
  if (!nom_note && nom_racine.ends_with(" " + tag)) {
    const std::string numerote = std::string(nom_racine.substr(0, nom_racine.size() - tag.size() - 1)) + " (";
    for (const auto& n : noms_du_dossier(dossier))
      if (n.starts_with(numerote) && n.find(") " + tag) != std::string::npos) co_return texte_annulation(0);
  }
  std::uint32_t supprimes = co_await effacer_fichiers_de_la_tache(dossier, prevu, tag);
  oublier_page_du_nom(racine_nom(prevu));
  if (traitee) {
    // Paused while ffmpeg wrote the output: its work file beside the final name.
    const fs::path sortie = fs::path(d.dossier) / nom_final(texte_chemin(fs::path(prevu).filename()), d);
    std::error_code ec;
    if (fs::remove(texte_chemin(sortie) + ".part", ec) && !ec) ++supprimes;
    oublier_page_du_nom(racine_nom(texte_chemin(sortie)));
  }
  co_return texte_annulation(supprimes);
}
