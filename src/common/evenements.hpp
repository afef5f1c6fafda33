#pragma once
// Events from the host to the interface. The application installs the window emitter at
// start; tests install a sink of their own to see what would be sent.
#include <functional>
#include <string>
#include <string_view>

#include "common/json.hpp"

using PuitsEvenements = std::function<void(std::string_view nom, const std::string& charge_json)>;

void definir_puits_evenements(PuitsEvenements puits);
// To every window of the application; from any thread.
void emettre_evenement(std::string_view nom, const Json& charge);
