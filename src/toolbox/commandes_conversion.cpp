/*
 * Connects the conversion and local cut commands to the functions that do the work, turning the
 * page's arguments into their parameters and their result into JSON.
 */
#include "toolbox/commandes_conversion.hpp"

#include <optional>

#include "toolbox/conversion.hpp"
#include "toolbox/reponse_texte.hpp"
#include "toolbox/traitement.hpp"

void enregistrer_commandes_conversion() {
  using namespace commandes;
  enregistrer<cmd::convertir_fichier>([](cmd::convertir_fichier::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
    std::optional<NoteTravailBoite> note;
    // Planned here only to learn the work file's path for the note, which lives until the
    // conversion ends. It must come before the moves below; a refusal is left for
    // convertir_fichier, which plans again and reports it.
    if (auto plan = planifier_conversion(a.id, a.cheminSource, a.formatCible)) note.emplace(plan->travail);
    co_return en_json(co_await convertir_fichier(etat_raduveva(), a.id, std::move(a.cheminSource),
                                                 std::move(a.formatCible)));
  });
  enregistrer<cmd::traiter_fichier_local>(
      [](cmd::traiter_fichier_local::Args a, Contexte) -> asio::awaitable<Resultat<Json>> {
        DemandeLocale d;
        d.id = a.id;
        d.source = std::move(a.cheminSource);
        d.debut = a.debut;
        d.fin = a.fin;
        d.taille_mo = a.tailleViseeMo;
        d.duree_totale = a.dureeTotale;
        d.precise = a.decoupePrecise;
        d.double_passage = a.doublePassage.value_or(false);
        co_return en_json(co_await traiter_fichier_local(etat_raduveva(), std::move(d)));
      });
}
