#include "state/commandes_etat.hpp"

#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "state/fichiers_etat.hpp"

namespace {

// The state files' own thread: their reads and writes run one at a time, in the order they
// come (each file is written through one fixed temporary name), and never wait behind the
// blocking pool's other work (scans, thumbnails, tags).
asio::thread_pool& fil_etat() {
  return fil_ecritures();
}

template <typename F>
auto sur_fil_etat(F f) -> asio::awaitable<std::invoke_result_t<F>> {
  return sur_pool(fil_etat(), std::move(f));
}

// The thread hands back default-constructible values: the failure's text, if any.
std::optional<std::string> echec(const Resultat<Rien>& r) {
  if (r) return std::nullopt;
  return r.erreur();
}

Resultat<Json> reponse(std::optional<std::string> e) {
  if (e) return erreur(std::move(*e));
  return Json(nullptr);
}

// The history's pieces (commandes_etat.hpp) onto the copy's list, whose entries they move:
// the copy is the kept record's own. A new entry is read as in a whole record and a bad one
// fails with a whole record's text.
Resultat<Rien> appliquer_morceaux_historique(std::vector<EntreeHistorique>& liste, const Json& morceaux) {
  using commandes::texte_argument_invalide;
  using Commande = commandes::cmd::sauvegarder_preferences;
  auto invalide = [](const Json& v, std::string_view attendu) {
    return erreur(texte_argument_invalide(Commande::nom, "morceauxHistorique", type_invalide(v, attendu)));
  };
  if (!morceaux.is_array()) return invalide(morceaux, "a sequence");
  std::vector<EntreeHistorique> nouvelle;
  nouvelle.reserve(liste.size());
  std::size_t suivant = 0;
  std::string e;
  for (const auto& m : morceaux) {
    const auto gardees = m.is_object() && m.size() == 1 ? m.find("gardees") : m.end();
    const auto nouvelles = m.is_object() && m.size() == 1 ? m.find("nouvelles") : m.end();
    if (gardees != m.end()) {
      std::uint64_t debut = 0, fin = 0;
      if (!gardees->is_array() || gardees->size() != 2 || !lire_valeur((*gardees)[0], debut, e) ||
          !lire_valeur((*gardees)[1], fin, e))
        return invalide(*gardees, "a range of the kept history");
      if (debut < suivant || fin < debut || fin > liste.size()) return erreur(std::string(Commande::HISTORIQUE_GARDE_DIFFERENT));
      nouvelle.insert(nouvelle.end(), std::make_move_iterator(liste.begin() + static_cast<std::ptrdiff_t>(debut)),
                      std::make_move_iterator(liste.begin() + static_cast<std::ptrdiff_t>(fin)));
      suivant = fin;
    } else if (nouvelles != m.end()) {
      std::vector<EntreeHistorique> lues;
      if (!lire_valeur(*nouvelles, lues, e)) return erreur(texte_argument_invalide(Commande::nom, "preferences", e));
      nouvelle.insert(nouvelle.end(), std::make_move_iterator(lues.begin()), std::make_move_iterator(lues.end()));
    } else {
      return invalide(m, "a piece of the history");
    }
  }
  liste = std::move(nouvelle);
  return Rien{};
}

// The play counts' change (commandes_etat.hpp) onto the copy's map. The changed counts are
// read by the key's own reader, as in a whole record, so a bad one fails with a whole
// record's text.
Resultat<Rien> appliquer_morceaux_ecoutes(Preferences& p, const Json& morceaux) {
  using commandes::texte_argument_invalide;
  using Commande = commandes::cmd::sauvegarder_preferences;
  auto invalide = [](const Json& v, std::string_view attendu) {
    return erreur(texte_argument_invalide(Commande::nom, "morceauxEcoutes", type_invalide(v, attendu)));
  };
  if (!morceaux.is_object()) return invalide(morceaux, "a change of the play counts");
  for (const auto& [cle, v] : morceaux.items())
    if (cle != "changees" && cle != "retirees") return invalide(morceaux, "a change of the play counts");
  std::string e;
  std::vector<std::string> retirees;
  if (const auto r = morceaux.find("retirees"); r != morceaux.end() && !lire_valeur(*r, retirees, e))
    return invalide(*r, "a sequence of paths");
  Preferences lues;
  if (const auto c = morceaux.find("changees"); c != morceaux.end()) {
    static const auto* champ = [] {
      for (const auto& f : LectureJson<Preferences>::champs)
        if (f.cle == "nombreEcoutes") return &f;
      return static_cast<decltype(&LectureJson<Preferences>::champs[0])>(nullptr);
    }();
    if (!champ->lire(*c, lues, e)) return erreur(texte_argument_invalide(Commande::nom, "preferences", e));
  }
  for (const auto& chemin : retirees) p.nombreEcoutes.erase(chemin);
  for (auto& [chemin, n] : lues.nombreEcoutes) p.nombreEcoutes.insert_or_assign(chemin, n);
  return Rien{};
}

// The changed keys onto the kept record's copy, each by its field's reader, as a whole record
// reads them: a bad value fails with the text a whole record's would (the first bad key in
// byte order, the order the argument's keys come in; the history's pieces and the counts'
// stand where their key would), an unknown key is skipped. A key left out takes its default,
// as in a whole record.
Resultat<Rien> appliquer_changements(Preferences& p, const Json& changements, const std::vector<std::string>& retirees,
                                     const Json* morceaux_historique, const Json* morceaux_ecoutes = nullptr) {
  using Champs = LectureJson<Preferences>;
  using commandes::texte_argument_invalide;
  const auto nom = commandes::cmd::sauvegarder_preferences::nom;
  if (!changements.is_object())
    return erreur(texte_argument_invalide(nom, "changements", type_invalide(changements, "struct Preferences")));
  auto champ = [](std::string_view cle) {
    for (const auto& c : Champs::champs)
      if (c.cle == cle) return &c;
    return static_cast<decltype(&Champs::champs[0])>(nullptr);
  };
  // The pieces in their keys' byte order, each applied once the keys before it are.
  struct Morceaux {
    std::string_view cle;
    const Json* valeur;
    Resultat<Rien> (*appliquer)(Preferences&, const Json&);
  };
  Morceaux morceaux[] = {
      {"historique", morceaux_historique,
       [](Preferences& q, const Json& m) { return appliquer_morceaux_historique(q.historique, m); }},
      {"nombreEcoutes", morceaux_ecoutes, &appliquer_morceaux_ecoutes},
  };
  auto avant = [&](std::optional<std::string_view> cle) -> Resultat<Rien> {
    for (auto& m : morceaux) {
      if (!m.valeur || (cle && m.cle >= *cle)) continue;
      auto r = m.appliquer(p, *m.valeur);
      m.valeur = nullptr;
      if (!r) return r;
    }
    return Rien{};
  };
  std::string e;
  for (const auto& [cle, valeur] : changements.items()) {
    if (auto r = avant(std::string_view(cle)); !r) return r;
    const auto* c = champ(cle);
    if (c && !c->lire(valeur, p, e)) return erreur(texte_argument_invalide(nom, "preferences", e));
  }
  if (auto r = avant(std::nullopt); !r) return r;
  static const Preferences defaut;
  for (const auto& cle : retirees) {
    const auto* c = champ(cle);
    if (!c) continue;
    // The default's value read back: the writer and the reader of a key agree (champs.hpp).
    Json v;
    c->ecrire(defaut, v);
    c->lire(v, p, e);
  }
  return Rien{};
}

// The first load of the preferences, begun before the registration that answers it.
struct PremierChargement {
  std::shared_ptr<PreferencesGardees> gardees = std::make_shared<PreferencesGardees>();
  // Set and taken on the state thread only.
  std::optional<Json> reponse;
};

std::shared_ptr<PremierChargement>& premier_chargement() {
  static std::shared_ptr<PremierChargement> premier;
  return premier;
}

}  // namespace

void precharger_preferences() {
  auto premier = std::make_shared<PremierChargement>();
  premier_chargement() = premier;
  asio::post(fil_etat(), [premier] {
    const Preferences p = premier->gardees->charger();
    Json differees = Json::array();
    for (const auto cle : CLES_DIFFEREES) differees.push_back(std::string(cle));
    premier->reponse = Json{{"preferences", preferences_en_json(p, false)}, {"differees", std::move(differees)}};
  });
}

void enregistrer_commandes_etat() {
  using namespace commandes;
  // Each registration starts with no kept record (none is loaded yet), or with the one the
  // start's early load keeps.
  auto premier = std::exchange(premier_chargement(), nullptr);
  auto gardees = premier ? premier->gardees : std::make_shared<PreferencesGardees>();
  // Lambdas handed to sur_fil_etat are named: g++ 12 destroys a temporary of a co_await
  // expression twice.
  enregistrer<cmd::charger_preferences>([gardees, premier](cmd::charger_preferences::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    if (a.differees.value_or(false)) {
      auto lire = [gardees] { return gardees->en_json([](const Preferences& p) { return preferences_en_json(p, true); }); };
      auto r = co_await sur_fil_etat(std::move(lire));
      if (!r) co_return erreur(std::string(cmd::charger_preferences::SANS_RECORD_GARDE));
      co_return std::move(*r);
    }
    // After the saves sent before it: never a file being renamed over. The early load, on
    // the same thread and queued before any call, answers the first call only.
    auto charger = [gardees, premier]() -> Json {
      if (premier && premier->reponse) return *std::exchange(premier->reponse, std::nullopt);
      return preferences_en_json(gardees->charger());
    };
    co_return co_await sur_fil_etat(std::move(charger));
  });
  enregistrer<cmd::sauvegarder_preferences>([gardees](cmd::sauvegarder_preferences::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    if (a.preferences) {
      auto ecrire = [gardees, p = std::move(*a.preferences)]() mutable { return echec(gardees->sauvegarder(std::move(p))); };
      co_return reponse(co_await sur_fil_etat(std::move(ecrire)));
    }
    if (!a.changements) co_return erreur(texte_cle_manquante(cmd::sauvegarder_preferences::nom, "preferences"));
    auto modifier = [gardees, c = std::move(*a.changements), r = a.retirees.value_or(std::vector<std::string>{}),
                     h = std::move(a.morceauxHistorique), n = std::move(a.morceauxEcoutes)] {
      // The keys the change may touch: those it names, those it leaves out, and the pieces'.
      std::vector<std::string> cles;
      if (c.is_object())
        for (const auto& [cle, v] : c.items()) cles.push_back(cle);
      cles.insert(cles.end(), r.begin(), r.end());
      if (h) cles.push_back("historique");
      if (n) cles.push_back("nombreEcoutes");
      return echec(gardees->modifier(
          cles, [&](Preferences& p) { return appliquer_changements(p, c, r, h ? &*h : nullptr, n ? &*n : nullptr); }));
    };
    co_return reponse(co_await sur_fil_etat(std::move(modifier)));
  });
  enregistrer<cmd::charger_file_attente>([](SansArguments, Contexte) -> asio::awaitable<Resultat<Json>> {
    // After the saves sent before it, as the preferences' load.
    auto lire = [] { return charger_file_attente(); };
    co_return Json(co_await sur_fil_etat(std::move(lire)));
  });
  enregistrer<cmd::sauvegarder_file_attente>([](cmd::sauvegarder_file_attente::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    auto ecrire = [contenu = std::move(a.contenu)] { return echec(sauvegarder_file_attente(contenu)); };
    co_return reponse(co_await sur_fil_etat(std::move(ecrire)));
  });
}
