#include "browser/sondage.hpp"

#include <cadre/vue_enfant.hpp>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>

#include "browser/scripts_page.hpp"
#include "common/evenements.hpp"
#include "common-framework/fil_principal.hpp"

namespace {

// An address a page or the view gives that may go on: a web page's, of a sane length.
bool adresse_transmissible(std::string_view u) { return u.size() <= LONGUEUR_MAX_ADRESSE && adresse_sondable(u); }

}  // namespace

LectureSondage SuiviSondage::lire(std::string_view adresse_vue, std::string_view resultat) {
  LectureSondage l;
  if (adresse_transmissible(adresse_vue) && adresse_vue != derniere_url_) {
    derniere_url_ = adresse_vue;
    l.evenements.push_back({"navigateur-url-changee", Json(derniere_url_)});
  }
  Json r = Json::parse(resultat, nullptr, false);
  if (r.is_discarded()) return l;
  static const Json vide = Json::object();
  const Json& o = r.is_object() ? r : vide;
  auto cle = [&](const char* k) -> const Json* {
    auto it = o.find(k);
    return it == o.end() ? nullptr : &*it;
  };

  // The address to download, which the page may choose (its video's); else the page's own,
  // never an earlier page's: a view whose address cannot go on has none.
  auto* u = cle("url");
  if (u && u->is_string() && adresse_transmissible(u->get_ref<const std::string&>())) adresse_telechargement_ = u->get<std::string>();
  else if (adresse_transmissible(adresse_vue)) adresse_telechargement_ = derniere_url_;
  else adresse_telechargement_.clear();
  auto* t = cle("titreRepli");
  titre_repli_ = t && t->is_string() && t->get_ref<const std::string&>().size() <= LONGUEUR_MAX_TITRE
                     ? std::optional(t->get<std::string>())
                     : std::nullopt;

  auto* e = cle("enLecture");
  bool en_lecture = e && e->is_boolean() && e->get<bool>();
  if (en_lecture && !en_lecture_) l.evenements.push_back({"navigateur-video-en-lecture", Json(nullptr)});
  en_lecture_ = en_lecture;

  if (auto* c = cle("clique"); c && c->is_boolean() && c->get<bool>()) {
    l.reinitialiser_clic = true;
    if (adresse_telechargement_.empty()) return l;
    Json charge = Json::object();
    charge["url"] = adresse_telechargement_;
    charge["titreRepli"] = titre_repli_ ? Json(*titre_repli_) : Json(nullptr);
    l.evenements.push_back({"navigateur-telecharger-demande", std::move(charge)});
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

// The page's answer, or nothing when the evaluation failed or the view is gone.
asio::awaitable<std::optional<std::string>> evaluer_sondage(cadre::LienVueEnfant lien, std::string script) {
  auto initiation = [lien, script = std::move(script)](auto gestionnaire) mutable {
    auto executeur = asio::get_associated_executor(gestionnaire);
    auto g = std::make_shared<decltype(gestionnaire)>(std::move(gestionnaire));
    cadre::sur_thread_principal([lien, script = std::move(script), g, executeur] {
      auto repondre = [g, executeur](std::optional<std::string> texte) {
        asio::post(executeur, [g, texte = std::move(texte)]() mutable { (*g)(std::move(texte)); });
      };
      bool vivante = lien.avec([&](cadre::VueEnfant& vue) {
        vue.executer_script(std::string(script_liens()), {}, nullptr);
        // The framework calls the callback exactly once, with the value or the failure.
        vue.executer_script(script, std::string(MONDE_NAVIGATEUR), [repondre](cadre::ResultatScript r) {
          repondre(r.ok ? std::optional(std::move(r.texte)) : std::nullopt);
        });
      });
      if (!vivante) repondre(std::nullopt);
    });
  };
  co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(std::optional<std::string>)>(
      std::move(initiation), asio::use_awaitable);
}

asio::awaitable<void> sonder(cadre::LienVueEnfant lien, NavigateurEnfantState& etat) {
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
    // co_await expression twice. The shown document's address, not a pending one's: the
    // script would run in the document still shown (a blank one at the first load).
    std::function<std::optional<std::string>()> lire_url = [lien] {
      std::optional<std::string> u;
      lien.avec([&](cadre::VueEnfant& v) { u = v.url_engagee(); });
      return u;
    };
    auto url = co_await sur_fil_principal(std::move(lire_url));
    if (!url) co_return;  // the application is ending
    if (!adresse_sondable(*url)) continue;
    auto couleurs = etat.couleurs.avec([](const CouleursBouton& c) { return c; });
    auto script = construire_script_sondage(couleurs.accent, couleurs.texte);
    auto resultat = co_await evaluer_sondage(lien, std::move(script));
    if (!resultat) continue;
    auto lecture = suivi.lire(*url, *resultat);
    for (const auto& e : lecture.evenements) emettre_evenement(e.nom, e.charge);
    // Cleared only once the request is out, so that a click between two ticks is not lost.
    if (lecture.reinitialiser_clic)
      cadre::sur_thread_principal([lien] {
        lien.avec([](cadre::VueEnfant& v) {
          v.executer_script(std::string(SCRIPT_REINITIALISER_CLIC), std::string(MONDE_NAVIGATEUR), nullptr);
        });
      });
  }
}

}  // namespace

void demarrer_sondage_navigateur_enfant(cadre::VueEnfant* vue, NavigateurEnfantState& etat) {
  lancer_tache([lien = vue->lien(), &etat]() { return sonder(lien, etat); });
}
