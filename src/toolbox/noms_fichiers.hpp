#pragma once
// What the toolbox's tools share to name their results.
#include <string>
#include <string_view>

// ASCII letters lowered, every other byte kept: extensions are compared this way.
std::string minuscules(std::string_view texte);
