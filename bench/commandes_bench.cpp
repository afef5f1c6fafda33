// Dispatch of the command table, and the JSON writer and reader on the default
// preferences record (69 keys).
#include <benchmark/benchmark.h>

#include "common/json.hpp"
#include "common/lecteur_json.hpp"
#include "browser/commandes_navigateur.hpp"
#include "shell/commandes.hpp"
#include "state/preferences.hpp"

namespace {

// Looks up six names per iteration, which is why the item count is iterations times six and the
// reported rate is per lookup. Fetch_info differs from fetch_info by one capital letter, so near
// matches are measured beside plain ones.
void BM_correspondance_nom(benchmark::State& etat) {
  const std::string_view noms[] = {"fetch_info", "raduveva_video", "navigateur_masquer_sans_pause",
                                   "telecharger_video_mobile_verifie", "Fetch_info", "inconnue_de_25_octets_xyz"};
  for (auto _ : etat)
    for (auto n : noms) benchmark::DoNotOptimize(commandes::indice_commande(n));
  etat.SetItemsProcessed(etat.iterations() * std::size(noms));
}
BENCHMARK(BM_correspondance_nom);

void BM_distribuer_commande_principale(benchmark::State& etat) {
  // The stub ignores its arguments and returns an empty Json, so the timing covers the dispatch
  // rather than the work of a command.
  commandes::enregistrer<commandes::cmd::navigateur_maj_couleurs>(
      [](commandes::cmd::navigateur_maj_couleurs::Args, const commandes::Contexte&) -> Resultat<Json> { return Json(); });
  for (auto _ : etat)
    commandes::distribuer("navigateur_maj_couleurs", R"({"accent":"#F44336","texte":"#FFFFFF"})", false, {},
                          [](Resultat<std::string> r) { benchmark::DoNotOptimize(r.ok()); });
  // Replaces the stub with a null handler, since its registration would otherwise outlast this
  // benchmark.
  commandes::enregistrer<commandes::cmd::navigateur_maj_couleurs>(nullptr);
}
BENCHMARK(BM_distribuer_commande_principale);

void BM_ecrire_preferences_jolies(benchmark::State& etat) {
  // Built once before the loop, so the timing covers the writing and not the conversion of the
  // preferences.
  auto p = preferences_en_json(Preferences{});
  for (auto _ : etat) benchmark::DoNotOptimize(ecrire_json_joli(p));
}
BENCHMARK(BM_ecrire_preferences_jolies);

void BM_lire_preferences_texte(benchmark::State& etat) {
  auto texte = texte_joli(Preferences{});
  for (auto _ : etat) {
    auto r = lire_preferences_texte(texte);
    if (!r) etat.SkipWithError(r.erreur().c_str());
    benchmark::DoNotOptimize(r);
  }
  // Throughput is counted in bytes of the pretty text that is read.
  etat.SetBytesProcessed(etat.iterations() * static_cast<std::int64_t>(texte.size()));
}
BENCHMARK(BM_lire_preferences_texte);

}  // namespace

BENCHMARK_MAIN();
