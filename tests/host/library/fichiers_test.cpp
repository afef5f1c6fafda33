/*
 * Covers operations on files outside the cache: measuring, permanent deletion, building file
 * addresses and showing a file in the desktop's file manager. The first three are checked on
 * temporary files or plain strings. The last one runs over D-Bus: a test service on a private bus
 * answers to the file manager's name, stores what it receives in a Recu, and the test then
 * compares that with the address expected for the path.
 */
#include "library/fichiers.hpp"

#include <gio/gio.h>

#include "library/aide_bibliotheque.hpp"

namespace fs = std::filesystem;

TEST(Fichiers, taille_d_un_fichier) {
  aide::Bac bac;
  aide::Bac::ecrire(bac.racine() / "vide.mp3", "");
  aide::Bac::ecrire(bac.racine() / "cinq.mp3", "12345");
  fs::create_symlink(bac.racine() / "cinq.mp3", bac.racine() / "lien.mp3");
  // An empty file has size 0, which must stay distinct from the null given for a missing one. The
  // link reports its target's 5 bytes, not its own length.
  EXPECT_EQ(taille_fichier((bac.racine() / "vide.mp3").string()), 0u);
  EXPECT_EQ(taille_fichier((bac.racine() / "cinq.mp3").string()), 5u);
  EXPECT_EQ(taille_fichier((bac.racine() / "lien.mp3").string()), 5u);
  EXPECT_EQ(taille_fichier((bac.racine() / "absent.mp3").string()), std::nullopt);
  EXPECT_EQ(taille_fichier(""), std::nullopt);
}

TEST(Fichiers, suppression_definitive_d_un_fichier_seulement) {
  aide::Bac bac;
  fs::path f = bac.racine() / "a.mp3";
  aide::Bac::ecrire(f, "x");
  EXPECT_TRUE(aide::executer(supprimer_fichier_disque(f.string())));
  EXPECT_FALSE(fs::exists(f));

  auto encore = aide::executer(supprimer_fichier_disque(f.string()));
  ASSERT_FALSE(encore);
  EXPECT_EQ(encore.erreur(), "Impossible de supprimer le fichier : No such file or directory (os error 2)");

  // The folder is empty, so a plain rmdir would succeed; the refusal must come from its being a
  // folder.
  fs::path dossier = bac.racine() / "vide";
  fs::create_directory(dossier);
  auto r = aide::executer(supprimer_fichier_disque(dossier.string()));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur().rfind("Impossible de supprimer le fichier : ", 0), 0u);
  EXPECT_TRUE(fs::is_directory(dossier));
}

TEST(Fichiers, adresses_pour_le_gestionnaire_de_fichiers) {
  // The space and the # are percent-encoded, while slashes stay. An unescaped # would start a
  // fragment and cut the address short.
  EXPECT_EQ(uri_fichier("/m/Mes chansons/a#1.mp3"), "file:///m/Mes%20chansons/a%231.mp3");
  EXPECT_EQ(uri_dossier_parent("/m/Mes chansons/a#1.mp3"), "file:///m/Mes%20chansons");
  // The root has no parent and gives its own address.
  EXPECT_EQ(uri_dossier_parent("/"), "file:///");
}

namespace {

// The argument types, an array of strings and then a string, must agree with the "(as&s)" format
// used to unpack the call.
constexpr const char* INTERFACE_GESTIONNAIRE = R"(<node><interface name="org.freedesktop.FileManager1">
  <method name="ShowItems"><arg type="as" name="URIs" direction="in"/><arg type="s" name="StartupId" direction="in"/></method>
</interface></node>)";

// Filled by show_items through its user data pointer; appele is what ends the test's wait.
struct Recu {
  std::vector<std::string> uris;
  std::string demarrage;
  bool appele = false;
};

void show_items(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* methode, GVariant* parametres,
                GDBusMethodInvocation* invocation, gpointer donnees) {
  auto* recu = static_cast<Recu*>(donnees);
  if (std::string(methode) == "ShowItems") {
    GVariantIter* iter = nullptr;
    const gchar* demarrage = nullptr;
    // The iterator is newly allocated and must be freed, whereas the "&s" strings are borrowed
    // from parametres, hence the copies into std::string.
    g_variant_get(parametres, "(as&s)", &iter, &demarrage);
    const gchar* uri = nullptr;
    while (g_variant_iter_next(iter, "&s", &uri)) recu->uris.push_back(uri);
    g_variant_iter_free(iter);
    recu->demarrage = demarrage;
    recu->appele = true;
  }
  // An empty reply completes the call; without it a caller waiting for an answer would be held
  // until its timeout.
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

}  // namespace

// A stand-in file manager on a private session bus: the path reaches it as a message
// argument, whatever characters it holds.
TEST(Fichiers, emplacement_par_le_gestionnaire_de_fichiers) {
  GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
  // Starting the bus also points DBUS_SESSION_BUS_ADDRESS at it, so session bus calls from the
  // tested code arrive here and not on the desktop.
  g_test_dbus_up(bus);
  GError* e = nullptr;
  GDBusConnection* service = g_dbus_connection_new_for_address_sync(
      g_test_dbus_get_bus_address(bus),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &e);
  ASSERT_TRUE(service) << (e ? e->message : "");
  GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(INTERFACE_GESTIONNAIRE, nullptr);
  Recu recu;
  GDBusInterfaceVTable vtable{show_items, nullptr, nullptr, {}};
  // The object is registered before the name is requested, so a caller that finds the name also
  // finds the object. recu is passed by address and must outlive the connection.
  g_dbus_connection_register_object(service, "/org/freedesktop/FileManager1", info->interfaces[0], &vtable, &recu,
                                    nullptr, nullptr);
  GVariant* nom = g_dbus_connection_call_sync(service, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "RequestName",
                                              g_variant_new("(su)", "org.freedesktop.FileManager1", 4u), nullptr,
                                              G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &e);
  ASSERT_TRUE(nom) << (e ? e->message : "");
  g_variant_unref(nom);

  // Quotes, spaces and shell characters would break a command line; the path has to arrive as a
  // single, unchanged item.
  const std::string chemin = "/m/Mes chansons/\"a\" ; rm -rf ~ $(x).mp3";
  EXPECT_TRUE(emplacement_fichier(chemin));
  // Incoming calls are dispatched by the main context, so it has to be run by hand here. TRUE
  // blocks until something happens, and the count bounds the number of turns.
  for (int i = 0; i < 10000 && !recu.appele; ++i) g_main_context_iteration(nullptr, TRUE);
  ASSERT_TRUE(recu.appele);
  EXPECT_EQ(recu.uris, std::vector<std::string>{uri_fichier(chemin)});
  EXPECT_EQ(recu.demarrage, "");

  g_dbus_node_info_unref(info);
  // The service drops its connection before the bus is stopped.
  g_object_unref(service);
  g_test_dbus_down(bus);
  g_object_unref(bus);
}
