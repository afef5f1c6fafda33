#pragma once
// What the toolbox's tools share to name their results.
#include <string>
#include <string_view>

// ASCII letters lowered, every other byte kept: extensions are compared this way.
std::string minuscules(std::string_view texte);

// A source's base name cut on a character boundary so that a name made of it and `autour`
// more bytes (suffixes, tag, extension, ".part") stays within a name's 255 bytes.
std::string base_dans_limite(std::string_view base, std::size_t autour);
