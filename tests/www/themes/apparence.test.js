// The Theme tab on the real page: choices, their stored form and the restore at start.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { pageTheme } = require("./aide-themes");

const carte = (p, n) => p.document.querySelector('.theme-carte[data-fond="image' + n + '.jpg"]');

test("premier demarrage : Theme 1, sa couleur d'attente puis la couleur et le mode detectes", async () => {
  const p = pageTheme();
  await p.pret();
  assert.strictEqual(p.racine("--accent-primary"), "#D3D3D3");
  assert.strictEqual(p.racine("--current-wallpaper"), "url('images/fonds-ecran/image1.jpg')");
  assert.deepStrictEqual(p.cartesActives(".theme-carte").map((c) => c.dataset.fond), ["image1.jpg"]);
  assert.strictEqual(p.document.querySelectorAll(".theme-carte").length, 70);
  // No card picture is analysed before the tab is shown: only the restore's own analysis runs.
  assert.deepStrictEqual(p.analysesEnAttente(), ["images/fonds-ecran/apercus/image1.jpg"]);
  await p.repondreAnalyse("image1.jpg", { couleur: "#336699", candidats: ["#336699", "#993333"], mode: "sombre" });
  assert.strictEqual(p.racine("--accent-primary"), "#336699");
  assert.strictEqual(p.racine("--accent-glow"), "rgba(51, 102, 153, 0.4)");
  assert.strictEqual(p.mode(), "sombre");
  assert.strictEqual((await p.enregistre()).themeCouleurPerso, "#336699");
  assert.strictEqual((await p.enregistre()).themeMode, "sombre");
  assert.strictEqual((await p.enregistre()).themeSwatch, "Theme 1");

  p.document.querySelector('.nav-item[data-onglet="theme"]').click();
  assert.strictEqual(p.analysesEnAttente().length, 70);
});

test("choisir un theme : fond, couleur, suggestions, mode ; une reponse tardive est ignoree", async () => {
  const p = pageTheme({ stocke: { themeSwatch: "Theme 1", themeCouleurPerso: "#112233" } });
  await p.pret();
  assert.deepStrictEqual(p.analysesEnAttente(), []);
  carte(p, 5).click();
  assert.strictEqual(p.racine("--current-wallpaper"), "url('images/fonds-ecran/image5.jpg')");
  assert.strictEqual(p.racine("--accent-primary"), "#2F4F4F");
  assert.strictEqual((await p.enregistre()).themeSwatch, "Theme 5");
  assert.strictEqual((await p.enregistre()).themeCouleurPerso, null);
  assert.strictEqual((await p.enregistre()).themeFondGalerie, "image5.jpg");
  await p.repondreAnalyse("image5.jpg", { couleur: "#aa0000", candidats: ["#aa0000", "#00aa00"], mode: "clair" });
  assert.strictEqual(p.racine("--accent-primary"), "#aa0000");
  assert.strictEqual(p.mode(), "clair");
  const suggestions = [...p.document.querySelectorAll("#suggestions-couleur-liste .galerie-couleur-item")];
  assert.deepStrictEqual(suggestions.map((s) => s.querySelector(".galerie-couleur-nom").textContent), ["#AA0000", "#00AA00"]);
  assert.strictEqual(p.id("bloc-suggestions-couleur").hidden, false);
  assert.ok(suggestions[0].querySelector(".badge-recommande-couleur"));
  assert.strictEqual(carte(p, 5).querySelector(".theme-carte-pastille").style.background, "rgb(170, 0, 0)");

  carte(p, 6).click();
  p.document.querySelector('#grille-couleurs .galerie-couleur-item').click();
  await p.repondreAnalyse("image6.jpg", { couleur: "#0000aa", candidats: ["#0000aa"], mode: "sombre" });
  assert.strictEqual(p.racine("--accent-primary"), "#D3D3D3");
  assert.strictEqual(p.mode(), "clair");
  assert.strictEqual((await p.enregistre()).themeSwatch, null);
  assert.strictEqual((await p.enregistre()).themeCouleurPerso, "#D3D3D3");
  assert.deepStrictEqual(p.cartesActives(".theme-carte"), []);
});

test("une couleur choisie apres un theme survit au redemarrage avec le fond du theme", async () => {
  const p = pageTheme({ stocke: { themeSwatch: "Theme 1", themeCouleurPerso: "#112233" } });
  await p.pret();
  carte(p, 9).click();
  p.saisir = (v) => { const el = p.id("couleur-perso"); el.value = v; el.dispatchEvent(new p.window.Event("input")); };
  p.saisir("#123456");
  await p.pret();
  const q = pageTheme({ stocke: await p.enregistre() });
  await q.pret();
  assert.deepStrictEqual(q.cartesActives(".theme-carte"), []);
  assert.strictEqual(q.racine("--accent-primary"), "#123456");
  assert.strictEqual(q.racine("--current-wallpaper"), "url('images/fonds-ecran/image9.jpg')");
  assert.deepStrictEqual(q.analysesEnAttente(), []);
});

test("restauration : theme inconnu, image propre, police inconnue", async () => {
  const p = pageTheme({ stocke: { themeSwatch: "Theme 99", themeFondPerso: "/img/l'ete.png", themePolice: "inconnue" } });
  await p.pret();
  assert.strictEqual(p.racine("--accent-primary"), "#7B1FA2");
  assert.strictEqual(p.racine("--current-wallpaper"), "url('asset://asset.localhost/%2Fimg%2Fl%27ete.png')");
  assert.match(p.racine("--font-principale"), /^-apple-system/);
  assert.deepStrictEqual([...p.document.querySelectorAll("#theme-police-chips .selectionne")], []);

  const q = pageTheme({ stocke: { themeSwatch: null, themeCouleurPerso: "#445566", themeFondGalerie: "image100.jpg", themePolice: "georgia" } });
  await q.pret();
  assert.strictEqual(q.racine("--current-wallpaper"), "url('images/fonds-ecran/image100.jpg')");
  assert.match(q.racine("--font-principale"), /^Georgia/);
  assert.deepStrictEqual([...q.document.querySelectorAll("#theme-police-chips .selectionne")].map((c) => c.dataset.valeur), ["georgia"]);
});

test("ajustement et effet verre : reinitialiser selon l'effet, valeurs d'avant rendues apres redemarrage", async () => {
  const p = pageTheme({ stocke: { themeSwatch: "Theme 1", themeCouleurPerso: "#112233", themeOpacite: 0.4, themeFlou: 10 } });
  await p.pret();
  assert.strictEqual(p.id("curseur-opacite").value, "40");
  assert.strictEqual(p.id("valeur-flou").textContent, "10px");
  p.id("btn-ajustement-reinitialiser").click();
  assert.deepStrictEqual([p.racine("--card-opacity"), p.racine("--blur-amount")], ["0.15", "0px"]);
  assert.strictEqual(p.id("valeur-opacite").textContent, "15%");
  assert.strictEqual((await p.enregistre()).themeFlou, 0);
  const curseur = p.id("curseur-opacite");
  curseur.value = "30";
  curseur.dispatchEvent(new p.window.Event("input"));
  assert.strictEqual(curseur.style.getPropertyValue("--pourcentage"), ((30 - 5) / 55) * 100 + "%");
  const envois = p.hote.envois.length;
  await p.pret();
  assert.strictEqual(p.hote.envois.length, envois, "a slider saves on release only");
  curseur.dispatchEvent(new p.window.Event("change"));
  assert.strictEqual((await p.enregistre()).themeOpacite, 0.3);

  p.id("btn-effet-verre-basculer").click();
  assert.ok(p.document.body.classList.contains("effet-verre-actif"));
  assert.strictEqual(p.id("btn-effet-verre-basculer").textContent, "Desactiver");
  assert.deepStrictEqual([p.racine("--card-opacity"), p.racine("--blur-amount")], ["0.22", "40px"]);
  p.id("btn-ajustement-reinitialiser").click();
  assert.deepStrictEqual([p.racine("--card-opacity"), p.racine("--blur-amount")], ["0.22", "40px"]);

  const q = pageTheme({ stocke: await p.enregistre() });
  await q.pret();
  assert.ok(q.document.body.classList.contains("effet-verre-actif"));
  q.id("btn-effet-verre-basculer").click();
  assert.deepStrictEqual([q.racine("--card-opacity"), q.racine("--blur-amount")], ["0.3", "0px"]);
  assert.strictEqual(q.id("btn-effet-verre-basculer").textContent, "Activer");
  assert.strictEqual((await q.enregistre()).themeEffetVerreActif, false);
});

test("pochette en fond : les choix d'image refuses avec le message, la couleur reste libre ; les deux interrupteurs", async () => {
  const p = pageTheme({ stocke: { themeSwatch: "Theme 3", themeCouleurPerso: "#112233", pochetteFondAppActive: true, adapterModeParPisteActif: true } });
  await p.pret();
  assert.strictEqual(p.id("chk-adapter-mode-pochette").disabled, false);
  assert.strictEqual(p.id("chk-adapter-mode-pochette").checked, true);
  carte(p, 8).click();
  p.document.querySelector("#grille-fonds .galerie-fond-item").click();
  await p.page("choisirFondPerso('/x/a.png')");
  assert.strictEqual(p.racine("--current-wallpaper"), "url('images/fonds-ecran/image3.jpg')");
  assert.strictEqual(p.id("notification-toast-texte").textContent,
    "Désactivez d'abord la pochette en fond d'application pour choisir une autre image.");
  assert.ok(p.id("notification-toast").classList.contains("erreur"));
  assert.deepStrictEqual(p.analysesEnAttente(), []);
  p.document.querySelectorAll("#grille-couleurs .galerie-couleur-item")[10].click();
  assert.strictEqual(p.racine("--accent-primary"), "#9DC183");

  const fond = p.id("chk-pochette-fond-app");
  fond.click();
  assert.strictEqual(p.id("chk-adapter-mode-pochette").checked, false);
  assert.strictEqual(p.id("chk-adapter-mode-pochette").disabled, true);
  assert.strictEqual((await p.enregistre()).adapterModeParPisteActif, false);
  fond.click();
  assert.strictEqual(p.id("chk-adapter-mode-pochette").checked, true);
  assert.strictEqual((await p.enregistre()).pochetteFondAppActive, true);
  assert.strictEqual((await p.enregistre()).adapterModeParPisteActif, true);

  // The restore never turns the second switch on by itself.
  const q = pageTheme({ stocke: { pochetteFondAppActive: false, adapterModeParPisteActif: true } });
  await q.pret();
  assert.strictEqual(q.id("chk-adapter-mode-pochette").checked, false);
});

test("galerie : tirage de 24 sans repetition hors collection, galerie entiere, choix d'un fond", async () => {
  const p = pageTheme({ stocke: { themeSwatch: "Theme 2", themeCouleurPerso: "#112233" } });
  await p.pret();
  for (let i = 0; i < 5; i++) {
    p.id("btn-galerie-aleatoire").click();
    const noms = [...p.document.querySelectorAll("#grille-fonds .galerie-fond-item")].map((x) => x.title);
    assert.strictEqual(noms.length, 24);
    assert.strictEqual(new Set(noms).size, 24);
    for (const nom of noms) {
      const n = Number(nom.replace("image", ""));
      assert.ok(n >= 71 && n <= 272, nom);
    }
  }
  p.id("btn-galerie-voir-tout").click();
  assert.strictEqual(p.document.querySelectorAll("#grille-fonds .galerie-fond-item").length, 202);
  assert.strictEqual(p.id("btn-galerie-aleatoire").hidden, true);
  assert.strictEqual(p.id("btn-galerie-voir-tout").textContent, "Revenir au tirage aleatoire");
  p.document.querySelector('#grille-fonds .galerie-fond-item[title="image200"]').click();
  assert.strictEqual(p.racine("--current-wallpaper"), "url('images/fonds-ecran/image200.jpg')");
  assert.ok(p.document.querySelector('#grille-fonds .galerie-fond-item[title="image200"]').classList.contains("actif"));
  assert.deepStrictEqual(p.cartesActives(".theme-carte"), []);
  assert.strictEqual((await p.enregistre()).themeFondGalerie, "image200.jpg");
  await p.repondreAnalyse("image200.jpg", { couleur: "#00ff00", candidats: ["#00ff00"], mode: "verre" });
  assert.strictEqual(p.mode(), "verre");
  assert.strictEqual((await p.enregistre()).themeCouleurPerso, "#00ff00");
});

test("remettre le theme par defaut : Theme 1, ajustements, flou du fond et police ; l'effet verre reste", async () => {
  const p = pageTheme({ stocke: { themeSwatch: null, themeCouleurPerso: "#112233", themeOpacite: 0.5, themeFlou: 5, appFlouFond: 30,
    themePolice: "verdana", themeEffetVerreActif: true } });
  await p.pret();
  assert.strictEqual(p.id("fenetre-principale").style.getPropertyValue("--app-flou-fond"), "30px");
  assert.ok(p.id("fenetre-principale").classList.contains("fond-flou-actif"));
  p.id("btn-remettre-theme-defaut").click();
  // No blur, no filter over the window.
  assert.ok(!p.id("fenetre-principale").classList.contains("fond-flou-actif"));
  assert.deepStrictEqual(p.cartesActives(".theme-carte").map((c) => c.dataset.fond), ["image1.jpg"]);
  assert.deepStrictEqual([p.id("valeur-opacite").textContent, p.id("valeur-flou").textContent, p.id("valeur-app-flou").textContent],
    ["22%", "40px", "0px"]);
  assert.deepStrictEqual([...p.document.querySelectorAll("#theme-police-chips .selectionne")].map((c) => c.dataset.valeur), ["systeme"]);
  assert.ok(p.document.body.classList.contains("effet-verre-actif"));
  assert.deepStrictEqual(p.analysesEnAttente(), ["images/fonds-ecran/apercus/image1.jpg"]);
  assert.strictEqual((await p.enregistre()).appFlouFond, 0);
  assert.strictEqual((await p.enregistre()).themePolice, "systeme");
});

test("des preferences illisibles au demarrage : les grilles se rendent a la premiere ouverture de l'onglet", async () => {
  const p = pageTheme({ reponses: { charger_preferences: () => { throw "pont indisponible"; } } });
  await p.pret();
  assert.strictEqual(p.document.querySelectorAll(".theme-carte").length, 0);
  p.document.querySelector('.nav-item[data-onglet="theme"]').click();
  assert.strictEqual(p.document.querySelectorAll(".theme-carte").length, 70);
  assert.ok(p.document.querySelectorAll("#grille-fonds .galerie-fond-item").length > 0);
});

function dimensionner(fenetre, largeur, hauteur) {
  Object.defineProperty(fenetre, "innerWidth", { configurable: true, value: largeur });
  Object.defineProperty(fenetre, "innerHeight", { configurable: true, value: hauteur });
}

test("le fond au tiers pour une fenetre d'au plus 1280 x 720 pixels, en demi-taille pour un ecran d'au plus 1920 x 1080, le 4K au-dela", async () => {
  const p = pageTheme();
  await p.pret();
  const cas = [
    // window, screen, device pixel ratio
    [1200, 650, 1600, 900, 1, "images/fonds-ecran/1280/image9.jpg"],
    [1280, 720, 1920, 1080, 1, "images/fonds-ecran/1280/image9.jpg"],
    [1281, 720, 1600, 900, 1, "images/fonds-ecran/1920/image9.jpg"],
    [1200, 650, 1600, 900, 2, "images/fonds-ecran/image9.jpg"],
    [1600, 900, 1600, 900, 1, "images/fonds-ecran/1920/image9.jpg"],
    [1920, 1080, 1920, 1080, 1, "images/fonds-ecran/1920/image9.jpg"],
    [1920, 1200, 1920, 1200, 1, "images/fonds-ecran/image9.jpg"],
    [1920, 1080, 1920, 1080, 2, "images/fonds-ecran/image9.jpg"],
    [2560, 1440, 2560, 1440, 1, "images/fonds-ecran/image9.jpg"],
    // A screen the page cannot measure keeps the full picture.
    [0, 0, 0, 0, 1, "images/fonds-ecran/image9.jpg"],
  ];
  for (const [fl, fh, largeur, hauteur, ratio, attendu] of cas) {
    dimensionner(p.window, fl, fh);
    Object.defineProperty(p.window, "screen", { configurable: true, value: { width: largeur, height: hauteur } });
    Object.defineProperty(p.window, "devicePixelRatio", { configurable: true, value: ratio });
    p.window.eval("appliquerFondGalerie('image9.jpg')");
    assert.strictEqual(p.racine("--current-wallpaper"), "url('" + attendu + "')", `${fl}x${fh} on ${largeur}x${hauteur}@${ratio}`);
  }
});

test("une fenetre agrandie puis rendue prend la copie du fond de sa taille, une fois son redimensionnement fini ; un fond personnel reste", async () => {
  const p = pageTheme();
  await p.pret();
  Object.defineProperty(p.window, "screen", { configurable: true, value: { width: 1600, height: 900 } });
  dimensionner(p.window, 1200, 650);
  p.window.eval("appliquerFondGalerie('image4.jpg')");
  assert.strictEqual(p.racine("--current-wallpaper"), "url('images/fonds-ecran/1280/image4.jpg')");
  const redimensionner = async (largeur, hauteur) => {
    dimensionner(p.window, largeur, hauteur);
    for (let i = 0; i < 3; i++) p.window.dispatchEvent(new p.window.Event("resize"));
    await p.horloge.avancer(100);
    // Within the resize: the shown copy stays.
    const pendant = p.racine("--current-wallpaper");
    await p.horloge.avancer(400);
    return pendant;
  };
  assert.strictEqual(await redimensionner(1600, 900), "url('images/fonds-ecran/1280/image4.jpg')");
  assert.strictEqual(p.racine("--current-wallpaper"), "url('images/fonds-ecran/1920/image4.jpg')");
  await redimensionner(1200, 650);
  assert.strictEqual(p.racine("--current-wallpaper"), "url('images/fonds-ecran/1280/image4.jpg')");
  p.window.eval("appliquerFondPerso('/home/moi/photo.jpg')");
  const perso = p.racine("--current-wallpaper");
  await redimensionner(1600, 900);
  assert.strictEqual(p.racine("--current-wallpaper"), perso);
});

test("les piles de polices sont reduites aux familles installees, entieres quand l'hote ne les donne pas", async () => {
  for (const [nom, installees, police, attendue] of [
    ["systeme", ["noto sans", "dejavu sans"], "systeme", '"Noto Sans", "DejaVu Sans", sans-serif'],
    ["casse ignoree, generique garde", ["verdana"], "verdana", "Verdana, sans-serif"],
    ["aucune installee", [], "georgia", 'Georgia, "Segoe UI", Roboto, "Noto Serif", "DejaVu Serif", serif'],
    ["hote muet", null, "systeme", '-apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, "Noto Sans", "DejaVu Sans", sans-serif'],
  ]) {
    const p = pageTheme({ stocke: { themePolice: police }, familles: installees || undefined });
    await p.pret();
    assert.strictEqual(p.racine("--font-principale"), attendue, nom);
    p.page("construireChipsPolices()");
    assert.strictEqual(p.document.querySelector(`#theme-police-chips [data-valeur="${police}"]`).style.fontFamily, attendue, nom);
  }
});
