#pragma once
// The font families this system has, for the page to leave out of a font stack those it
// lacks.
#include <string>
#include <vector>

// Every family name fontconfig knows (each font's names in all their languages), ASCII
// letters lowercased, sorted, without duplicates; empty when fontconfig cannot be read.
std::vector<std::string> familles_polices_installees();
