// The application: its start, single instance, the web context of its pages, and the
// windows by label. The bridge, the schemes, the windows and the child views have files of
// their own.
#include "cadre/application.hpp"

#include <random>

#include "cadre/jalons.hpp"
#include "interne.hpp"

namespace cadre {

namespace {

// Carries an application from launch to exit: it keeps the windows by label, prepares the web
// context their pages share and hands later launches to the running instance. The public methods
// are thin: they store handlers in Impl or look windows up there, and executer does the work.
// Handlers and start-up callbacks are therefore registered before executer, which blocks in the
// GTK loop. Its command-line callback creates the configured windows, then runs the start-up
// callbacks. The pointer below lets code without a reference reach the current application.
Application* g_courante = nullptr;

}  // namespace

// Builds 32 hexadecimal digits, each from the low four bits of a fresh draw, so 128 bits in all. A
// draw of 43 gives 43 % 16 = 11, the digit "b".
std::string cle_aleatoire() {
  std::random_device rd;
  std::string cle;
  static constexpr char HEX[] = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) cle += HEX[rd() % 16];
  return cle;
}

// ---------------------------------------------------------------------------------------
// State

Application::Impl::Impl() : cle(cle_aleatoire()) {
  installer_plugin_fenetre();
  installer_plugins_evenement_et_app();
}

// Child views go before the windows and contexts they use.
Application::Impl::~Impl() {
  enfants.clear();
  // GLib source ids are never zero, so zero means no sweep is scheduled. Left in place, the source
  // would stay in the main loop after this object is gone.
  if (balayage_reponses) g_source_remove(balayage_reponses);
}

// The map keeps ownership: the pointer is good only while the window stays in it, and is null for
// an unknown label.
Fenetre* Application::Impl::trouver(std::string_view label) {
  auto it = fenetres.find(label);
  return it == fenetres.end() ? nullptr : it->second.get();
}

bool Application::Impl::vue_de_l_application(WebKitWebView* vue) const {
  if (!vue) return false;
  // The early view is made in executer before any window is in the map, so it has to be recognised
  // separately.
  if (vue_avancee && vue_avancee->vue == vue) return true;
  for (auto& [_, f] : fenetres)
    if (f->vue == vue) return true;
  return false;
}

// Needs contexte and options already set. Runs once, from executer's early start or from the
// command-line callback, and before the first view is made.
void Application::Impl::preparer_web() {
  auto donnees = (contexte.dossier_donnees_web / "donnees").string();
  auto cache = (contexte.dossier_donnees_web / "cache").string();
  auto gestion = posseder(webkit_website_data_manager_new("base-data-directory", donnees.c_str(), "base-cache-directory",
                                                          cache.c_str(), nullptr));
  web = posseder(webkit_web_context_new_with_website_data_manager(gestion.get()));
  webkit_web_context_set_cache_model(web.get(), WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  enregistrer_schemas();
  if (options.automation) autoriser_automation();
}

// ---------------------------------------------------------------------------------------

Application::Application(Contexte contexte, Options options) : impl_(std::make_unique<Impl>()) {
  impl_->contexte = std::move(contexte);
  impl_->options = std::move(options);
  g_courante = this;
}

Application::~Application() {
  // Clears the pointer only if it is still ours: with A then B constructed, destroying A leaves B
  // current.
  if (g_courante == this) g_courante = nullptr;
}

Application* Application::courante() { return g_courante; }

void Application::commandes(Gestionnaire g) { impl_->commandes = std::move(g); }
// Registering a name again replaces its earlier handler.
void Application::plugin(std::string nom, Gestionnaire g) { impl_->plugins[std::move(nom)] = std::move(g); }
void Application::controle_acces(ControleAcces c) { impl_->acces = std::move(c); }
void Application::seconde_instance(std::function<void(std::vector<std::string>, std::string)> r) {
  impl_->seconde = std::move(r);
}
void Application::au_demarrage(std::function<void()> r) { impl_->demarrage.push_back(std::move(r)); }
const Contexte& Application::contexte() const { return impl_->contexte; }
const Options& Application::options() const { return impl_->options; }

void Application::emettre(std::string evenement, std::string charge, std::string fenetre) {
  // The strings move into the closure because the caller may have returned before the main thread
  // runs it.
  sur_thread_principal([i = impl_.get(), e = std::move(evenement), c = std::move(charge), f = std::move(fenetre)] {
    i->emettre(e, c, f);
  });
}

GtkWindow* Application::fenetre_gtk(std::string_view label) const {
  auto* f = impl_->trouver(label);
  return f ? f->fenetre : nullptr;
}
WebKitWebView* Application::vue(std::string_view label) const {
  auto* f = impl_->trouver(label);
  return f ? f->vue : nullptr;
}
bool Application::creer_fenetre(const ConfigFenetre& c) { return impl_->creer(c); }
std::vector<std::string> Application::labels() const {
  std::vector<std::string> r;
  for (auto& [l, _] : impl_->fenetres) r.push_back(l);
  return r;
}

int Application::executer(int argc, char** argv) {
  Impl* i = impl_.get();
  i->decodes.prechauffer(i->contexte.ressources);
  jalon("executer");
  // Without a session bus there is no instance to find: run on our own rather than fail.
  GApplicationFlags drapeaux = G_APPLICATION_HANDLES_COMMAND_LINE;
  bool instance_en_cours = false;
  if (auto bus = posseder(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr))) {
    // Only asks whether the name has an owner, without claiming it; registration happens later, in
    // g_application_run.
    Possede<GVariant, g_variant_unref> r(g_dbus_connection_call_sync(
        bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
        g_variant_new("(s)", i->contexte.identifiant.c_str()), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        nullptr));
    if (r) g_variant_get(r.get(), "(b)", &instance_en_cours);
    jalon("bus de session");
  } else {
    drapeaux = GApplicationFlags(drapeaux | G_APPLICATION_NON_UNIQUE);
  }
  // The first window's view is made and starts loading now, so that WebKit launches its
  // processes while GTK starts and the application registers (which, on a fresh session
  // bus, waits for the desktop portal to be activated). A launch that will hand over to the
  // running instance makes none.
  if (!instance_en_cours && !i->contexte.fenetres.empty()) {
    if (!g_get_prgname() && argc > 0) {
      char* nom = g_path_get_basename(argv[0]);
      g_set_prgname(nom);  // as the application's run would, before GDK reads it
      g_free(nom);
    }
    // Answers false when there is no display, where gtk_init would end the process; web then stays
    // empty.
    if (gtk_init_check(nullptr, nullptr)) {
      jalon("gtk initialisé");
      i->preparer_web();
      jalon("contexte web");
      i->vue_avancee = i->preparer_vue(i->contexte.fenetres.front());
      jalon("chargement demandé");
    }
  }
  auto app = posseder(gtk_application_new(i->contexte.identifiant.c_str(), drapeaux));
  i->app = app.get();
  g_signal_connect(app.get(), "command-line", G_CALLBACK(+[](GApplication*, GApplicationCommandLine* ligne, gpointer d) -> int {
                     auto* impl = static_cast<Impl*>(d);
                     // A later launch arrives here in the first process. Its arguments, program
                     // name included, are copied before the array is freed.
                     if (g_application_command_line_get_is_remote(ligne)) {
                       int n = 0;
                       gchar** args = g_application_command_line_get_arguments(ligne, &n);
                       std::vector<std::string> v(args, args + n);
                       g_strfreev(args);
                       const gchar* dossier = g_application_command_line_get_cwd(ligne);
                       if (impl->seconde) impl->seconde(std::move(v), dossier ? dossier : "");
                       return 0;
                     }
                     if (!impl->demarree) {
                       impl->demarree = true;
                       jalon("ligne de commande");
                       auto& ic = impl->contexte.icone;
                       // The pixbuf borrows the bytes of contexte, which must outlive it. Each row
                       // takes 32 * 4 = 128 bytes.
                       auto icone = posseder(gdk_pixbuf_new_from_data(ic.data(), GDK_COLORSPACE_RGB, TRUE, 8, 32, 32, 32 * 4, nullptr, nullptr));
                       gtk_window_set_default_icon(icone.get());
                       // Already set when the early start succeeded; a second context would not be
                       // the early view's.
                       if (!impl->web) impl->preparer_web();
                       for (auto& c : impl->contexte.fenetres) impl->creer(c);
                       jalon("fenêtres créées");
                       for (auto& r : impl->demarrage) r();
                     }
                     return 0;
                   }),
                   i);
  int statut = g_application_run(G_APPLICATION(app.get()), argc, argv);
  // i->app is a borrowed pointer, cleared before the local owner releases the object on return.
  i->app = nullptr;
  return statut;
}

}  // namespace cadre
