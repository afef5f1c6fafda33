#include "common/evenements.hpp"

#include <memory>
#include <mutex>

namespace {
std::mutex verrou;
std::shared_ptr<PuitsEvenements> puits_courant;
}  // namespace

void definir_puits_evenements(PuitsEvenements puits) {
  std::lock_guard l(verrou);
  puits_courant = puits ? std::make_shared<PuitsEvenements>(std::move(puits)) : nullptr;
}

void emettre_evenement(std::string_view nom, const Json& charge) {
  std::shared_ptr<PuitsEvenements> p;
  {
    std::lock_guard l(verrou);
    p = puits_courant;
  }
  if (p) (*p)(nom, ecrire_json(charge));
}
