/*
 * Parses JSON text into a Json tree and then reads typed C++ values and records out of such trees.
 * The parser is a recursive descent over one cursor: each reader leaves the cursor after what it
 * consumed, or stores a message with its position and returns false, which every caller passes
 * straight up. The lire_valeur overloads and the record reader work on the finished tree and
 * report through an error string instead, without a position. The two parse entry points differ in
 * what they do with object members, and the record reader's check for duplicates depends on the
 * form that keeps them all.
 */
#include "common/lecteur_json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <iterator>
#include <utility>
#include <vector>

#include "common/texte.hpp"

namespace {

// Deeper documents are refused rather than risking the stack of a pool thread.
constexpr int PROFONDEUR_MAX = 128;

using Membres = Json::object_t::Container;

// Whether an object's members stay as written (text road) or are sorted by key bytes with
// the last of repeated keys kept (value road, the bridge's form).
enum class FormeObjets { ecrite, triee };

// Made for one text and one call of document(): the cursor is not rewound, the message is moved
// out, and a failure leaves half-read values on the stacks. It holds a view, so the text must
// outlive it.
class Analyseur {
 public:
  Analyseur(std::string_view t, FormeObjets forme) : t_(t), tries_(forme == FormeObjets::triee) {}

  Resultat<Json> document() {
    espaces();
    if (i_ == t_.size()) return echec("EOF while parsing a value");
    Json v;
    // Depth 0 is the document itself; an outermost array or object counts as 1.
    if (!valeur(v, 0)) return erreur(std::move(message_));
    espaces();
    if (i_ != t_.size()) return echec("trailing characters");
    return v;
  }

 private:
  std::string_view t_;
  // Offset in bytes of the next byte to read; it does not go past the end of the text.
  std::size_t i_ = 0;
  std::string message_;
  bool tries_;
  // The elements and members of the values being read, at every depth: a value gathers
  // its own at the top, then moves them into a container of the exact size once closed.
  // (Growing the container itself would copy every key at each growth: they are const.)
  std::vector<Json> elements_;
  std::vector<std::pair<std::string, Json>> membres_;

  Erreur echec(std::string_view quoi) {
    positionner(quoi);
    return erreur(std::move(message_));
  }

  // The counterpart of echec for the readers that return bool: `return faux(...)` records the
  // error and fails in one step.
  bool faux(std::string_view quoi) {
    positionner(quoi);
    return false;
  }

  void positionner(std::string_view quoi) {
    std::size_t ligne = 1, colonne = 0;
    for (std::size_t k = 0; k < std::min(i_, t_.size()); ++k) {
      if (t_[k] == '\n') ++ligne, colonne = 0;
      else ++colonne;
    }
    message_ = std::string(quoi) + " at line " + std::to_string(ligne) + " column " + std::to_string(colonne);
  }

  // The cursor is copied into a local for the loops below: a store through `this` at each
  // byte is what they would cost otherwise.
  void espaces() {
    const char* p = t_.data();
    std::size_t i = i_;
    while (i < t_.size() && (p[i] == ' ' || p[i] == '\t' || p[i] == '\n' || p[i] == '\r')) ++i;
    i_ = i;
  }

  // Must name the same bytes as the eight-byte test in fin_de_suite. 0x7F counts as plain.
  static bool special(unsigned char c) { return c == '"' || c == '\\' || c < 0x20 || c >= 0x80; }

  // Where the plain run of a string starting at `i` ends: the first quote, backslash,
  // control or non-ASCII byte, tested eight bytes at a time.
  std::size_t fin_de_suite(std::size_t i) const {
    constexpr std::uint64_t UNS = 0x0101010101010101ull, HAUTS = 0x8080808080808080ull;
    // Not zero when some byte of y is zero: taking 1 from a zero byte borrows and sets its high
    // bit, while `~y` discards bytes whose high bit was already set. XOR with a word full of
    // quotes turns each quote into such a zero byte.
    const auto octet_nul = [](std::uint64_t y) { return (y - UNS) & ~y & HAUTS; };
    const char* p = t_.data();
    const std::size_t n = t_.size();
    for (;;) {
      for (; i + 8 <= n; i += 8) {
        std::uint64_t x;
        // memcpy because p + i may be at any alignment.
        std::memcpy(&x, p + i, 8);
        // Below 0x20 shows as a borrow; a byte above 0x7F shows by its high bit.
        if ((x & HAUTS) | ((x - UNS * 0x20) & ~x & HAUTS) | octet_nul(x ^ (UNS * '"')) | octet_nul(x ^ (UNS * '\\')))
          break;
      }
      // Covers the word that stopped the loop above, or the last bytes when fewer than eight
      // remain. They are looked at one by one because a borrow can spill into a neighbouring byte:
      // the word test tells that a special byte is there, not which one it is.
      const std::size_t fin_mot = std::min(i + 8, n);
      for (; i < fin_mot; ++i)
        if (special(static_cast<unsigned char>(p[i]))) return i;
      if (i == n) return n;
    }
  }

  bool fin() const { return i_ >= t_.size(); }

  bool mot(std::string_view m) {
    // substr stops at the end of the text, so a cut word differs too. "nul" is a prefix of the
    // word and reports the end of input; "nulx" reports an unexpected value. The cursor stays at
    // the start of the word in both cases.
    if (t_.substr(i_, m.size()) != m) {
      if (t_.size() - i_ < m.size() && m.starts_with(t_.substr(i_))) return faux("EOF while parsing a value");
      return faux("expected value");
    }
    i_ += m.size();
    return true;
  }

  // Expects the spaces before the value to be skipped already. On false, `v` may hold a value
  // whose word did not match, so callers must drop it.
  bool valeur(Json& v, int profondeur) {
    if (fin()) return faux("EOF while parsing a value");
    char c = t_[i_];
    switch (c) {
      case 'n': v = nullptr; return mot("null");
      case 't': v = true; return mot("true");
      case 'f': v = false; return mot("false");
      case '"': {
        std::string s;
        if (!chaine(s)) return false;
        v = std::move(s);
        return true;
      }
      case '[': return tableau(v, profondeur + 1);
      case '{': return objet(v, profondeur + 1);
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return nombre(v);
        return faux("expected value");
    }
  }

  bool tableau(Json& v, int profondeur) {
    // Tested before anything is read at this level: 128 nested containers pass and the 129th is
    // refused. Arrays and objects share the count.
    if (profondeur > PROFONDEUR_MAX) return faux("recursion limit exceeded");
    ++i_;
    v = Json::array();
    espaces();
    if (!fin() && t_[i_] == ']') {
      ++i_;
      return true;
    }
    // Elements below `base` belong to the arrays around this one. In [1,[2,3]] the inner array
    // starts at base 1, takes 2 and 3, cuts the stack back to 1, and is then pushed itself as the
    // outer array's second element.
    const std::size_t base = elements_.size();
    for (;;) {
      espaces();
      // The empty array has returned above, so a bracket here can only follow a comma, as in
      // "[1,]".
      if (!fin() && t_[i_] == ']') return faux("trailing comma");
      // Read aside: a nested value grows the same stack.
      Json e;
      if (!valeur(e, profondeur)) return false;
      elements_.push_back(std::move(e));
      espaces();
      if (fin()) return faux("EOF while parsing a list");
      if (t_[i_] == ',') {
        ++i_;
        continue;
      }
      if (t_[i_] == ']') {
        ++i_;
        auto& a = v.get_ref<Json::array_t&>();
        a.reserve(elements_.size() - base);
        std::move(elements_.begin() + static_cast<std::ptrdiff_t>(base), elements_.end(), std::back_inserter(a));
        // Drops the moved-from elements and gives the stack back to the enclosing array as it was.
        elements_.resize(base);
        return true;
      }
      return faux("expected `,` or `]`");
    }
  }

  bool objet(Json& v, int profondeur) {
    if (profondeur > PROFONDEUR_MAX) return faux("recursion limit exceeded");
    ++i_;
    v = Json::object();
    espaces();
    if (!fin() && t_[i_] == '}') {
      ++i_;
      return true;
    }
    // Same scheme as in tableau, with members in place of elements.
    const std::size_t base = membres_.size();
    for (;;) {
      espaces();
      if (fin()) return faux("EOF while parsing an object");
      if (t_[i_] == '}') return faux("trailing comma");
      if (t_[i_] != '"') return faux("key must be a string");
      std::string cle;
      if (!chaine(cle)) return false;
      espaces();
      if (fin()) return faux("EOF while parsing an object");
      if (t_[i_] != ':') return faux("expected `:`");
      ++i_;
      espaces();
      Json e;
      if (!valeur(e, profondeur)) return false;
      // Pushed only once its value is complete: an object nested in that value has by then removed
      // its own members, so those of this object stay side by side.
      membres_.emplace_back(std::move(cle), std::move(e));
      espaces();
      if (fin()) return faux("EOF while parsing an object");
      if (t_[i_] == ',') {
        ++i_;
        continue;
      }
      if (t_[i_] == '}') {
        ++i_;
        fermer_objet(v, base);
        return true;
      }
      return faux("expected `,` or `}`");
    }
  }

  // Members go straight into the underlying vector, bypassing the map's own insertion (a
  // search through the keys): on the text road, repeated keys must survive the parse so
  // that the record reader can refuse them.
  void fermer_objet(Json& v, std::size_t base) {
    const auto debut = membres_.begin() + static_cast<std::ptrdiff_t>(base);
    auto fin_membres = membres_.end();
    if (tries_) {
      const auto avant = [](const auto& a, const auto& b) { return a.first < b.first; };
      // Looks for a neighbour pair that is not strictly increasing, whether out of order or equal.
      // Finding none means the keys are sorted and unique, and the sort is skipped.
      if (std::adjacent_find(debut, fin_membres, [&](const auto& a, const auto& b) { return !avant(a, b); }) !=
          fin_membres) {
        // Stable, so that equal keys stay in written order and the last of a run is the last
        // written: {"b":1,"a":2,"b":3} becomes a:2, b:1, b:3, then a:2, b:3.
        std::stable_sort(debut, fin_membres, avant);
        // Of each run of one key, the last one written stays, where the run begins.
        auto ecrit = debut;
        for (auto k = debut; k != fin_membres; ++k) {
          if (k + 1 != fin_membres && k->first == (k + 1)->first) continue;
          // The test avoids moving a member onto itself as long as nothing has been dropped.
          if (ecrit != k) *ecrit = std::move(*k);
          ++ecrit;
        }
        fin_membres = ecrit;
      }
    }
    auto& membres = static_cast<Membres&>(v.get_ref<Json::object_t&>());
    membres.reserve(static_cast<std::size_t>(fin_membres - debut));
    for (auto k = debut; k != fin_membres; ++k) membres.emplace_back(std::move(k->first), std::move(k->second));
    // Erases to the end of the stack and not to fin_membres, so that the leftovers of dropped
    // duplicates go as well.
    membres_.erase(debut, membres_.end());
  }

  bool hex4(std::uint32_t& u) {
    if (t_.size() - i_ < 4) return faux("EOF while parsing a string");
    u = 0;
    for (int k = 0; k < 4; ++k) {
      char c = t_[i_++];
      u <<= 4;
      if (c >= '0' && c <= '9') u |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') u |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') u |= static_cast<std::uint32_t>(c - 'A' + 10);
      else return faux("invalid escape");
    }
    return true;
  }

  // `cp` must be no surrogate and at most 0x10FFFF; chaine sees to both. For example 0xE9 takes
  // the two-byte form and gives C3 A9.
  static void utf8(std::string& s, std::uint32_t cp) {
    if (cp < 0x80) {
      s.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      s.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      s.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      s.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }

  // Starts on the opening quote and ends just after the closing one. Each turn copies a plain run
  // in one append, then deals with the single byte that ended it.
  bool chaine(std::string& s) {
    ++i_;
    for (;;) {
      std::size_t debut = i_;
      i_ = fin_de_suite(i_);
      s.append(t_.data() + debut, i_ - debut);
      if (fin()) return faux("EOF while parsing a string");
      auto c = static_cast<unsigned char>(t_[i_]);
      if (c == '"') {
        ++i_;
        return true;
      }
      if (c < 0x20) return faux("control character (\\u0000-\\u001F) found while parsing a string");
      if (c >= 0x80) {
        if (!octets_utf8(s)) return false;
        continue;
      }
      ++i_;
      if (fin()) return faux("EOF while parsing a string");
      char e = t_[i_++];
      switch (e) {
        case '"': s.push_back('"'); break;
        case '\\': s.push_back('\\'); break;
        case '/': s.push_back('/'); break;
        case 'b': s.push_back('\b'); break;
        case 'f': s.push_back('\f'); break;
        case 'n': s.push_back('\n'); break;
        case 'r': s.push_back('\r'); break;
        case 't': s.push_back('\t'); break;
        case 'u': {
          std::uint32_t u;
          if (!hex4(u)) return false;
          // A low surrogate has a meaning only after a high one, where the branch below consumes
          // it.
          if (u >= 0xDC00 && u <= 0xDFFF) return faux("lone leading surrogate in hex escape");
          if (u >= 0xD800 && u <= 0xDBFF) {
            if (t_.substr(i_, 2) != "\\u") return faux("unexpected end of hex escape");
            i_ += 2;
            std::uint32_t bas;
            if (!hex4(bas)) return false;
            if (bas < 0xDC00 || bas > 0xDFFF) return faux("lone leading surrogate in hex escape");
            // Each half carries ten bits: D83D gives 0x3D, DE00 gives 0x200, and 0x10000 + 0xF400
            // + 0x200 is 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (bas - 0xDC00);
          }
          utf8(s, u);
          break;
        }
        default:
          return faux("invalid escape");
      }
    }
  }

  bool octets_utf8(std::string& s) {
    std::size_t n = longueur_utf8(t_.substr(i_));
    if (n == 0) return faux("invalid unicode code point");
    s.append(t_.data() + i_, n);
    i_ += n;
    return true;
  }

  // Moves over a run of digits, possibly empty; false means there was none, which the number
  // grammar refuses at each place this is called.
  bool chiffres() {
    std::size_t d = i_;
    while (!fin() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
    return i_ > d;
  }

  // The grammar is checked by hand first because from_chars is laxer than JSON: it would take "01"
  // or "1.". The conversion then works on the exact text that was accepted.
  bool nombre(Json& v) {
    std::size_t debut = i_;
    bool negatif = t_[i_] == '-';
    if (negatif) ++i_;
    if (fin()) return faux("EOF while parsing a value");
    if (t_[i_] == '0') {
      ++i_;
      if (!fin() && t_[i_] >= '0' && t_[i_] <= '9') return faux("invalid number");
    } else if (!chiffres()) {
      return faux("invalid number");
    }
    std::size_t fin_entier = i_;
    bool flottant = false;
    if (!fin() && t_[i_] == '.') {
      ++i_;
      flottant = true;
      if (!chiffres()) return faux(fin() ? "EOF while parsing a value" : "invalid number");
    }
    long long exposant = 0;
    if (!fin() && (t_[i_] == 'e' || t_[i_] == 'E')) {
      ++i_;
      flottant = true;
      bool moins = false;
      if (!fin() && (t_[i_] == '+' || t_[i_] == '-')) moins = t_[i_++] == '-';
      std::size_t d = i_;
      if (!chiffres()) return faux(fin() ? "EOF while parsing a value" : "invalid number");
      // Stops growing at 100000 so that a very long exponent cannot overflow. The value serves
      // only to tell overflow from underflow; the number itself is converted from the text.
      for (std::size_t k = d; k < i_ && exposant < 100000; ++k) exposant = exposant * 10 + (t_[k] - '0');
      if (moins) exposant = -exposant;
    }
    std::string_view texte = t_.substr(debut, i_ - debut);
    if (!flottant) {
      // Integers without a sign are stored unsigned and negative ones signed, which lire_entier
      // relies on. One too large for 64 bits, such as 18446744073709551616, falls through and
      // becomes a double, and so does "-0", since an integer would lose its sign.
      if (!negatif) {
        std::uint64_t u;
        auto r = std::from_chars(texte.data(), texte.data() + texte.size(), u);
        if (r.ec == std::errc()) {
          v = u;
          return true;
        }
      } else if (texte != "-0") {
        std::int64_t n;
        auto r = std::from_chars(texte.data(), texte.data() + texte.size(), n);
        if (r.ec == std::errc()) {
          v = n;
          return true;
        }
      }
    }
    double d;
    auto r = std::from_chars(texte.data(), texte.data() + texte.size(), d);
    if (r.ec == std::errc::result_out_of_range) {
      // Overflow fails; underflow becomes zero. The integer digits and the exponent tell
      // which one it was.
      std::string_view entier = t_.substr(debut + (negatif ? 1 : 0), fin_entier - debut - (negatif ? 1 : 0));
      long long ordre = entier == "0" ? -1 : static_cast<long long>(entier.size()) + exposant;
      if (ordre > 0) return faux("number out of range");
      // from_chars leaves `d` unset when out of range, so it must be given here; -1e-400 becomes
      // -0.0.
      d = negatif ? -0.0 : 0.0;
    } else if (r.ec != std::errc()) {
      return faux("invalid number");
    }
    if (!std::isfinite(d)) return faux("number out of range");
    v = d;
    return true;
  }
};

// Quotes the part of the string that debut_cite returns, then adds what fin_citation returns after
// the closing quote.
std::string chaine_debug(std::string_view s) {
  const std::string_view cite = debut_cite(s);
  std::string r = "\"";
  for (char c : cite) {
    switch (c) {
      case '"': r += "\\\""; break;
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      case '\0': r += "\\0"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          constexpr char hex[] = "0123456789abcdef";
          r += "\\u{";
          if (c >= 0x10) r.push_back(hex[c >> 4]);
          r.push_back(hex[c & 0xF]);
          r += "}";
        } else {
          r.push_back(c);
        }
    }
  }
  r += "\"";
  return r + fin_citation(s);
}

}  // namespace

// Keeps members as written, repeated keys included: {"b":1,"a":2,"a":3} has three members here,
// while valeur_argument yields a:3, b:1.
Resultat<Json> analyser_json(std::string_view texte) { return Analyseur(texte, FormeObjets::ecrite).document(); }

Resultat<Json> valeur_argument(std::string_view texte) { return Analyseur(texte, FormeObjets::triee).document(); }

// Names a value for an error message: scalars are cited with their content, arrays and objects
// only by kind, so a large container does not swell the message.
std::string description_json(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return v.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Json::value_t::number_float: {
      std::string s = "floating point `";
      ecrire_nombre_flottant(s, v.get<double>());
      return s + "`";
    }
    case Json::value_t::string: return "string " + chaine_debug(v.get_ref<const std::string&>());
    case Json::value_t::array:
    case Json::value_t::binary: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::discarded: break;
  }
  return "null";
}

// For `true` where text was wanted: "invalid type: boolean `true`, expected a string".
std::string type_invalide(const Json& v, std::string_view attendu) {
  return "invalid type: " + description_json(v) + ", expected " + std::string(attendu);
}

// The contract of these overloads: true with `sortie` written, or false with `erreur` set and
// `sortie` untouched.
bool lire_valeur(const Json& v, bool& sortie, std::string& erreur) {
  if (!v.is_boolean()) return erreur = type_invalide(v, "a boolean"), false;
  sortie = v.get<bool>();
  return true;
}

bool lire_valeur(const Json& v, std::string& sortie, std::string& erreur) {
  if (!v.is_string()) return erreur = type_invalide(v, "a string"), false;
  sortie = v.get_ref<const std::string&>();
  return true;
}

bool lire_valeur(const Json& v, double& sortie, std::string& erreur) {
  if (!v.is_number()) return erreur = type_invalide(v, "f64"), false;
  // Integers are accepted too and converted, so those beyond 2^53 may be rounded.
  sortie = v.get<double>();
  return true;
}

namespace {
// Integers decide by how they were written: a float never reads as one, even 2.0.
template <class U>
bool lire_entier(const Json& v, U& sortie, std::string& erreur, std::string_view attendu) {
  // A parsed integer that is not unsigned is negative, so it goes to the range error along with
  // those too large: -1 or 4294967296 for a u32 is an "invalid value", while 2.0 is an "invalid
  // type".
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u <= std::numeric_limits<U>::max()) {
      sortie = static_cast<U>(u);
      return true;
    }
  } else if (!v.is_number_integer()) {
    erreur = type_invalide(v, attendu);
    return false;
  }
  erreur = "invalid value: " + description_json(v) + ", expected " + std::string(attendu);
  return false;
}
}  // namespace

bool lire_valeur(const Json& v, std::uint32_t& sortie, std::string& erreur) { return lire_entier(v, sortie, erreur, "u32"); }
bool lire_valeur(const Json& v, std::uint64_t& sortie, std::string& erreur) { return lire_entier(v, sortie, erreur, "u64"); }

bool lire_valeur(const Json& v, Json& sortie, std::string&) {
  sortie = v;
  return true;
}

// Fills the record `r` through a table of `n` fields: `lire(i, ...)` reads field i, whose key is
// cles[i]. `vus` must hold n flags, all false on entry. On failure the fields read so far stay
// written, so the caller must not use the record.
bool detail_json::lire_enregistrement(const Json& v, void* r, std::string_view nom, std::size_t n,
                                      const std::string_view* cles, const bool* requis, bool* vus,
                                      bool (*lire)(std::size_t, const Json&, void*, std::string&), std::string& erreur) {
  // An array gives the fields by position, in table order. It may be short as long as none of the
  // fields left out is required; `vus` is not filled in this form.
  if (v.is_array()) {
    std::size_t k = 0;
    for (; k < n && k < v.size(); ++k)
      if (!lire(k, v[k], r, erreur)) return false;
    if (v.size() > n) {
      erreur = "invalid length " + std::to_string(v.size()) + ", expected fewer elements in array";
      return false;
    }
    for (; k < n; ++k)
      if (requis[k]) {
        erreur = "invalid length " + std::to_string(v.size()) + ", expected struct " + std::string(nom) + " with " +
                 std::to_string(n) + " elements";
        return false;
      }
    return true;
  }
  if (!v.is_object()) {
    erreur = type_invalide(v, "struct " + std::string(nom));
    return false;
  }
  // Members mostly come in table order (the host writes them so): the search for a key
  // starts at the field after the last one found.
  std::size_t suivant = 0;
  // Walks the underlying vector, so each repeated key is met.
  for (const auto& [k, valeur] : static_cast<const Membres&>(v.get_ref<const Json::object_t&>())) {
    // Goes round the table once at most: with keys in table order each one is found at the first
    // try. With n at 0 the table is not touched.
    std::size_t i = suivant, essais = 0;
    for (; essais < n && cles[i] != k; ++essais) i = i + 1 == n ? 0 : i + 1;
    // Unknown keys are skipped, even when repeated.
    if (essais == n) continue;
    suivant = i + 1 == n ? 0 : i + 1;
    if (vus[i]) {
      erreur = "duplicate field `" + k + "`";
      return false;
    }
    if (!lire(i, valeur, r, erreur)) return false;
    vus[i] = true;
  }
  // Reports the first missing required field in table order; an absent optional field keeps the
  // value `r` already had.
  for (std::size_t i = 0; i < n; ++i)
    if (!vus[i] && requis[i]) {
      erreur = "missing field `" + std::string(cles[i]) + "`";
      return false;
    }
  return true;
}
