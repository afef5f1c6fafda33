/*
 * Gives the in-app browser's commands their bodies, all working on one NavigateurEnfantState.
 * Commands that touch the child view hop to the main thread and use it under the web-view lock.
 * The first successful display creates the view, starts the polling task and stores the pointer;
 * later displays reuse it, and the other view commands answer null until it exists. Showing and
 * hiding also switch the flag that the polling task reads at each tick, and the colour command
 * only updates the values that task copies.
 */
#include "browser/commandes_navigateur.hpp"

#include <cadre/application.hpp>

#include "browser/adresse.hpp"
#include "browser/scripts_page.hpp"
#include "browser/sondage.hpp"
#include "common-framework/fil_principal.hpp"

namespace {

using namespace commandes;

cadre::Rectangle rectangle(double x, double y, double largeur, double hauteur) { return {x, y, largeur, hauteur}; }

// Runs in the isolated world, not the page's own, and passes no callback, so neither a result nor
// a script failure is seen here.
void evaluer(cadre::VueEnfant& v, std::string_view script) {
  v.executer_script(std::string(script), std::string(MONDE_NAVIGATEUR), nullptr);
}

// Every argument of a co_await is named first: g++ 12 destroys a temporary of a co_await
// expression twice.
using Operations = std::function<void(cadre::VueEnfant&)>;

// The body of the commands that act only on an existing view. No view yet: null, and
// nothing done. The view, once there, is never taken away, so seeing it here is enough
// to go and act on it from the main thread, under the lock again.
asio::awaitable<Resultat<Json>> avec_navigateur_enfant(NavigateurEnfantState& etat,
                                                       Operations operations) {
  if (!etat.webview_enfant.avec([](cadre::VueEnfant* v) { return v != nullptr; })) co_return Json(nullptr);
  // operations is moved in because the work runs later, on another thread. etat is held by
  // reference and must outlive it.
  std::function<Resultat<Json>()> travail = [&etat, operations = std::move(operations)]() -> Resultat<Json> {
    etat.webview_enfant.avec([&](cadre::VueEnfant* v) { operations(*v); });
    return Json(nullptr);
  };
  co_return co_await sur_fil_principal(std::move(travail));
}

// Must run on the main thread. The lock is held from the test of vue to its assignment, so two
// displays can't each create a view: the second finds the first one's and reuses it.
Resultat<Json> afficher(NavigateurEnfantState& etat, cadre::Application* app, const std::string& url, cadre::Rectangle r) {
  return etat.webview_enfant.avec([&](cadre::VueEnfant*& vue) -> Resultat<Json> {
    if (vue) {
      // Navigation first, then the move and the show, as for a first display.
      vue->charger(url);
      vue->placer(r);
      vue->montrer();
      // An earlier masquer may have switched polling off.
      etat.sondage_actif->store(true);
      return Json(nullptr);
    }
    // vue is still null on this error and the next, so a later call simply tries the creation
    // again.
    if (!app || !app->fenetre_gtk("main")) return erreur("Fenetre principale introuvable");
    cadre::ConfigVueEnfant config;
    config.nom = NOM_VUE_NAVIGATEUR;
    config.fenetre = "main";
    config.rectangle = r;
    config.profil = "navigateur";
    // Created hidden, so that navigation has been requested before the view is shown.
    config.visible = false;
    cadre::VueEnfant* nouvelle = app->creer_vue_enfant(config);
    if (!nouvelle) return erreur("Impossible de creer le navigateur integre");
    nouvelle->charger(url);
    nouvelle->montrer();
    // Reached only while vue is null, so a single polling task is started per state.
    demarrer_sondage_navigateur_enfant(nouvelle, etat);
    vue = nouvelle;
    return Json(nullptr);
  });
}

}  // namespace

// The registered bodies keep this address, so etat must live as long as the command table can call
// them.
void enregistrer_commandes_navigateur(NavigateurEnfantState& etat) {
  auto* e = &etat;
  enregistrer<cmd::navigateur_afficher>([e](cmd::navigateur_afficher::Args a, Contexte c) -> asio::awaitable<Resultat<Json>> {
    // Checked before the hop to the main thread: a bad address leaves the current page, position
    // and visibility as they were.
    auto url = analyser_adresse(a.url);
    if (!url) co_return erreur(url.erreur());
    auto r = rectangle(a.x, a.y, a.largeur, a.hauteur);
    std::function<Resultat<Json>()> travail = [e, app = c.app, u = std::move(*url), r]() { return afficher(*e, app, u, r); };
    co_return co_await sur_fil_principal(std::move(travail));
  });
  enregistrer<cmd::navigateur_reafficher>([e](cmd::navigateur_reafficher::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    e->sondage_actif->store(true);
    auto r = rectangle(a.x, a.y, a.largeur, a.hauteur);
    Operations o = [r](cadre::VueEnfant& v) {
      v.placer(r);
      v.montrer();
    };
    co_return co_await avec_navigateur_enfant(*e, std::move(o));
  });
  enregistrer<cmd::navigateur_masquer>([e](SansArguments, Contexte) -> asio::awaitable<Resultat<Json>> {
    // The flag is cleared even when there is no view yet, since avec_navigateur_enfant returns
    // early in that case.
    e->sondage_actif->store(false);
    Operations o = [](cadre::VueEnfant& v) {
      evaluer(v, script_pause());
      v.cacher();
    };
    co_return co_await avec_navigateur_enfant(*e, std::move(o));
  });
  // Hides the view but lets its videos go on playing.
  enregistrer<cmd::navigateur_masquer_sans_pause>([e](SansArguments, Contexte) -> asio::awaitable<Resultat<Json>> {
    e->sondage_actif->store(false);
    Operations o = [](cadre::VueEnfant& v) { v.cacher(); };
    co_return co_await avec_navigateur_enfant(*e, std::move(o));
  });
  // Leaves the view shown and the polling flag unchanged.
  enregistrer<cmd::navigateur_pauser_video>([e](SansArguments, Contexte) -> asio::awaitable<Resultat<Json>> {
    Operations o = [](cadre::VueEnfant& v) { evaluer(v, script_pause()); };
    co_return co_await avec_navigateur_enfant(*e, std::move(o));
  });
  enregistrer<cmd::navigateur_precedent>([e](SansArguments, Contexte) -> asio::awaitable<Resultat<Json>> {
    Operations o = [](cadre::VueEnfant& v) { v.precedent(); };
    co_return co_await avec_navigateur_enfant(*e, std::move(o));
  });
  enregistrer<cmd::navigateur_suivant>([e](SansArguments, Contexte) -> asio::awaitable<Resultat<Json>> {
    Operations o = [](cadre::VueEnfant& v) { v.suivant(); };
    co_return co_await avec_navigateur_enfant(*e, std::move(o));
  });
  enregistrer<cmd::navigateur_recharger>([e](SansArguments, Contexte) -> asio::awaitable<Resultat<Json>> {
    Operations o = [](cadre::VueEnfant& v) { v.recharger(); };
    co_return co_await avec_navigateur_enfant(*e, std::move(o));
  });
  // A plain function, not a coroutine, as the view isn't touched. The polling task picks the
  // colours up when it next builds its script.
  enregistrer<cmd::navigateur_maj_couleurs>([e](cmd::navigateur_maj_couleurs::Args a, const Contexte&) -> Resultat<Json> {
    // Both colours are replaced under one lock, so a reader never gets the new accent with the old
    // text colour.
    e->couleurs.avec([&](CouleursBouton& c) { c = {std::move(a.accent), std::move(a.texte)}; });
    return Json(nullptr);
  });
}
