#pragma once
// What a local file's answer covers, given the request's Range header: pure, so that a
// table of cases tests it without a web view.
#include <cstdint>
#include <string_view>

namespace cadre {

struct PlageHttp {
  enum class Genre { entier, partiel, insatisfiable };
  Genre genre = Genre::entier;
  std::uint64_t debut = 0, longueur = 0;  // for `entier`, the whole file
  std::uint64_t fin() const { return debut + longueur - 1; }  // inclusive; `partiel` only
};

// `entete` is the Range header's text, empty when the request has none. A header that does
// not parse, or that asks for several ranges, is ignored: the whole file is served.
PlageHttp decider_plage(std::string_view entete, std::uint64_t taille);

}  // namespace cadre
