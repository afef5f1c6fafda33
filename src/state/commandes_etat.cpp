#include "state/commandes_etat.hpp"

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
  static asio::thread_pool fil(1);
  return fil;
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

// The changed keys onto the kept record's copy, each by its field's reader, as a whole record
// reads them: a bad value fails with the text a whole record's would (the first bad key in
// byte order, the order the argument's keys come in), an unknown key is skipped. A key left
// out takes its default, as in a whole record.
Resultat<Rien> appliquer_changements(Preferences& p, const Json& changements, const std::vector<std::string>& retirees) {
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
  std::string e;
  for (const auto& [cle, valeur] : changements.items()) {
    const auto* c = champ(cle);
    if (c && !c->lire(valeur, p, e)) return erreur(texte_argument_invalide(nom, "preferences", e));
  }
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
  asio::post(fil_etat(), [premier] { premier->reponse = preferences_en_json(premier->gardees->charger()); });
}

void enregistrer_commandes_etat() {
  using namespace commandes;
  // Each registration starts with no kept record (none is loaded yet), or with the one the
  // start's early load keeps.
  auto premier = std::exchange(premier_chargement(), nullptr);
  auto gardees = premier ? premier->gardees : std::make_shared<PreferencesGardees>();
  // Lambdas handed to sur_fil_etat are named: g++ 12 destroys a temporary of a co_await
  // expression twice.
  enregistrer<cmd::charger_preferences>([gardees, premier](SansArguments, Contexte) -> asio::awaitable<Resultat<Json>> {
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
    auto modifier = [gardees, c = std::move(*a.changements), r = a.retirees.value_or(std::vector<std::string>{})] {
      return echec(gardees->modifier([&](Preferences& p) { return appliquer_changements(p, c, r); }));
    };
    co_return reponse(co_await sur_fil_etat(std::move(modifier)));
  });
  enregistrer<cmd::charger_file_attente>([](SansArguments, const Contexte&) -> Resultat<Json> {
    return Json(charger_file_attente());
  });
  enregistrer<cmd::sauvegarder_file_attente>([](cmd::sauvegarder_file_attente::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    auto ecrire = [contenu = std::move(a.contenu)] { return echec(sauvegarder_file_attente(contenu)); };
    co_return reponse(co_await sur_fil_etat(std::move(ecrire)));
  });
}
