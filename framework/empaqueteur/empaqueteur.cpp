// Build-time generator: packages the interface files as Brotli streams embedded in the
// executable, and computes the content-security-policy hashes of the packaged scripts.
//
// empaqueteur --sortie <base> --www <dir> [--exclure <subdir>]... [--fichier </cle>=<piece>[+<piece>...]]...
//                [--liste </cle>=<file listing paths relative to www>]... [--symbole <name>]
//                [--objet-json <NOM>=<dir>]... [--tranches </script>=<file>]...
//                [--marquage-differe </page>=</script>]...
// A piece is a path, or {NOM}: the script `const NOM = {...};` declared by --objet-json,
// whose members are the JSON texts of the files of <dir>, each named by its file name
// without ".json".
// --tranches cuts a listed script into several, run one after the other: <file> names, one a
// line, the sources that each open a new one. </dir/nom.js> then holds no source but the call
// that hands the others in, by name, to the page's loader:
// arriverSuite([<markup groups>], ["nom-1.js", "nom-2.js", ...]);
// and the sources go to </dir/nom-1.js>, </dir/nom-2.js>, ... in the list's order.
// In a page's list, a line "suite:<path>" is markup that the page does not parse at start:
// each run of such lines is one group, left in the page as an empty
// <template data-marquage-suite="N"> at its place, and --marquage-differe hands the groups to
// the script named, one cut by --tranches, as the first argument of its call.
// Writes <base>.cpp and <base>.S; the blobs go under <base>.d/.
#include <brotli/encode.h>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

static std::string lire(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  if (!f) throw std::runtime_error("lecture impossible : " + p.string());
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

static void ecrire_si_change(const fs::path& p, const std::string& contenu) {
  std::error_code ec;
  if (fs::exists(p, ec) && lire(p) == contenu) return;
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << contenu;
  if (!f) throw std::runtime_error("ecriture impossible : " + p.string());
}

// JSON text without the whitespace between its tokens; strings are copied unchanged.
static std::string json_compact(const std::string& texte) {
  std::string sortie;
  sortie.reserve(texte.size());
  bool chaine = false, echappe = false;
  for (char c : texte) {
    if (chaine) {
      sortie += c;
      if (echappe) echappe = false;
      else if (c == '\\') echappe = true;
      else if (c == '"') chaine = false;
    } else if (c == '"') {
      chaine = true;
      sortie += c;
    } else if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
      sortie += c;
    }
  }
  return sortie;
}

// A script string literal holding `texte`.
static std::string litteral_chaine(const std::string& texte) {
  std::string sortie = "\"";
  for (std::size_t i = 0; i < texte.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(texte[i]);
    if (c == '"' || c == '\\') sortie += {'\\', static_cast<char>(c)};
    else if (c == '\n') sortie += "\\n";
    else if (c == '\r') sortie += "\\r";
    else if (c < 0x20) {
      char u[8];
      std::snprintf(u, sizeof u, "\\u%04x", c);
      sortie += u;
    } else if (c == 0xE2 && i + 2 < texte.size() && static_cast<unsigned char>(texte[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(texte[i + 2]) == 0xA8 || static_cast<unsigned char>(texte[i + 2]) == 0xA9)) {
      // U+2028 and U+2029 end a line in older script parsers.
      sortie += static_cast<unsigned char>(texte[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
    } else sortie += static_cast<char>(c);
  }
  return sortie + "\"";
}

// Each member is the file's JSON text as a string, which the page parses when it first needs
// that member: parsing a text is far cheaper than parsing the same object as script. A file
// that is not a JSON object fails the build here rather than the page at run time.
static std::string objet_json(const std::string& nom, const fs::path& dossier) {
  std::vector<fs::path> chemins;
  for (auto& entree : fs::directory_iterator(dossier))
    if (entree.is_regular_file() && entree.path().extension() == ".json") chemins.push_back(entree.path());
  std::sort(chemins.begin(), chemins.end());
  std::string contenu = "\"use strict\";\nconst " + nom + " = {\n";
  for (auto& chemin : chemins) {
    auto membre = chemin.stem().string();
    for (char c : membre)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
        throw std::runtime_error("nom de fichier JSON inattendu : " + chemin.string());
    auto texte = lire(chemin);
    auto valeur = nlohmann::json::parse(texte, nullptr, false);
    if (valeur.is_discarded() || !valeur.is_object()) throw std::runtime_error("objet JSON attendu : " + chemin.string());
    contenu += "\"" + membre + "\": " + litteral_chaine(json_compact(texte)) + ",\n";
  }
  return contenu + "};\n";
}

static std::string brotli(const std::string& donnees, bool image) {
  size_t taille = BrotliEncoderMaxCompressedSize(donnees.size());
  std::string sortie(taille ? taille : 16, '\0');
  int qualite = image ? 5 : 11;  // pictures are already compressed: spare the build
  if (!BrotliEncoderCompress(qualite, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, donnees.size(),
                             reinterpret_cast<const uint8_t*>(donnees.data()), &taille,
                             reinterpret_cast<uint8_t*>(sortie.data())))
    throw std::runtime_error("compression impossible");
  sortie.resize(taille);
  return sortie;
}

static std::string empreinte_csp(const std::string& donnees) {
  unsigned char h[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(h, reinterpret_cast<const unsigned char*>(donnees.data()), donnees.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, h, sizeof h, sodium_base64_VARIANT_ORIGINAL);
  return std::string("'sha256-") + b64 + "'";
}

static bool est_image(const std::string& cle) {
  for (const char* e : {".jpg", ".jpeg", ".png", ".gif", ".webp", ".ico", ".avif"})
    if (cle.size() > std::string(e).size() && cle.ends_with(e)) return true;
  return false;
}

int main(int argc, char** argv) {
  try {
    if (sodium_init() < 0) throw std::runtime_error("libsodium");
    fs::path sortie, www;
    std::set<std::string> exclus;
    std::map<std::string, std::string> fichiers;  // key -> bytes
    std::string symbole = "ressources_www";
    fs::path icone;
    std::vector<std::pair<std::string, std::string>> supplementaires, listes, differes;
    std::map<std::string, std::string> objets;  // NOM -> generated script
    std::map<std::string, std::set<std::string>> tranches;  // script -> the sources that open a piece
    for (int i = 1; i + 1 < argc; i += 2) {
      std::string opt = argv[i], val = argv[i + 1];
      if (opt == "--sortie") sortie = val;
      else if (opt == "--www") www = val;
      else if (opt == "--exclure") exclus.insert(val);
      else if (opt == "--symbole") symbole = val;
      else if (opt == "--icone") icone = val;
      else if (opt == "--objet-json") {
        auto eg = val.find('=');
        if (eg == std::string::npos) throw std::runtime_error("attendu NOM=dossier : " + val);
        objets[val.substr(0, eg)] = objet_json(val.substr(0, eg), val.substr(eg + 1));
      }
      else if (opt == "--tranches") {
        auto eg = val.find('=');
        if (eg == std::string::npos) throw std::runtime_error("attendu script=liste : " + val);
        auto& debuts = tranches[val.substr(0, eg)];
        std::istringstream ss(lire(val.substr(eg + 1)));
        for (std::string ligne; std::getline(ss, ligne);)
          if (!ligne.empty() && ligne[0] != '#') debuts.insert(ligne);
      }
      else if (opt == "--marquage-differe") {
        auto eg = val.find('=');
        if (eg == std::string::npos) throw std::runtime_error("attendu page=script : " + val);
        differes.emplace_back(val.substr(0, eg), val.substr(eg + 1));
      }
      else if (opt == "--fichier" || opt == "--liste") {
        auto eg = val.find('=');
        if (eg == std::string::npos) throw std::runtime_error("attendu cle=chemin : " + val);
        (opt == "--fichier" ? supplementaires : listes).emplace_back(val.substr(0, eg), val.substr(eg + 1));
      } else throw std::runtime_error("option inconnue : " + opt);
    }
    if (sortie.empty()) throw std::runtime_error("--sortie manque");

    if (!www.empty()) {
      for (auto it = fs::recursive_directory_iterator(www); it != fs::recursive_directory_iterator(); ++it) {
        auto rel = fs::relative(it->path(), www).generic_string();
        if (it->is_directory()) {
          if (exclus.count(rel)) it.disable_recursion_pending();
          continue;
        }
        if (!it->is_regular_file() || exclus.count(rel)) continue;
        if (rel.ends_with("~") || rel.find("/.") != std::string::npos || rel.starts_with(".")) continue;
        fichiers["/" + rel] = lire(it->path());
      }
    }
    // A key made of several files joined in order (the interface script).
    for (auto& [cle, chemins] : supplementaires) {
      std::string contenu;
      std::stringstream ss(chemins);
      std::string morceau;
      while (std::getline(ss, morceau, '+')) {
        if (morceau.size() > 2 && morceau.front() == '{' && morceau.back() == '}') {
          auto it = objets.find(morceau.substr(1, morceau.size() - 2));
          if (it == objets.end()) throw std::runtime_error("--objet-json manque pour " + morceau);
          contenu += it->second;
        } else {
          contenu += lire(morceau);
        }
      }
      fichiers[cle] = contenu;
    }
    std::map<std::string, std::vector<std::string>> groupes_differes;  // page -> its groups
    std::map<std::string, std::vector<std::string>> morceaux;  // cut script -> its pieces' keys
    for (auto& [cle, liste] : listes) {
      std::string contenu;
      const auto coupe = tranches.find(cle);
      std::set<std::string> debuts_vus;
      // A cut script's pieces: /dir/nom.js -> /dir/nom-N.js.
      const auto fermer_morceau = [&] {
        if (coupe == tranches.end() || contenu.empty()) return;
        auto nom = cle.substr(0, cle.size() - 3) + "-" + std::to_string(morceaux[cle].size() + 1) + ".js";
        fichiers[nom] = contenu;
        morceaux[cle].push_back(nom);
        contenu.clear();
      };
      std::istringstream ss(lire(liste));
      std::string ligne;
      // A script names each source for its reader; markup and style are joined as they are,
      // so the page is the same bytes as one hand-written file.
      const bool script = cle.ends_with(".js");
      auto& groupes = groupes_differes[cle];
      bool dans_groupe = false;
      while (std::getline(ss, ligne)) {
        if (ligne.empty() || ligne[0] == '#') continue;
        const bool differe = ligne.starts_with("suite:");
        if (differe) {
          if (script) throw std::runtime_error("un script ne differe pas de marquage : " + ligne);
          if (!dans_groupe) {
            contenu += "<template data-marquage-suite=\"" + std::to_string(groupes.size()) + "\"></template>\n";
            groupes.emplace_back();
          }
          groupes.back() += lire(www / ligne.substr(6));
          if (!groupes.back().ends_with('\n')) groupes.back() += '\n';
          dans_groupe = true;
          continue;
        }
        dans_groupe = false;
        if (coupe != tranches.end() && coupe->second.count(ligne)) {
          fermer_morceau();
          debuts_vus.insert(ligne);
        }
        if (script) contenu += "// ---- " + ligne + "\n";
        contenu += lire(www / ligne);
        if (!contenu.ends_with('\n')) contenu += '\n';
      }
      if (coupe == tranches.end()) {
        fichiers[cle] = contenu;
        continue;
      }
      // A misspelt name would silently leave its piece joined to the one before.
      for (auto& debut : coupe->second)
        if (!debuts_vus.count(debut)) throw std::runtime_error("--tranches : source absente de " + cle + " : " + debut);
      fermer_morceau();
      fichiers[cle].clear();
    }
    for (auto& [script, debuts] : tranches)
      if (!morceaux.count(script)) throw std::runtime_error("--tranches : script absent " + script);
    std::map<std::string, std::string> marquages;  // cut script -> its markup groups, as a literal
    for (auto& [page, script] : differes) {
      if (!morceaux.count(script)) throw std::runtime_error("--marquage-differe : script coupe absent " + script);
      std::string groupes = "[\n";
      for (auto& groupe : groupes_differes[page]) groupes += litteral_chaine(groupe) + ",\n";
      marquages[script] = groupes + "]";
    }
    for (auto& [script, cles] : morceaux) {
      auto it = marquages.find(script);
      std::string appel = "arriverSuite(" + (it == marquages.end() ? std::string("[]") : it->second) + ", [";
      for (std::size_t i = 0; i < cles.size(); ++i) appel += (i ? ", " : "") + litteral_chaine(cles[i].substr(1));
      fichiers[script] = appel + "]);\n";
    }

    fs::path dossier = sortie;
    dossier += ".d";
    fs::create_directories(dossier);
    std::ostringstream asm_, cpp;
    asm_ << "    .section .rodata\n";
    cpp << "// Generated by empaqueteur: do not edit.\n#include \"cadre/ressources.hpp\"\n\n";
    size_t n = 0;
    for (auto& [cle, contenu] : fichiers) {
      auto blob = dossier / (std::to_string(n) + ".br");
      ecrire_si_change(blob, brotli(contenu, est_image(cle)));
      asm_ << "    .balign 16\n    .global " << symbole << "_" << n << "\n" << symbole << "_" << n
           << ":\n    .incbin \"" << fs::absolute(blob).string() << "\"\n    .global " << symbole << "_" << n
           << "_fin\n" << symbole << "_" << n << "_fin:\n";
      cpp << "extern \"C\" const unsigned char " << symbole << "_" << n << "[], " << symbole << "_" << n << "_fin[];\n";
      ++n;
    }
    asm_ << "    .section .note.GNU-stack,\"\",@progbits\n";
    cpp << "\nnamespace {\nconst cadre::FichierEmpaquete FICHIERS[] = {\n";
    n = 0;
    for (auto& [cle, contenu] : fichiers) {
      cpp << "  {\"" << cle << "\", {" << symbole << "_" << n << ", static_cast<size_t>(" << symbole << "_" << n
          << "_fin - " << symbole << "_" << n << ")}},\n";
      ++n;
    }
    if (fichiers.empty()) cpp << "  {\"\", {}},\n";
    cpp << "};\nconst std::string_view EMPREINTES[] = {\n";
    size_t empreintes = 0;
    std::vector<std::string> scripts_empreintes = {"/android.js", "/app.js", "/app-suite.js", "/i18n.js", "/vendor/i18next.min.js"};
    for (auto& [script, cles] : morceaux) scripts_empreintes.insert(scripts_empreintes.end(), cles.begin(), cles.end());
    for (auto& cle : scripts_empreintes) {
      auto it = fichiers.find(cle);
      if (it == fichiers.end()) continue;
      cpp << "  \"" << empreinte_csp(it->second) << "\",\n";
      ++empreintes;
    }
    if (!empreintes) cpp << "  \"\",\n";
    cpp << "};\n}  // namespace\n\nconst cadre::FournisseurRessources& " << symbole << "() {\n"
        << "  static const cadre::FournisseurRessources f(std::span(FICHIERS, " << fichiers.size()
        << "), std::span(EMPREINTES, " << empreintes << "));\n  return f;\n}\n";
    if (!icone.empty()) {
      // The default window icon: 32 x 32 RGBA pixels, unpremultiplied, top row first.
      int l = 0, h = 0, n = 0;
      unsigned char* px = stbi_load(icone.string().c_str(), &l, &h, &n, 4);
      if (!px || l != 32 || h != 32) throw std::runtime_error("icone 32 x 32 attendue : " + icone.string());
      cpp << "\n#include <array>\n#include <cstdint>\nconst std::array<std::uint8_t, 4096>& icone_fenetre_defaut() {\n"
          << "  static const std::array<std::uint8_t, 4096> pixels = {";
      for (int i = 0; i < 4096; ++i) cpp << (i % 32 ? "" : "\n   ") << static_cast<int>(px[i]) << ",";
      cpp << "\n  };\n  return pixels;\n}\n";
      stbi_image_free(px);
    }
    fs::path cpp_chemin = sortie, asm_chemin = sortie;
    cpp_chemin += ".cpp";
    asm_chemin += ".S";
    ecrire_si_change(cpp_chemin, cpp.str());
    ecrire_si_change(asm_chemin, asm_.str());
  } catch (const std::exception& e) {
    std::cerr << "empaqueteur: " << e.what() << "\n";
    return 1;
  }
}
