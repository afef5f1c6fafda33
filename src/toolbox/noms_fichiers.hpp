#pragma once
// What the toolbox's tools share to name their results.
#include <string>
#include <string_view>

// Whether both paths name one existing file: a result name cut to fit can come back to its
// source's own name (a long "... (compresse).jpg" compressed again), and the final move
// would then put the result over the source.
bool meme_fichier(const std::string& a, const std::string& b);

// ASCII letters lowered, every other byte kept: extensions are compared this way.
std::string minuscules(std::string_view texte);

// A source's base name cut on a character boundary so that a name made of it and `autour`
// more bytes (suffixes, tag, extension, ".part") stays within a name's 255 bytes.
std::string base_dans_limite(std::string_view base, std::size_t autour);
