#pragma once
// The floating widget: a small always-on-top window that stands in for the hidden main
// window while music plays. The two windows only talk through events; the host shows and
// hides them.
#include <cadre/application.hpp>

#include <string>

#include "common/commande.hpp"

namespace commandes::cmd {

struct activer_widget { COMMANDE(activer_widget, tache); SANS_ARGUMENTS; };
struct quitter_widget { COMMANDE(quitter_widget, tache); SANS_ARGUMENTS; };

}  // namespace commandes::cmd

inline constexpr std::string_view LABEL_WIDGET = "widget";

// The widget window as it is made the first time.
cadre::ConfigFenetre config_fenetre_widget();

// The window-event handler: the main window's close takes the widget with it, so that a
// hidden widget never keeps the process alive; a close of the widget itself only hides it
// and brings the main window back, as the widget's own button does. Answers whether the
// close is kept from happening.
bool fermer_widget_avec_principale(cadre::Application& app, const std::string& label, cadre::EvenementFenetre e);

// Registers the two commands' bodies and the window-event handler.
void enregistrer_commandes_widget(cadre::Application& app);
