/*
 * Passes events, serialised to JSON text, to one replaceable sink shared by the whole process.
 * With no sink installed, an event is dropped unserialised.
 */
#include "common/evenements.hpp"

#include <memory>

#include "common/verrouille.hpp"

namespace {
Verrouille<std::shared_ptr<PuitsEvenements>> puits_courant;
}  // namespace

void definir_puits_evenements(PuitsEvenements puits) {
  auto nouveau = puits ? std::make_shared<PuitsEvenements>(std::move(puits)) : nullptr;
  puits_courant.avec([&](std::shared_ptr<PuitsEvenements>& p) { p = std::move(nouveau); });
}

void emettre_evenement(std::string_view nom, const Json& charge) {
  // Copying the pointer keeps the sink alive through the call below, even if another is installed
  // meanwhile.
  auto p = puits_courant.avec([](const std::shared_ptr<PuitsEvenements>& c) { return c; });
  if (p) (*p)(nom, ecrire_json(charge));
}
