#include "themes/polices.hpp"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

std::vector<std::string> familles_polices_installees() {
  std::vector<std::string> familles;
  std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> motif(FcPatternCreate(), &FcPatternDestroy);
  std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> champs(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                      &FcObjectSetDestroy);
  if (!motif || !champs) return familles;
  std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> polices(FcFontList(nullptr, motif.get(), champs.get()),
                                                                  &FcFontSetDestroy);
  if (!polices) return familles;
  for (int i = 0; i < polices->nfont; ++i) {
    FcChar8* nom = nullptr;
    for (int n = 0; FcPatternGetString(polices->fonts[i], FC_FAMILY, n, &nom) == FcResultMatch; ++n) {
      // The page compares names as CSS does, ASCII letters without regard to case.
      std::string bas(reinterpret_cast<const char*>(nom));
      for (char& c : bas)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      familles.push_back(std::move(bas));
    }
  }
  std::sort(familles.begin(), familles.end());
  familles.erase(std::unique(familles.begin(), familles.end()), familles.end());
  return familles;
}
