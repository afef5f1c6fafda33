#pragma once
// The four persistence commands, all tasks: a record or a queue of megabytes is read,
// checked and written off the main thread, on the state files' own thread, one call at a
// time in the order they come.
#include <optional>
#include <string>
#include <vector>

#include "common/commande.hpp"
#include "state/preferences.hpp"

namespace commandes::cmd {

// The record as a JSON object. The first call after the start's early load answers it
// without its keys of megabytes (CLES_DIFFEREES), as {"preferences": the record without
// them, "differees": their names}; `differees` true answers those keys alone, from the
// record the host keeps (the same read, changed since only by the saves it wrote).
struct charger_preferences {
  COMMANDE(charger_preferences, tache);
  struct Args {
    std::optional<bool> differees;
  };
  ARGUMENTS(ARGUMENT(differees));
  static constexpr std::string_view SANS_RECORD_GARDE = "Preferences indisponibles : aucun record des preferences charge";
};
struct sauvegarder_preferences {
  COMMANDE(sauvegarder_preferences, tache);
  // Either the whole record (`preferences`: a key left out takes its default), or what
  // changed since the record the host keeps (the one it last loaded or wrote):
  // `changements`, the keys whose value changed, each read as in a whole record, and
  // `retirees`, the keys now left out, which take their default. Without a kept record the
  // second form fails (PreferencesGardees::SANS_RECORD_GARDE) and the whole one is needed.
  // In the second form the history may come as `morceauxHistorique` instead of in
  // `changements`: the new list as pieces, in order, each `{"gardees":[debut,fin]}` (the
  // kept list's entries debut to fin excluded, the pieces' ranges ascending and apart) or
  // `{"nouvelles":[entry, ...]}` (entries read as in a whole record). Pieces that don't fit
  // the kept list fail (HISTORIQUE_GARDE_DIFFERENT) and the whole record is needed.
  // The play counts may come likewise as `morceauxEcoutes`, what changed in the kept map:
  // `{"changees":{path: count, ...}, "retirees":[path, ...]}` (either may be left out), the
  // counts read as in a whole record; the map is written in its own order (by path), so the
  // file is the one a whole save of the same counts writes.
  struct Args {
    std::optional<Preferences> preferences;
    std::optional<Json> changements;
    std::optional<std::vector<std::string>> retirees;
    std::optional<Json> morceauxHistorique;
    std::optional<Json> morceauxEcoutes;
  };
  ARGUMENTS(ARGUMENT(preferences), ARGUMENT(changements), ARGUMENT(retirees), ARGUMENT(morceauxHistorique),
            ARGUMENT(morceauxEcoutes));
  static constexpr std::string_view HISTORIQUE_GARDE_DIFFERENT =
      "Enregistrement partiel impossible : l'historique garde ne correspond pas";
};
struct charger_file_attente { COMMANDE(charger_file_attente, tache); SANS_ARGUMENTS; };
struct sauvegarder_file_attente {
  COMMANDE(sauvegarder_file_attente, tache);
  struct Args { std::string contenu; };
  ARGUMENTS(ARGUMENT(contenu));
};

}  // namespace commandes::cmd

// Begins the preferences' first load on the state thread, before the page asks for it: the
// first charger_preferences of the registration that follows answers it (the file as it was
// then: nothing but this process writes it, and it writes only after a load), without the
// deferred keys, which the record kept holds for the call that asks for them.
void precharger_preferences();
// Registers their bodies in the command table.
void enregistrer_commandes_etat();
