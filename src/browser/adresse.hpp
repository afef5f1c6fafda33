#pragma once
// The address the in-app browser is asked to show: absolute, with a scheme.
#include <string>
#include <string_view>

#include "common/resultat.hpp"

// The address as the view loads it, or the reason it is not one, in French.
Resultat<std::string> analyser_adresse(std::string_view texte);
