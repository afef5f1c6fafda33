// The Browser tab in the real page with a fake host: what each user action asks of the
// host, and when the native view is kept out of sight.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

const NAVIGATEUR = /^navigateur_/;

function page(reponses = {}) {
  const p = chargerPage({
    reponses: {
      navigateur_afficher: null, navigateur_reafficher: null, navigateur_masquer: null, navigateur_masquer_sans_pause: null,
      navigateur_pauser_video: null, navigateur_precedent: null, navigateur_suivant: null, navigateur_recharger: null,
      navigateur_maj_couleurs: null,
      fetch_info: (a) => ({ title: "Titre " + a.url, thumbnail: null, duration: 10, extractor: "generic",
        qualities: [{ value: "best", label: "Meilleure" }], has_chapters: false, artist: null, ext: "mp4" }),
      raduveva_video: () => new Promise(() => {}),
      sauvegarder_file_attente: null,
      ...reponses,
    },
  });
  // Plain copies: the page's objects come from another realm.
  p.navigateur = () => JSON.parse(JSON.stringify(p.appels.filter((a) => NAVIGATEUR.test(a[0]))));
  p.journal = () => p.document.getElementById("journal").textContent.split("\n").filter(Boolean);
  p.el = (id) => p.document.getElementById(id);
  p.tuile = (nom) => [...p.document.querySelectorAll(".carte-page-depart")].find((e) => e.textContent.trim() === nom);
  p.oublier = () => { p.appels.length = 0; };
  return p;
}

test("une saisie devient une adresse ou une recherche", () => {
  const p = page();
  const cas = [
    ["  exemple.fr  ", "https://exemple.fr"],
    ["ftp://fichiers.exemple.org/a b", "ftp://fichiers.exemple.org/a b"],
    ["http://127.0.0.1:8080/x", "http://127.0.0.1:8080/x"],
    ["chats mignons", "https://www.google.com/search?q=chats%20mignons"],
    ["chats", "https://www.google.com/search?q=chats"],
    ["version1.2", "https://www.google.com/search?q=version1.2"],
    ["a&b.c=d", "https://a&b.c=d"],
    ["   ", null],
  ];
  for (const [saisie, attendu] of cas) {
    assert.strictEqual(p.page(`urlDepuisSaisieNavigateur(${JSON.stringify(saisie)})`), attendu, saisie);
  }
});

test("une tuile ouvre la vue, une autre la fait naviguer; la barre d'adresse sur Entree", async () => {
  const p = page();
  await p.horloge.avancer(0);
  assert.strictEqual(p.tuile("X").dataset.navigateurUrl, "https://x.com/");
  assert.strictEqual(p.document.querySelectorAll(".carte-page-depart").length, 13);
  p.document.documentElement.style.setProperty("--accent-primary", " #123456 ");
  p.document.documentElement.style.setProperty("--text-primary", "#fefefe ");
  p.oublier();
  p.tuile("YouTube").click();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.navigateur().map((a) => a[0]), ["navigateur_maj_couleurs", "navigateur_afficher"]);
  assert.deepStrictEqual(p.navigateur()[0][1], { accent: "#123456", texte: "#fefefe" });
  assert.deepStrictEqual(Object.keys(p.navigateur()[1][1]), ["url", "x", "y", "largeur", "hauteur"]);
  assert.strictEqual(p.navigateur()[1][1].url, "https://www.youtube.com/");
  assert.strictEqual(p.el("navigateur-page-depart").hidden, true);
  assert.strictEqual(p.el("navigateur-conteneur-webview").hidden, false);
  assert.strictEqual(p.el("navigateur-barre-adresse").value, "https://www.youtube.com/");

  p.oublier();
  const barre = p.el("navigateur-barre-adresse");
  barre.value = "exemple.org";
  barre.dispatchEvent(new p.window.KeyboardEvent("keydown", { key: "a" }));
  assert.deepStrictEqual(p.navigateur(), []);
  barre.dispatchEvent(new p.window.KeyboardEvent("keydown", { key: "Enter" }));
  await p.horloge.avancer(0);
  assert.strictEqual(p.navigateur().at(-1)[1].url, "https://exemple.org");
});

test("un affichage refuse est journalise et laisse le conteneur montre", async () => {
  const p = page({ navigateur_afficher: () => { throw "Adresse invalide : il manque le schema (par exemple https://)"; } });
  await p.horloge.avancer(0);
  await p.page("naviguerVersUrlNavigateur('exemple.com')");
  assert.deepStrictEqual(p.journal().slice(-1),
    ["Impossible d'ouvrir le navigateur integre : Adresse invalide : il manque le schema (par exemple https://)"]);
  assert.strictEqual(p.el("navigateur-page-depart").hidden, true);
  assert.strictEqual(p.page("etatNavigateur.pageChargee"), true);
});

test("avant la premiere page, rien n'est demande pour la vue; ensuite les onglets la cachent et la remontrent", async () => {
  const p = page();
  await p.horloge.avancer(0);
  p.oublier();
  p.page("basculerOnglet('telecharger'); basculerOnglet('navigateur'); basculerMode('sombre')");
  p.window.dispatchEvent(new p.window.Event("focus"));
  await p.page("pauserNavigateurVideo()");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.navigateur(), []);

  p.tuile("Vimeo").click();
  await p.horloge.avancer(0);
  p.oublier();
  p.page("basculerOnglet('telecharger')");
  p.window.dispatchEvent(new p.window.Event("focus"));
  p.page("basculerMode('clair')");
  p.page("basculerOnglet('historique')");
  p.page("basculerOnglet('navigateur')");
  p.window.dispatchEvent(new p.window.Event("focus"));
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.navigateur().map((a) => a[0]),
    ["navigateur_masquer_sans_pause", "navigateur_masquer", "navigateur_maj_couleurs", "navigateur_reafficher"]);
  assert.deepStrictEqual(Object.keys(p.navigateur()[3][1]), ["x", "y", "largeur", "hauteur"]);
});

test("les echecs de la vue vont au journal; precedent, suivant et recharger ne disent rien", async () => {
  const refus = (t) => () => { throw t; };
  const p = page({ navigateur_reafficher: refus("r"), navigateur_masquer_sans_pause: refus("m"),
    navigateur_pauser_video: refus("p"), navigateur_precedent: refus("x"), navigateur_suivant: refus("x"),
    navigateur_recharger: refus("x") });
  await p.horloge.avancer(0);
  p.oublier();
  for (const id of ["precedent", "suivant", "recharger"]) p.el("navigateur-btn-" + id).click();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.navigateur().map((a) => a[0]), ["navigateur_precedent", "navigateur_suivant", "navigateur_recharger"]);
  p.tuile("Rumble").click();
  await p.horloge.avancer(0);
  await p.page("reafficherNavigateurEnfant()");
  await p.page("masquerNavigateurEnfantSansPause()");
  await p.page("pauserNavigateurVideo()");
  assert.deepStrictEqual(p.journal().slice(-3), [
    "Impossible de reafficher le navigateur integre : r",
    "Impossible de masquer le navigateur integre : m",
    "Impossible de mettre en pause la video du navigateur integre : p",
  ]);
});

test("l'accueil remet la page de depart, vide la barre et met la page en pause", async () => {
  const p = page();
  await p.horloge.avancer(0);
  p.tuile("Twitch").click();
  await p.horloge.avancer(0);
  p.oublier();
  p.el("navigateur-btn-accueil").click();
  await p.horloge.avancer(0);
  assert.strictEqual(p.el("navigateur-page-depart").hidden, false);
  assert.strictEqual(p.el("navigateur-conteneur-webview").hidden, true);
  assert.strictEqual(p.el("navigateur-barre-adresse").value, "");
  assert.deepStrictEqual(p.navigateur().map((a) => a[0]), ["navigateur_masquer"]);
  assert.strictEqual(p.page("etatNavigateur.pageChargee"), true);
});

test("l'adresse signalee remplace la barre, comme texte", async () => {
  const p = page();
  await p.horloge.avancer(0);
  p.emettre("navigateur-url-changee", "https://exemple.org/<b>x</b>");
  assert.strictEqual(p.el("navigateur-barre-adresse").value, "https://exemple.org/<b>x</b>");
  assert.strictEqual(p.document.querySelector(".entete-navigateur b"), null);
});

test("une demande de telechargement entre dans la file avec son titre de repli et un toast de 5 s", async () => {
  const p = page();
  await p.horloge.avancer(0);
  const toast = p.el("notification-toast-texte");
  p.emettre("navigateur-telecharger-demande", { url: "", titreRepli: null });
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.commandes().filter((c) => c === "fetch_info"), []);

  p.emettre("navigateur-telecharger-demande", { url: "https://video.exemple/v/1", titreRepli: "Le <titre> & co" });
  await p.horloge.avancer(0);
  assert.deepStrictEqual(JSON.parse(p.page("JSON.stringify(fileAttente.map((e) => [e.url, e.titre]))")), [["https://video.exemple/v/1", "Le <titre> & co"]]);
  assert.strictEqual(toast.textContent, "\"Le <titre> & co\" a ete ajoute dans Telecharger avec succes.");
  assert.ok(p.document.querySelector('.view-pane[data-vue="navigateur"]').classList.contains("active"));
  await p.horloge.avancer(4900);
  assert.ok(p.el("notification-toast").classList.contains("visible"));
  await p.horloge.avancer(500);
  assert.ok(!p.el("notification-toast").classList.contains("visible"));

  // The same link again: the duplicate dialog, no second entry and no toast.
  toast.textContent = "";
  p.emettre("navigateur-telecharger-demande", { url: "https://video.exemple/v/1", titreRepli: null });
  await p.horloge.avancer(0);
  assert.strictEqual(p.page("fileAttente.length"), 1);
  assert.strictEqual(toast.textContent, "");
});

test("un dialogue ouvert sur une page du navigateur en ecarte la vue, qui revient quand le dernier se ferme", async () => {
  const p = page();
  await p.horloge.avancer(0);
  const doublon = p.page("elFondDoublon");
  const majApp = p.page("elFondModalMajApp");
  const offreOuverteEtFermee = async () => {
    p.oublier();
    p.page("ouvrirModal(elFondModalMajApp)");
    await p.horloge.avancer(20);
    p.page("fermerModal(elFondModalMajApp)");
    await p.horloge.avancer(0);
    assert.deepStrictEqual(p.navigateur(), []);
  };
  // Over the start page there is no view to move.
  await offreOuverteEtFermee();

  p.tuile("YouTube").click();
  await p.horloge.avancer(0);
  p.emettre("navigateur-telecharger-demande", { url: "https://video.exemple/v/1", titreRepli: null });
  await p.horloge.avancer(0);
  p.oublier();
  // The browser's own request for a link already queued: the question comes over the page.
  p.emettre("navigateur-telecharger-demande", { url: "https://video.exemple/v/1", titreRepli: null });
  await p.horloge.avancer(20);
  assert.ok(doublon.classList.contains("ouvert"));
  assert.deepStrictEqual(p.navigateur().map((a) => a[0]), ["navigateur_masquer_sans_pause"]);
  // An update offer on top, then a resize or a return to the tab: the view stays away while
  // any dialog is open.
  p.page("ouvrirModal(elFondModalMajApp)");
  await p.horloge.avancer(20);
  p.page("basculerOnglet('navigateur')");
  await p.page("reafficherNavigateurEnfant()");
  doublon.querySelector("#btn-doublon-annuler").click();
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.navigateur().map((a) => a[0]), ["navigateur_masquer_sans_pause", "navigateur_masquer_sans_pause"]);
  p.oublier();
  p.page("fermerModal(elFondModalMajApp)");
  await p.horloge.avancer(0);
  assert.deepStrictEqual(p.navigateur().map((a) => a[0]), ["navigateur_reafficher"]);
  assert.strictEqual(p.page("fileAttente.length"), 1);

  // Opened and closed on another tab, a dialog leaves the hidden view alone.
  p.page("basculerOnglet('telecharger')");
  await offreOuverteEtFermee();
  assert.ok(!majApp.isConnected);
});
