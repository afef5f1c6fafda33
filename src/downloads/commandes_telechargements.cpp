/*
 * Binds the page's single-video commands to the coroutines that do the work, turning named
 * arguments into the callee's parameters and its answer into JSON. Defaults for absent flags are
 * filled in here, so the download code reads one complete DemandeTelechargement. Download, pause
 * and cancel all work on etat_raduveva() and name their job by the page's id, while the
 * information and estimate commands take no such state.
 */
#include "downloads/commandes_telechargements.hpp"

#include "downloads/informations.hpp"
#include "downloads/telechargement.hpp"

void enregistrer_commandes_telechargements() {
  using namespace commandes;
  enregistrer<cmd::fetch_info>([](cmd::fetch_info::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    co_return co_await fetch_info(std::move(a.url), std::move(a.cookiesBrowser));
  });
  enregistrer<cmd::raduveva_video>([](cmd::raduveva_video::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    DemandeTelechargement v;
    // The cast assigns the base part alone. The helper moves the strings out of `a`, so quality,
    // outDir, sponsorCategories and cookiesBrowser must not be read from it afterwards.
    static_cast<ReglagesTelechargement&>(v) = reglages_des_arguments(a);
    v.id = a.id;
    v.url = std::move(a.url);
    v.sous_titres = a.sousTitres;
    v.titre_force = std::move(a.titreForce);
    // Both bounds stay optional because coupe() needs the two of them: a start alone, with no
    // target size, takes the plain road.
    v.debut = a.debut;
    v.fin = a.fin;
    v.taille_mo = a.tailleViseeMo;
    v.duree_calcul = a.dureePourCalcul;
    v.precis = a.decoupePrecise.value_or(false);
    v.double_passage = a.doublePassage.value_or(false);
    v.reprise = a.reprise.value_or(false);
    v.titre_info = std::move(a.titreInfo);
    co_return co_await raduveva_video(etat_raduveva(), std::move(v));
  });
  enregistrer<cmd::pause_raduveva>([](cmd::pause_raduveva::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    auto r = co_await pause_raduveva(etat_raduveva(), a.id);
    if (!r) co_return erreur(r.erreur());
    co_return Json(*r);
  });
  enregistrer<cmd::cancel_raduveva>([](cmd::cancel_raduveva::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    // The id is enough for a job of this run. With a link, the fields below must equal those of
    // the first request, since the planned name and its tag are rebuilt from them to find the
    // files.
    if (!a.url) co_return Json(co_await cancel_raduveva(etat_raduveva(), a.id));
    DemandeTelechargement v;
    v.id = a.id;
    v.url = std::move(*a.url);
    v.qualite = a.quality.value_or("");
    v.dossier = a.outDir.value_or("");
    v.categories = a.sponsorCategories.value_or("");
    v.cookies = a.cookiesBrowser.value_or("");
    v.chapitres = a.embedChapters.value_or(false);
    v.decoupe_chapitres = a.splitChapters.value_or(false);
    v.titre_force = std::move(a.titreForce);
    v.debut = a.debut;
    v.fin = a.fin;
    v.taille_mo = a.tailleViseeMo;
    v.precis = a.decoupePrecise.value_or(false);
    v.double_passage = a.doublePassage.value_or(false);
    co_return Json(co_await annuler_entree_restauree(etat_raduveva(), std::move(v)));
  });
  enregistrer<cmd::taille_pour_qualite>([](cmd::taille_pour_qualite::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    auto t = co_await taille_pour_qualite(std::move(a.url), std::move(a.quality), std::move(a.cookiesBrowser));
    // No estimate is an ordinary answer for the page, sent as null and not as an error.
    co_return t ? Json(*t) : Json(nullptr);
  });
  enregistrer<cmd::debit_audio_pour_qualite_auto>(
      [](cmd::debit_audio_pour_qualite_auto::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
        auto d = co_await debit_audio_pour_qualite_auto(std::move(a.url), std::move(a.cookiesBrowser));
        co_return d ? Json(*d) : Json(nullptr);
      });
}
