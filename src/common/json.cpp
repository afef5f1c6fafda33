/*
 * Turns a Json tree into text, compact or indented, by one recursive walk that appends to a single
 * string. The two entry points differ just in the flag they pass down, and both start at level 0.
 * Floats and strings, object keys included, go through two helpers that can also append to a
 * caller's own buffer. Odd input is not reported: a float that is not finite becomes null and
 * broken UTF-8 is replaced.
 */
#include "common/json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "common/texte.hpp"

namespace {

constexpr char HEX[] = "0123456789abcdef";

void indenter(std::string& s, int niveau) {
  s.push_back('\n');
  s.append(static_cast<std::size_t>(niveau) * 2, ' ');
}

// `niveau` is the depth of the value itself: members go at niveau + 1 and the closing bracket
// returns to niveau. The caller has already placed the start of the value.
void ecrire(std::string& s, const Json& v, bool joli, int niveau) {
  switch (v.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      s += "null";
      return;
    case Json::value_t::boolean:
      s += v.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_unsigned:
    case Json::value_t::number_integer: {
      // The longest 64-bit integers take 20 characters, sign included. to_chars adds no
      // terminator, hence the append up to r.ptr.
      char tampon[24];
      auto r = v.is_number_unsigned() ? std::to_chars(tampon, tampon + sizeof tampon, v.get<std::uint64_t>())
                                      : std::to_chars(tampon, tampon + sizeof tampon, v.get<std::int64_t>());
      s.append(tampon, r.ptr);
      return;
    }
    case Json::value_t::number_float:
      ecrire_nombre_flottant(s, v.get<double>());
      return;
    case Json::value_t::string:
      ecrire_chaine_json(s, v.get_ref<const Json::string_t&>());
      return;
    case Json::value_t::binary: {
      // Never produced by our code; written as the array of its bytes.
      Json tableau = Json::array();
      for (auto o : v.get_binary()) tableau.push_back(static_cast<unsigned>(o));
      ecrire(s, tableau, joli, niveau);
      return;
    }
    case Json::value_t::array: {
      s.push_back('[');
      bool premier = true;
      for (const auto& e : v) {
        if (!premier) s.push_back(',');
        premier = false;
        if (joli) indenter(s, niveau + 1);
        ecrire(s, e, joli, niveau + 1);
      }
      // `premier` still true means no element was written, so an empty array stays "[]" in the
      // indented form too.
      if (joli && !premier) indenter(s, niveau);
      s.push_back(']');
      return;
    }
    case Json::value_t::object: {
      s.push_back('{');
      bool premier = true;
      for (const auto& [cle, valeur] : v.items()) {
        if (!premier) s.push_back(',');
        premier = false;
        if (joli) indenter(s, niveau + 1);
        ecrire_chaine_json(s, cle);
        s.push_back(':');
        if (joli) s.push_back(' ');
        ecrire(s, valeur, joli, niveau + 1);
      }
      if (joli && !premier) indenter(s, niveau);
      s.push_back('}');
      return;
    }
  }
}

}  // namespace

void ecrire_nombre_flottant(std::string& s, double x) {
  if (!std::isfinite(x)) {
    s += "null";
    return;
  }
  // signbit and not x < 0, so that negative zero keeps its sign and gives "-0.0".
  if (std::signbit(x)) s.push_back('-');
  x = std::fabs(x);
  if (x == 0) {
    s += "0.0";
    return;
  }
  // The shortest round-trip digits, in the scientific form d.ddde±XX; no allocation, as
  // a record holds tens of thousands of dates.
  char tampon[40];
  auto r = std::to_chars(tampon, tampon + sizeof tampon, x, std::chars_format::scientific);
  const char* e = std::find(tampon, r.ptr, 'e');
  // The shortest round-trip form of a double has at most 17 significant digits.
  char chiffres[24];
  std::size_t n = 0;
  for (const char* c = tampon; c < e; ++c)
    if (*c != '.') chiffres[n++] = *c;
  int exposant = 0;
  // from_chars refuses a leading '+', so it is stepped over; a '-' is kept and read as the sign.
  std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exposant);
  const std::string_view ch(chiffres, n);
  if (x >= 1e-5 && x < 1e16) {
    const auto ni = static_cast<int>(n);
    // 0.000015 has digits 15 and exponent -5: "0.", four zeros, then 15.
    if (exposant < 0) {
      s += "0.";
      s.append(static_cast<std::size_t>(-exposant - 1), '0');
      s += ch;
    } else if (exposant + 1 >= ni) {
      // 1200 has digits 12 and exponent 3: two zeros fill up to the point, giving "1200.0".
      s += ch;
      s.append(static_cast<std::size_t>(exposant + 1 - ni), '0');
      s += ".0";
    } else {
      // 123.45 has digits 12345 and exponent 2: the point goes after the third digit.
      s += ch.substr(0, static_cast<std::size_t>(exposant + 1));
      s.push_back('.');
      s += ch.substr(static_cast<std::size_t>(exposant + 1));
    }
    return;
  }
  s.push_back(ch[0]);
  if (n > 1) {
    s.push_back('.');
    s += ch.substr(1);
  }
  s.push_back('e');
  s.push_back(exposant < 0 ? '-' : '+');
  // Written again from the number because to_chars pads the exponent to two digits: 1.5e-07 there,
  // 1.5e-7 here.
  char ex[8];
  s.append(ex, std::to_chars(ex, ex + sizeof ex, exposant < 0 ? -exposant : exposant).ptr);
}

void ecrire_chaine_json(std::string& s, std::string_view texte) {
  s.push_back('"');
  // Read as unsigned: where char is signed, bytes from 0x80 up would compare as negative.
  const auto* p = reinterpret_cast<const unsigned char*>(texte.data());
  std::size_t n = texte.size();
  for (std::size_t i = 0; i < n;) {
    // Runs of bytes written as they are go in one append.
    std::size_t j = i;
    while (j < n && p[j] >= 0x20 && p[j] < 0x80 && p[j] != '"' && p[j] != '\\') ++j;
    if (j > i) {
      s.append(texte.data() + i, j - i);
      i = j;
      continue;
    }
    unsigned char c = p[i];
    if (c >= 0x80) {
      std::size_t l = longueur_utf8(texte.substr(i));
      if (l == 0) {
        // One replacement for one bad byte, then a fresh start at the next, so valid text after it
        // is kept.
        s += "\xEF\xBF\xBD";
        ++i;
      } else {
        s.append(texte.data() + i, l);
        i += l;
      }
      continue;
    }
    ++i;
    switch (c) {
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      case '\b': s += "\\b"; break;
      case '\t': s += "\\t"; break;
      case '\n': s += "\\n"; break;
      case '\f': s += "\\f"; break;
      case '\r': s += "\\r"; break;
      default:
        if (c < 0x20) {
          s += "\\u00";
          s.push_back(HEX[c >> 4]);
          s.push_back(HEX[c & 0xF]);
        } else {
          s.push_back(static_cast<char>(c));
        }
    }
  }
  s.push_back('"');
}

std::string ecrire_json(const Json& valeur) {
  std::string s;
  ecrire(s, valeur, false, 0);
  return s;
}

std::string ecrire_json_joli(const Json& valeur) {
  std::string s;
  ecrire(s, valeur, true, 0);
  return s;
}
