// Windows: the page's view, its window, the window commands the page sends, and the moves
// and resizes that continue the page's last button press.
#include <optional>

#include "cadre/jalons.hpp"
#include "interne.hpp"

namespace cadre {

namespace {
// Indexed directly by WebKitLoadEvent, so the order must follow that enum: started 0, redirected
// 1, committed 2, finished 3.
constexpr std::string_view ETAPES_CHARGEMENT[] = {"chargement commencé", "chargement redirigé", "chargement engagé",
                                                  "chargement fini"};
}  // namespace

// Builds the web view and starts loading its page before any GtkWindow exists; creer puts the view
// into a window afterwards. The handlers keep the raw address of the Fenetre, which does not
// change while its unique_ptr is moved from holder to holder, so the object must not be replaced
// by a copy.
std::unique_ptr<Fenetre> Application::Impl::preparer_vue(const ConfigFenetre& c) {
  auto f = std::make_unique<Fenetre>();
  f->label = c.label;
  f->impl = this;
  auto gestion = posseder(webkit_user_content_manager_new());
  brancher_pont(gestion.get(), f.get(), c);
  // The player starts sound without a click: the next track, the second voice of a
  // crossfade, files opened from the file manager.
  auto politiques = posseder(webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  // The context, content manager, automation flag and policies can only be given at construction,
  // hence g_object_new with properties. The view starts as a floating widget, which the overlay
  // takes over when creer adds it.
  f->vue = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web.get(), "user-content-manager",
                                        gestion.get(), "is-controlled-by-automation", options.automation ? TRUE : FALSE,
                                        "website-policies", politiques.get(), nullptr));
  WebKitSettings* reglages = webkit_web_view_get_settings(f->vue);
  webkit_settings_set_enable_developer_extras(reglages, options.outils_developpement);
  webkit_settings_set_enable_write_console_messages_to_stdout(reglages, options.console_sur_sortie);
  webkit_settings_set_media_playback_requires_user_gesture(reglages, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(reglages, FALSE);
  // With agent_pages empty, WebKit keeps its own user agent.
  if (!options.agent_pages.empty()) webkit_settings_set_user_agent(reglages, options.agent_pages.c_str());
  // An alpha of 0 only makes the page's background see-through; the desktop shows behind it once
  // creer has also given the window an RGBA visual.
  if (c.transparent) {
    GdkRGBA transparent{0, 0, 0, 0};
    webkit_web_view_set_background_color(f->vue, &transparent);
  }

  // TRUE means the decision was taken here, FALSE leaves it to WebKit's default. Navigations
  // inside the application are accepted and the others refused, including every request for a new
  // window, even one for an application page.
  g_signal_connect(f->vue, "decide-policy", G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType t, gpointer i) -> gboolean {
                     // Once responses are set aside, the remaining types are both navigation
                     // decisions, which the cast below depends on.
                     if (t == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
                     auto* impl = static_cast<Impl*>(i);
                     if (impl->options.automation && impl->options.navigation_libre) return FALSE;
                     auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(d));
                     const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                     // A missing address becomes an empty string, which matches no accepted prefix
                     // and is therefore refused.
                     std::string_view u = uri ? uri : "";
                     if (t == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
                         (u.starts_with(ORIGINE_APP) || u == "about:blank" || u == "about:srcdoc")) {
                       webkit_policy_decision_use(d);
                       return TRUE;
                     }
                     // The application's view never leaves the application: a followed web
                     // link opens in the system browser instead.
                     webkit_policy_decision_ignore(d);
                     // The gesture test keeps a script or a redirect from opening the system
                     // browser by itself. A null uri cannot get this far, since the empty string
                     // fails both prefix tests.
                     if ((u.starts_with("https://") || u.starts_with("http://")) &&
                         webkit_navigation_action_is_user_gesture(action))
                       g_app_info_launch_default_for_uri(uri, nullptr, nullptr);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(f->vue, "close", G_CALLBACK(+[](WebKitWebView*, gpointer d) {
                     // Destroying the window directly emits no delete-event, so the application's
                     // close handler is not consulted on this path.
                     gtk_widget_destroy(GTK_WIDGET(static_cast<Fenetre*>(d)->fenetre));
                   }),
                   f.get());
  g_signal_connect(f->vue, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) -> gboolean {
                     return TRUE;  // the browser's own menu never opens
                   }),
                   nullptr);
  // Keeps what GTK needs to begin a move or a resize: button, root coordinates and time. The
  // page's command arrives as a later message, when the event itself is gone. FALSE lets the press
  // continue to the page.
  g_signal_connect(f->vue, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer d) -> gboolean {
                     auto* fe = static_cast<Fenetre*>(d);
                     fe->bouton = e->button;
                     fe->x_racine = e->x_root;
                     fe->y_racine = e->y_root;
                     fe->instant = e->time;
                     return FALSE;
                   }),
                   f.get());
  // The replies a page never read go with it.
  g_signal_connect(f->vue, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent e, gpointer i) {
                     if (e == WEBKIT_LOAD_STARTED) static_cast<Impl*>(i)->reponses_differees.oublier(v);
                   }),
                   this);
  if (jalons_actifs())
    g_signal_connect(f->vue, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer) {
                       jalon(ETAPES_CHARGEMENT[e]);
                     }),
                     nullptr);
  // ORIGINE_APP is joined to the path with nothing in between, so one leading slash is dropped:
  // "/index.html" and "index.html" give the same address.
  std::string url = std::string(ORIGINE_APP) + (c.url.starts_with("/") ? c.url.substr(1) : c.url);
  webkit_web_view_load_uri(f->vue, url.c_str());
  return f;
}

namespace {

// Tells the page, at each change, whether anyone can be looking at its window: focused,
// minimised, shown. Its endless motion rests while not, which keeps WebKit from redrawing
// the whole window for every frame of it.
void signaler_etat(Fenetre* f) {
  const bool actif = gtk_window_is_active(f->fenetre);
  const bool reduite = (f->etat & GDK_WINDOW_STATE_ICONIFIED) != 0;
  // Both GTK's own flag and the last state reported for the window must agree before it counts as
  // visible.
  const bool visible = gtk_widget_get_visible(GTK_WIDGET(f->fenetre)) && !(f->etat & GDK_WINDOW_STATE_WITHDRAWN);
  // Packs the three answers into one number, so that one comparison detects a change in any of
  // them: focused and visible gives 1 + 4 = 5, minimised but still visible gives 2 + 4 = 6.
  const int code = (actif ? 1 : 0) | (reduite ? 2 : 0) | (visible ? 4 : 0);
  auto* signale = static_cast<int*>(g_object_get_data(G_OBJECT(f->fenetre), "cadre-etat-signale"));
  if (!signale) {
    // The codes run from 0 to 7, so -1 makes the first call always report. The number is attached
    // to the GTK window, which frees it through the given function when it goes.
    signale = new int(-1);
    g_object_set_data_full(G_OBJECT(f->fenetre), "cadre-etat-signale", signale, [](gpointer d) { delete static_cast<int*>(d); });
  }
  // Several signals can lead here for one change, for example show followed by a window state
  // event; only the first with a new code reaches the page.
  if (*signale == code) return;
  *signale = code;
  auto booleen = [](bool v) { return v ? "true" : "false"; };
  f->impl->emettre("cadre://etat-fenetre",
                   "{\"label\":" + texte_json(f->label) + ",\"focused\":" + booleen(actif) + ",\"minimized\":" +
                       booleen(reduite) + ",\"visible\":" + booleen(visible) + "}",
                   f->label);
}

}  // namespace

// Returns false, with nothing created, when the label is already in use. Otherwise it dresses a
// new GTK window from the configuration, connects its signals, registers it and shows it if asked.
bool Application::Impl::creer(const ConfigFenetre& c) {
  if (trouver(c.label)) return false;
  // A view prepared ahead is used only for the window whose label it carries; for any other label
  // it stays in vue_avancee and a new one is built.
  auto f = vue_avancee && vue_avancee->label == c.label ? std::move(vue_avancee) : preparer_vue(c);
  GtkWidget* w = gtk_application_window_new(app);
  f->fenetre = GTK_WINDOW(w);
  gtk_window_set_title(f->fenetre, c.titre.c_str());
  gtk_window_set_default_size(f->fenetre, static_cast<int>(c.largeur), static_cast<int>(c.hauteur));
  if (c.centre) gtk_window_set_position(f->fenetre, GTK_WIN_POS_CENTER);
  gtk_window_set_decorated(f->fenetre, c.decorations);
  // A window of fixed size keeps its given size: GTK would size a non-resizable window to
  // its page's natural size instead, which a web view puts at 200 pixels high at least.
  if (!c.redimensionnable) {
    // Equal minimum and maximum pin the size: 300 by 120 leaves GTK no other size to choose.
    GdkGeometry g{};
    g.min_width = g.max_width = static_cast<int>(c.largeur);
    g.min_height = g.max_height = static_cast<int>(c.hauteur);
    gtk_window_set_geometry_hints(f->fenetre, nullptr, &g, GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  }
  gtk_window_set_skip_taskbar_hint(f->fenetre, !c.barre_taches);
  gtk_window_set_skip_pager_hint(f->fenetre, !c.barre_taches);
  if (c.toujours_dessus) gtk_window_set_keep_above(f->fenetre, TRUE);
  if (c.largeur_min || c.hauteur_min) {
    GdkGeometry g{};
    // When only one of the two minimums is given, the other becomes 0, which imposes no limit in
    // that direction.
    g.min_width = static_cast<int>(c.largeur_min.value_or(0));
    g.min_height = static_cast<int>(c.hauteur_min.value_or(0));
    gtk_window_set_geometry_hints(f->fenetre, nullptr, &g, GDK_HINT_MIN_SIZE);
  }
  if (c.transparent) {
    // The visual has to be set before the window is realized, further down. Without an RGBA visual
    // on the screen the default one stays. App-paintable keeps GTK from painting its own
    // background under the page.
    if (GdkVisual* v = gdk_screen_get_rgba_visual(gtk_widget_get_screen(w))) gtk_widget_set_visual(w, v);
    gtk_widget_set_app_paintable(w, TRUE);
  }

  g_signal_connect(w, "window-state-event", G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* e, gpointer d) -> gboolean {
                     auto* fe = static_cast<Fenetre*>(d);
                     // Stored before reporting, since signaler_etat reads etat; the window
                     // commands read it later as well.
                     fe->etat = e->new_window_state;
                     signaler_etat(fe);
                     return FALSE;
                   }),
                   f.get());
  g_signal_connect(w, "notify::is-active", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer d) {
                     signaler_etat(static_cast<Fenetre*>(d));
                   }),
                   f.get());
  // Connected after the default handling, so the visibility flag signaler_etat reads already has
  // its new value.
  for (const char* s : {"show", "hide"})
    g_signal_connect_after(w, s, G_CALLBACK(+[](GtkWidget*, gpointer d) { signaler_etat(static_cast<Fenetre*>(d)); }),
                           f.get());
  g_signal_connect(w, "configure-event", G_CALLBACK(+[](GtkWidget*, GdkEventConfigure* e, gpointer d) -> gboolean {
                     auto* fe = static_cast<Fenetre*>(d);
                     // This event also comes when the window merely moves; comparing with the last
                     // size keeps moves from being sent as resizes.
                     if (e->width != fe->largeur || e->height != fe->hauteur) {
                       fe->largeur = e->width;
                       fe->hauteur = e->height;
                       // GTK counts in logical pixels while the page is told device pixels: a
                       // width of 800 at scale 2 is sent as 1600.
                       int echelle = gtk_widget_get_scale_factor(GTK_WIDGET(fe->fenetre));
                       fe->impl->emettre("cadre://resize",
                                         "{\"label\":" + texte_json(fe->label) + ",\"width\":" + std::to_string(e->width * echelle) +
                                             ",\"height\":" + std::to_string(e->height * echelle) + "}",
                                         fe->label);
                     }
                     return FALSE;
                   }),
                   f.get());
  // A close asked by the system or by the page: the application's handler may keep it.
  g_signal_connect(w, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer d) -> gboolean {
                     auto* fe = static_cast<Fenetre*>(d);
                     auto& g = fe->impl->evenements_fenetre;
                     // TRUE keeps the window open. With no handler installed the result is FALSE
                     // and GTK goes on to destroy the window.
                     return g && g(fe->label, EvenementFenetre::fermeture_demandee);
                   }),
                   f.get());
  g_signal_connect(w, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* fe = static_cast<Fenetre*>(d);
                     // The order matters: the first two calls still need the label and the view,
                     // and the erase frees the Fenetre that fe points to, so nothing may use fe
                     // after it.
                     fe->impl->detruire_enfants_de(fe->label);
                     fe->impl->reponses_differees.oublier(fe->vue);
                     fe->impl->fenetres.erase(fe->label);
                   }),
                   f.get());

  // The page fills the overlay; child views, when there are any, lie over it.
  f->calque = GTK_OVERLAY(gtk_overlay_new());
  gtk_container_add(GTK_CONTAINER(f->calque), GTK_WIDGET(f->vue));
  gtk_container_add(GTK_CONTAINER(w), GTK_WIDGET(f->calque));
  // From here the map owns the Fenetre and f is empty, so only w may be used below. Registering
  // comes before showing, so the window is already in fenetres when the signals of its first
  // display run.
  fenetres.emplace(c.label, std::move(f));
  // A window configured as hidden is only realized: it gets its native window but stays off the
  // screen until it is shown.
  if (c.visible) gtk_widget_show_all(w);
  else gtk_widget_realize(w);
  jalon("fenêtre montrée");
  return true;
}

// Replaces the previous handler. The delete-event handler looks it up at each close, so it also
// applies to windows created earlier.
void Application::evenements_fenetre(GestionnaireFenetres g) { impl_->evenements_fenetre = std::move(g); }

// ---------------------------------------------------------------------------------------
// Window commands: "plugin:window|<name>"

namespace {

using Json = nlohmann::json;
// A command's answer as JSON text; a refusal travels as plugins::EchecPlugin.
using CommandeFenetre = std::string (*)(Fenetre&, const Json& args);

// The reply of commands that have nothing to return. In the table, "call, NUL" runs the call first
// and then yields this text.
const std::string NUL = "null";
std::string booleen(bool v) { return v ? "true" : "false"; }

// Names are matched exactly, capitals included: "NorthEast" gives the north-east edge, while
// "northeast" or an empty text gives no edge.
std::optional<GdkWindowEdge> bord(std::string_view d) {
  static constexpr std::pair<std::string_view, GdkWindowEdge> BORDS[] = {
      {"North", GDK_WINDOW_EDGE_NORTH},         {"South", GDK_WINDOW_EDGE_SOUTH},
      {"East", GDK_WINDOW_EDGE_EAST},           {"West", GDK_WINDOW_EDGE_WEST},
      {"NorthEast", GDK_WINDOW_EDGE_NORTH_EAST}, {"NorthWest", GDK_WINDOW_EDGE_NORTH_WEST},
      {"SouthEast", GDK_WINDOW_EDGE_SOUTH_EAST}, {"SouthWest", GDK_WINDOW_EDGE_SOUTH_WEST},
  };
  for (auto& [n, b] : BORDS)
    if (n == d) return b;
  return std::nullopt;
}

// {"value": {"width", "height"}} or {"value": {"data": {"width", "height"}}}.
std::pair<int, int> taille_demandee(const Json& args) {
  // v is a local copy that d refers into, so it must live as long as d. An absent field counts as
  // 0 and fractions are cut: a width of 800.7 becomes 800.
  auto v = args.value("value", Json::object());
  auto& d = v.contains("data") ? v["data"] : v;
  return {static_cast<int>(d.value("width", 0.0)), static_cast<int>(d.value("height", 0.0))};
}

std::string taille_physique(Fenetre& f, const Json&) {
  int l = 0, h = 0;
  gtk_window_get_size(f.fenetre, &l, &h);
  int e = gtk_widget_get_scale_factor(GTK_WIDGET(f.fenetre));
  return "{\"width\":" + std::to_string(l * e) + ",\"height\":" + std::to_string(h * e) + "}";
}

// Keys are the command names without their plugin prefix, and each function returns JSON text
// ready to send. The keys are views on string literals, which last for the whole process.
const std::map<std::string_view, CommandeFenetre, std::less<>> COMMANDES_FENETRE = {
    {"close", [](Fenetre& f, const Json&) { return gtk_window_close(f.fenetre), NUL; }},
    {"destroy", [](Fenetre& f, const Json&) { return gtk_widget_destroy(GTK_WIDGET(f.fenetre)), NUL; }},
    {"minimize", [](Fenetre& f, const Json&) { return gtk_window_iconify(f.fenetre), NUL; }},
    {"unminimize", [](Fenetre& f, const Json&) { return gtk_window_deiconify(f.fenetre), NUL; }},
    {"maximize", [](Fenetre& f, const Json&) { return gtk_window_maximize(f.fenetre), NUL; }},
    {"unmaximize", [](Fenetre& f, const Json&) { return gtk_window_unmaximize(f.fenetre), NUL; }},
    {"toggle_maximize",
     [](Fenetre& f, const Json&) {
       // etat holds what the last window-state-event reported, not what was last requested; the
       // outcome of this request comes back through that event.
       if (f.etat & GDK_WINDOW_STATE_MAXIMIZED) gtk_window_unmaximize(f.fenetre);
       else gtk_window_maximize(f.fenetre);
       return NUL;
     }},
    {"is_maximized", [](Fenetre& f, const Json&) { return booleen(gtk_window_is_maximized(f.fenetre)); }},
    {"is_minimized", [](Fenetre& f, const Json&) { return booleen(f.etat & GDK_WINDOW_STATE_ICONIFIED); }},
    {"is_fullscreen", [](Fenetre& f, const Json&) { return booleen(f.etat & GDK_WINDOW_STATE_FULLSCREEN); }},
    {"is_visible", [](Fenetre& f, const Json&) { return booleen(gtk_widget_get_visible(GTK_WIDGET(f.fenetre))); }},
    {"is_focused", [](Fenetre& f, const Json&) { return booleen(gtk_window_is_active(f.fenetre)); }},
    {"set_fullscreen",
     [](Fenetre& f, const Json& args) {
       // An absent value counts as false and so leaves fullscreen.
       if (args.value("value", false)) gtk_window_fullscreen(f.fenetre);
       else gtk_window_unfullscreen(f.fenetre);
       return NUL;
     }},
    {"start_dragging",
     [](Fenetre& f, const Json&) {
       // Continues the last press recorded by the view's button-press-event handler, as the page's
       // message carries no pointer data of its own.
       gtk_window_begin_move_drag(f.fenetre, static_cast<gint>(f.bouton), static_cast<gint>(f.x_racine),
                                  static_cast<gint>(f.y_racine), f.instant);
       return NUL;
     }},
    {"start_resize_dragging",
     [](Fenetre& f, const Json& args) {
       auto b = bord(args.value("value", std::string()));
       // Also reached when no direction was sent, since the default is an empty text. The plugin
       // handler turns the exception into an error reply.
       if (!b) throw plugins::EchecPlugin("unknown resize direction");
       gtk_window_begin_resize_drag(f.fenetre, *b, static_cast<gint>(f.bouton), static_cast<gint>(f.x_racine),
                                    static_cast<gint>(f.y_racine), f.instant);
       return NUL;
     }},
    {"show", [](Fenetre& f, const Json&) { return gtk_widget_show_all(GTK_WIDGET(f.fenetre)), NUL; }},
    {"hide", [](Fenetre& f, const Json&) { return gtk_widget_hide(GTK_WIDGET(f.fenetre)), NUL; }},
    {"set_focus", [](Fenetre& f, const Json&) { return gtk_window_present(f.fenetre), NUL; }},
    {"set_title",
     [](Fenetre& f, const Json& args) {
       return gtk_window_set_title(f.fenetre, args.value("value", std::string()).c_str()), NUL;
     }},
    {"set_always_on_top",
     [](Fenetre& f, const Json& args) { return gtk_window_set_keep_above(f.fenetre, args.value("value", false)), NUL; }},
    {"set_size",
     [](Fenetre& f, const Json& args) {
       auto [l, h] = taille_demandee(args);
       return gtk_window_resize(f.fenetre, l, h), NUL;
     }},
    {"set_min_size",
     [](Fenetre& f, const Json& args) {
       auto [l, h] = taille_demandee(args);
       // The flag passed below tells GTK to read just the two minimum fields; the others stay
       // zeroed and have no effect.
       GdkGeometry g{};
       g.min_width = l;
       g.min_height = h;
       gtk_window_set_geometry_hints(f.fenetre, nullptr, &g, GDK_HINT_MIN_SIZE);
       return NUL;
     }},
    {"inner_size", taille_physique},
    {"outer_size", taille_physique},
    {"scale_factor",
     [](Fenetre& f, const Json&) { return std::to_string(gtk_widget_get_scale_factor(GTK_WIDGET(f.fenetre))) + ".0"; }},
};

}  // namespace

// Registers the handler behind the "window" prefix. Its result tells whether the command was
// recognised: true once a reply has been given, even an error, and false for a name absent from
// the table, which gets no reply here.
void Application::Impl::installer_plugin_fenetre() {
  plugins["window"] = [this](Appel& a) {
    auto args = cadre::plugins::arguments(a);
    // A command may name another window by its label; without one it acts on the window it came
    // from.
    Fenetre* f = trouver(args.value("label", a.fenetre));
    if (!f) {
      a.reponse.erreur("window not found");
      return true;
    }
    auto it = COMMANDES_FENETRE.find(cadre::plugins::nom_commande(a));
    if (it == COMMANDES_FENETRE.end()) return false;
    try {
      // The command finishes before its reply is sent. After "destroy" the Fenetre behind f has
      // been erased by the destroy handler, so f must not be read from here on.
      a.reponse.ok(it->second(*f, args));
    } catch (const cadre::plugins::EchecPlugin& e) {
      a.reponse.erreur(e.what());
    }
    return true;
  };
}

}  // namespace cadre
