#include "browser/sondage.hpp"

#include <cadre/vue_enfant.hpp>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>

#include "browser/scripts_page.hpp"
#include "common/evenements.hpp"
#include "common/fil_principal.hpp"

LectureSondage SuiviSondage::lire(std::string_view resultat) {
  LectureSondage l;
  Json r = Json::parse(resultat, nullptr, false);
  if (r.is_discarded()) return l;
  static const Json vide = Json::object();
  const Json& o = r.is_object() ? r : vide;
  auto cle = [&](const char* k) -> const Json* {
    auto it = o.find(k);
    return it == o.end() ? nullptr : &*it;
  };

  if (auto* u = cle("url"); u && u->is_string() && u->get_ref<const std::string&>() != derniere_url_) {
    derniere_url_ = u->get<std::string>();
    l.evenements.push_back({"navigateur-url-changee", Json(derniere_url_)});
  }
  auto* t = cle("titreRepli");
  titre_repli_ = t && t->is_string() ? std::optional(t->get<std::string>()) : std::nullopt;

  auto* e = cle("enLecture");
  bool en_lecture = e && e->is_boolean() && e->get<bool>();
  if (en_lecture && !en_lecture_) l.evenements.push_back({"navigateur-video-en-lecture", Json(nullptr)});
  en_lecture_ = en_lecture;

  if (auto* c = cle("clique"); c && c->is_boolean() && c->get<bool>()) {
    Json charge = Json::object();
    charge["url"] = derniere_url_;
    charge["titreRepli"] = titre_repli_ ? Json(*titre_repli_) : Json(nullptr);
    l.evenements.push_back({"navigateur-telecharger-demande", std::move(charge)});
    l.reinitialiser_clic = true;
  }
  return l;
}

bool adresse_sondable(std::string_view url) {
  auto deux_points = url.find(':');
  if (deux_points == std::string_view::npos) return false;
  auto scheme = url.substr(0, deux_points);
  return scheme == "http" || scheme == "https";
}

namespace {

// The page's answer, or nothing when the evaluation failed.
asio::awaitable<std::optional<std::string>> evaluer_sondage(cadre::VueEnfant* vue, std::string script) {
  auto initiation = [vue, script = std::move(script)](auto gestionnaire) mutable {
    auto executeur = asio::get_associated_executor(gestionnaire);
    auto g = std::make_shared<decltype(gestionnaire)>(std::move(gestionnaire));
    cadre::sur_thread_principal([vue, script = std::move(script), g, executeur] {
      vue->executer_script(std::string(script_liens()), {}, nullptr);
      // The framework calls the callback exactly once, with the value or the failure.
      vue->executer_script(script, std::string(MONDE_NAVIGATEUR), [g, executeur](cadre::ResultatScript r) {
        std::optional<std::string> texte;
        if (r.ok) texte = std::move(r.texte);
        asio::post(executeur, [g, texte = std::move(texte)]() mutable { (*g)(std::move(texte)); });
      });
    });
  };
  co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(std::optional<std::string>)>(
      std::move(initiation), asio::use_awaitable);
}

asio::awaitable<void> sonder(cadre::VueEnfant* vue, NavigateurEnfantState& etat) {
  auto actif = etat.sondage_actif;
  asio::steady_timer minuterie(co_await asio::this_coro::executor);
  SuiviSondage suivi;
  // Each deadline is the previous one plus the period: ticks missed while a page was slow
  // to answer run at once, one after the other, until the schedule is caught up.
  auto echeance = std::chrono::steady_clock::now();
  for (;; echeance += PERIODE_SONDAGE) {
    minuterie.expires_at(echeance);
    boost::system::error_code ignore;
    co_await minuterie.async_wait(asio::redirect_error(asio::use_awaitable, ignore));
    if (!actif->load()) continue;
    // Every argument of a co_await is named first: g++ 12 destroys a temporary of a
    // co_await expression twice.
    std::function<std::string()> lire_url = [vue] { return vue->url(); };
    auto url = co_await sur_fil_principal(std::move(lire_url));
    if (!adresse_sondable(url)) continue;
    auto couleurs = etat.couleurs.avec([](const CouleursBouton& c) { return c; });
    auto script = construire_script_sondage(couleurs.accent, couleurs.texte);
    auto resultat = co_await evaluer_sondage(vue, std::move(script));
    if (!resultat) continue;
    auto lecture = suivi.lire(*resultat);
    for (const auto& e : lecture.evenements) emettre_evenement(e.nom, e.charge);
    // Cleared only once the request is out, so that a click between two ticks is not lost.
    if (lecture.reinitialiser_clic)
      cadre::sur_thread_principal([vue] {
        vue->executer_script(std::string(SCRIPT_REINITIALISER_CLIC), std::string(MONDE_NAVIGATEUR), nullptr);
      });
  }
}

}  // namespace

void demarrer_sondage_navigateur_enfant(cadre::VueEnfant* vue, NavigateurEnfantState& etat) {
  lancer_tache([vue, &etat]() { return sonder(vue, etat); });
}
