#include "message_pont.hpp"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include "shell/commandes.hpp"

using namespace std::string_literals;

namespace {

struct Lu {
  bool pris = false;
  cadre::Appel appel;
};

// The text as a value of the page's engine, read as the bridge reads a message.
Lu lire(const std::string& texte) {
  JSCContext* ctx = jsc_context_new();
  GBytes* octets = g_bytes_new(texte.data(), texte.size());
  JSCValue* v = jsc_value_new_string_from_bytes(ctx, octets);
  g_bytes_unref(octets);
  Lu lu;
  lu.pris = cadre::detail::lire_message(v, "cle", lu.appel);
  g_object_unref(v);
  g_object_unref(ctx);
  return lu;
}

}  // namespace

TEST(MessagePont, lecture_du_texte_poste) {
  struct Cas {
    std::string texte;
    bool octets;
    std::string commande, args;
  } cas[] = {
      {"cle0pause_raduveva\x1f{\"id\":1}", false, "pause_raduveva", "{\"id\":1}"},
      {"cle1sauvegarder_file_attente\x1f", true, "sauvegarder_file_attente", "{}"},
      {"cle0sans_separateur", false, "sans_separateur", "{}"},
      {"cle0\x1f[1]", false, "", "[1]"},
      {"cle0plugin:app|name\x1f{\"a\":\"b\x1f" "c\"}", false, "plugin:app|name", "{\"a\":\"b\x1f" "c\"}"},
      {"cle0\xc3\xa9t\xc3\xa9\x1f{}", false, "\xc3\xa9t\xc3\xa9", "{}"},
      // U+0000 is part of the text like any other character, in the name and in the arguments.
      {"cle0charger_preferences\0x\x1f{}"s, false, "charger_preferences\0x"s, "{}"},
      {"cle0\0charger_preferences"s, false, "\0charger_preferences"s, "{}"},
      {"cle0sauvegarder_file_attente\x1f{\"contenu\":\"a\0b\"}"s, false, "sauvegarder_file_attente",
       "{\"contenu\":\"a\0b\"}"s},
  };
  for (const auto& c : cas) {
    auto lu = lire(c.texte);
    ASSERT_TRUE(lu.pris) << c.texte;
    EXPECT_EQ(lu.appel.octets, c.octets) << c.texte;
    EXPECT_EQ(lu.appel.commande, c.commande) << c.texte;
    EXPECT_EQ(lu.appel.args, c.args) << c.texte;
  }
  // A name cut at its U+0000 would run the command before it: whole, it names none.
  EXPECT_EQ(commandes::indice_commande(lire("cle0charger_preferences\0x"s).appel.commande), -1);
}

TEST(MessagePont, sans_la_cle_rien_n_est_lu) {
  for (std::string texte : {"", "cl", "cle", "clf0charger_preferences", "CLE0charger_preferences"})
    EXPECT_FALSE(lire(texte).pris) << texte;
  EXPECT_FALSE(lire("\0cle0charger_preferences"s).pris);
  JSCContext* ctx = jsc_context_new();
  JSCValue* nombre = jsc_value_new_number(ctx, 1);
  cadre::Appel appel;
  EXPECT_FALSE(cadre::detail::lire_message(nombre, "cle", appel));
  g_object_unref(nombre);
  g_object_unref(ctx);
}
