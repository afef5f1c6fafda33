"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { pageLecteur, fichier } = require("./lecteur");

async function jouer(p, chemins, depart = 0) {
  p.window.album = chemins.map((c) => (typeof c === "string" ? fichier(c) : c));
  p.page(`lireGroupeFichiers(window.album, ${depart})`);
  await p.horloge.avancer(0);
}

function touche(p, key, mods = {}, cible = p.document.body) {
  const e = new p.window.KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...mods });
  cible.dispatchEvent(e);
  return e;
}

// jsdom lays nothing out: the title's widths are given.
function largeurs(el, visible, totale) {
  Object.defineProperty(el, "clientWidth", { configurable: true, get: () => visible });
  Object.defineProperty(el, "scrollWidth", { configurable: true, get: () => totale });
}

test("le titre ne defile que s'il deborde de plus de 2 px, sur une duree de max(6, largeur / 25) + 3 s", async () => {
  const p = pageLecteur();
  await p.horloge.avancer(0);
  const titre = p.document.getElementById("lecteur-barre-titre");
  for (const [visible, totale, defile, duree] of [[300, 302, false], [300, 303, true, "15.12s"], [100, 120, true, "9s"]]) {
    largeurs(titre, visible, totale);
    p.page("verifierDefilementTexte")(titre, "Un titre");
    await p.horloge.avancer(20);
    assert.equal(titre.classList.contains("lecteur-texte-defile"), defile, `${visible}/${totale}`);
    if (!defile) {
      assert.equal(titre.textContent, "Un titre");
      continue;
    }
    const copies = titre.querySelectorAll(".lecteur-texte-defile-copie");
    assert.deepEqual([...copies].map((c) => c.textContent), ["Un titre", "Un titre"]);
    assert.equal(copies[1].getAttribute("aria-hidden"), "true");
    assert.equal(titre.style.getPropertyValue("--duree-defilement"), duree);
    assert.equal(titre.style.getPropertyValue("--largeur-texte-defile"), totale + "px");
  }
  // A re-check reuses the stored text, never the two copies shown.
  largeurs(titre, 300, 100);
  p.page("verifierDefilementTexte")(titre);
  await p.horloge.avancer(20);
  assert.equal(titre.textContent, "Un titre");
  // Two checks before one frame (a language's redraw and a resize): the second one finds
  // the two copies in place, whose width is not the title's.
  Object.defineProperty(titre, "scrollWidth", { configurable: true,
    get: () => (titre.classList.contains("lecteur-texte-defile") ? 2 * 480 : 400) });
  p.page("verifierDefilementTexte")(titre, "Un titre");
  p.page("verifierDefilementTexte")(titre);
  await p.horloge.avancer(20);
  assert.equal(titre.style.getPropertyValue("--largeur-texte-defile"), "400px");
  assert.equal(titre.querySelectorAll(".lecteur-texte-defile-copie").length, 2);
});

test("la page de lecture emprunte les elements de la barre et les rend dans leur ordre apres 320 ms, dans les deux themes", async () => {
  const p = pageLecteur();
  await p.horloge.avancer(0);
  await jouer(p, ["/m/a.mp3"]);
  const barre = p.document.getElementById("lecteur-barre-lecture");
  const ordre = () => [...barre.children].map((e) => e.id || e.className.split(" ")[0]);
  const avant = ordre();
  for (const [theme, slots] of [
    ["1", { "lecteur-barre-piste": "page-lecture-slot-pochette", "lecteur-barre-seek": "page-lecture-slot-seek", "lecteur-barre-controles": "page-lecture-slot-controles" }],
    ["2", { "lecteur-vignette-groupe": "page-lecture-slot-pochette-2", "lecteur-barre-piste-texte": "page-lecture-slot-texte-2", "lecteur-barre-seek": "page-lecture-slot-seek-2" }],
  ]) {
    p.page(`themeLecteurPageActuel = "${theme}"`);
    p.page("ouvrirPageLecture()");
    const page = p.document.getElementById("lecteur-page-pleine");
    assert.ok(page.classList.contains("ouvert"));
    assert.equal(p.document.getElementById("lecteur-barre-fond-video").parentElement.id, "page-lecture-slot-fond");
    for (const [id, slot] of Object.entries(slots)) assert.equal(p.document.getElementById(id).parentElement.id, slot, theme + " " + id);
    if (theme === "2") assert.equal(p.document.getElementById("lecteur-barre-controles").parentElement, barre);
    p.document.getElementById(theme === "2" ? "btn-pl2-fermer" : "btn-fermer-page-lecture").click();
    assert.ok(!page.classList.contains("ouvert"));
    await p.horloge.avancer(300);
    assert.equal(p.document.getElementById("lecteur-barre-seek").parentElement.id, slots["lecteur-barre-seek"], "still in the page while it slides out");
    await p.horloge.avancer(30);
    assert.deepEqual(ordre(), avant, theme);
    assert.equal(p.document.getElementById("lecteur-vignette-groupe").nextElementSibling.id, "lecteur-barre-piste-texte");
  }
});

test("l'accent de la page suit la derniere pochette demandee, jamais la reponse arrivee la derniere", async () => {
  const analyses = {};
  const p = pageLecteur({
    reponses: {
      generer_miniature: (a) => "/cache/" + a.chemin.split("/").pop() + ".jpg",
      analyser_couleur_image: (a) => new Promise((ok) => { analyses[a.chemin] = ok; }),
    },
  });
  await p.horloge.avancer(0);
  const accentGlobal = p.document.documentElement.style.getPropertyValue("--accent-primary");
  await jouer(p, ["/m/lent.mp3", "/m/vite.mp3"]);
  p.page("ouvrirPageLecture()");
  await p.horloge.avancer(0);
  p.page("allerAIndex(1)");
  await p.horloge.avancer(0);
  analyses["/cache/vite.mp3.jpg"]({ couleur: "#00aa00", candidats: [], luminance: 0.5 });
  await p.horloge.avancer(0);
  analyses["/cache/lent.mp3.jpg"]({ couleur: "#aa0000", candidats: [], luminance: 0.5 });
  await p.horloge.avancer(0);
  const page = p.document.getElementById("lecteur-page-pleine");
  assert.equal(page.style.getPropertyValue("--accent-primary"), "#00aa00");
  assert.equal(p.document.documentElement.style.getPropertyValue("--accent-primary"), accentGlobal, "the global accent is left alone");
});

test("chaque raccourci agit, et aucun quand un champ ou un bouton a le focus", async () => {
  const p = pageLecteur();
  await p.horloge.avancer(0);
  await jouer(p, ["/m/1.mp3", "/m/2.mp3", "/m/3.mp3"], 1);
  p.principal.duration = 1000;
  const pos = (t) => { p.principal.currentTime = t; };
  for (const [key, mods, attendu] of [
    ["ArrowRight", { ctrlKey: true, shiftKey: true }, 800], ["ArrowLeft", { ctrlKey: true, shiftKey: true }, 200],
    ["ArrowRight", { shiftKey: true }, 503], ["ArrowLeft", { shiftKey: true }, 497],
    ["ArrowRight", { altKey: true }, 560], ["ArrowLeft", { altKey: true }, 440],
    ["ArrowRight", {}, 510], ["ArrowLeft", {}, 490],
  ]) {
    pos(500);
    const e = touche(p, key, mods);
    assert.equal(p.principal.currentTime, attendu, key + JSON.stringify(mods));
    assert.ok(e.defaultPrevented);
  }
  pos(5);
  touche(p, "ArrowLeft");
  assert.equal(p.principal.currentTime, 0, "bounded by 0");
  touche(p, "ArrowRight", { ctrlKey: true });
  assert.equal(p.index(), 2);
  touche(p, "ArrowLeft", { ctrlKey: true, altKey: true });
  assert.equal(p.index(), 1, "Ctrl with Alt counts as Ctrl");

  const pause = p.principal.paused;
  touche(p, " ");
  assert.equal(p.principal.paused, !pause);
  p.principal.volume = 0.5;
  touche(p, "ArrowUp");
  assert.equal(p.principal.volume, 0.55);
  touche(p, "ArrowDown"); touche(p, "ArrowDown");
  assert.equal(p.principal.volume, 0.45);
  assert.equal(p.secondaire.volume, 0.45, "the inactive element follows");
  touche(p, "m");
  assert.equal(p.principal.muted, true);
  touche(p, "M");
  assert.equal(p.principal.muted, false);
  const appelsAvant = p.appels.length;
  touche(p, "w");
  assert.equal(p.appels.slice(appelsAvant).some((a) => a[0] === "activer_widget"), true);
  touche(p, "R");
  assert.ok(p.document.getElementById("lecteur-barre-lecture").classList.contains("lecteur-mode-fenetre-actif"));
  touche(p, "r");
  assert.ok(!p.document.getElementById("lecteur-barre-lecture").classList.contains("lecteur-mode-fenetre-actif"));

  const champ = p.document.getElementById("parametres-album-min-titres");
  const bouton = p.document.querySelector(".lecteur-barre-suivant");
  for (const cible of [champ, bouton]) {
    pos(500);
    const etat = [p.principal.paused, p.principal.volume, p.principal.muted, p.index()];
    for (const key of ["ArrowRight", "ArrowUp", " ", "m", "r"]) {
      const e = touche(p, key, {}, cible);
      assert.ok(!e.defaultPrevented, key);
    }
    assert.equal(p.principal.currentTime, 500);
    assert.deepEqual([p.principal.paused, p.principal.volume, p.principal.muted, p.index()], etat);
    assert.ok(!p.document.getElementById("lecteur-barre-lecture").classList.contains("lecteur-mode-fenetre-actif"));
  }
});

test("le volume tient entre 0 et 1 par pas de 0.05, a la molette comme au clavier, et sauve meme s'il ne bouge pas", async () => {
  const p = pageLecteur();
  await p.horloge.avancer(0);
  await jouer(p, ["/m/1.mp3"]);
  const barre = p.document.getElementById("lecteur-barre-lecture");
  const molette = (deltaY, deltaX = 0) => {
    const e = new p.window.WheelEvent("wheel", { deltaY, deltaX, bubbles: true, cancelable: true });
    barre.dispatchEvent(e);
    return e;
  };
  p.principal.volume = 0.5;
  assert.ok(molette(-100).defaultPrevented);
  assert.equal(p.principal.volume, 0.55);
  molette(100); molette(0, 30);
  assert.equal(p.principal.volume, 0.45);
  p.principal.volume = 1;
  const sauvegardes = p.sauvegardes().length;
  touche(p, "ArrowUp");
  await p.horloge.avancer(1000);
  assert.equal(p.principal.volume, 1);
  assert.ok(p.sauvegardes().length > sauvegardes);
  // Under the now-playing page the bar does not take the wheel.
  p.page("ouvrirPageLecture()");
  p.principal.volume = 0.5;
  molette(-100);
  assert.equal(p.principal.volume, 0.5);
});

test("le focus masque le menu et ne demande la taille minimale qu'a un changement", async () => {
  const p = pageLecteur();
  await p.horloge.avancer(0);
  const demandes = () => p.appels.filter((a) => a[0] === "ajuster_taille_min_fenetre").map((a) => a[1]);
  const avant = demandes().length;
  const menu = p.document.querySelector(".floating-sidebar");
  p.page("appliquerVisibiliteMenuPrincipal(true)");
  p.document.getElementById("btn-focus-musical").click();
  assert.equal(menu.hidden, true);
  p.page("appliquerVisibiliteMenuPrincipal(false)");
  p.document.getElementById("btn-focus-musical").click();
  assert.equal(menu.hidden, false);
  assert.deepEqual(JSON.parse(JSON.stringify(demandes().slice(avant))), [{ largeurMin: 868, hauteurMin: 615 }, { largeurMin: 1085, hauteurMin: 615 }]);
  // Window mode with the menu already hidden keeps it hidden on leaving.
  p.page("appliquerVisibiliteMenuPrincipal(false)");
  p.page("appliquerSectionLecteur('videos'); basculerModeFenetre()");
  p.page("appliquerSectionLecteur('musiques')");
  assert.ok(!p.document.getElementById("lecteur-barre-lecture").classList.contains("lecteur-mode-fenetre-actif"), "leaving Videos leaves window mode");
  assert.equal(menu.hidden, true);
});

test("les sections posent les etats de la barre", async () => {
  const p = pageLecteur();
  await p.horloge.avancer(0);
  const barre = p.document.getElementById("lecteur-barre-lecture");
  const ligne = p.document.getElementById("lecteur-barre-lecture-ligne");
  const masquer = p.document.getElementById("btn-masquer-barre-lecture");
  for (const [section, video, simple, cachee, bouton] of [
    ["musiques", false, true, false, true], ["videos", true, false, false, true], ["parametres", false, false, true, false],
  ]) {
    p.page(`appliquerSectionLecteur("${section}")`);
    assert.equal(barre.classList.contains("lecteur-barre-lecture-video"), video, section);
    assert.equal(barre.classList.contains("lecteur-barre-lecture-simple"), simple, section);
    assert.equal(ligne.hidden, cachee, section);
    assert.equal(masquer.hidden, !bouton, section);
    assert.equal(p.document.querySelector(`[data-lecteur-contenu="${section}"]`).hidden, false);
    assert.deepEqual([...p.document.querySelectorAll(".lecteur-menu-item.actif")].map((b) => b.dataset.lecteurSection), [section]);
  }
  p.page(`appliquerSectionLecteur("musiques")`);
  masquer.click();
  assert.ok(ligne.classList.contains("barre-masquee-manuellement"));
  p.page(`appliquerSectionLecteur("parametres")`);
  assert.ok(!ligne.classList.contains("barre-masquee-manuellement"), "another section shows the bar again");
  // The player's own cards join the Parametres section.
  assert.equal(p.document.getElementById("chk-lecture-auto-suivant").closest("[data-lecteur-contenu]").dataset.lecteurContenu, "parametres");
});

test("un menu flottant s'ouvre vers le haut sauf s'il manque de place et qu'il y en a plus en bas", async () => {
  const p = pageLecteur();
  await p.horloge.avancer(0);
  p.page("window.innerHeight = 900; window.innerWidth = 1600");
  const top = (a, h) => p.page("topMenuFlottant")(a, h, 8);
  const left = (a, l) => p.page("leftMenuFlottant")(a, l, 8);
  assert.equal(top({ top: 500, bottom: 540 }, 200), 292);
  assert.equal(top({ top: 100, bottom: 140 }, 200), 148);
  assert.equal(top({ top: 500, bottom: 880 }, 600), 8, "more room above: upward, kept at 8");
  assert.equal(left({ left: 500, right: 540 }, 200), 292);
  assert.equal(left({ left: 50, right: 90 }, 200), 98);
});

test("un seuil ne garde qu'un chiffre au moins egal a son plancher, et se borne en le quittant", async () => {
  const p = pageLecteur();
  await p.horloge.avancer(0);
  const champ = (id) => p.document.getElementById(id);
  const saisir = (id, texte) => { champ(id).value = texte; champ(id).dispatchEvent(new p.window.Event("input")); return champ(id).value; };
  // jsdom's number field drops what is not a number: the paste of "a7b" is seen as the text field would see it.
  champ("parametres-album-min-titres").type = "text";
  for (const [id, texte, attendu] of [
    ["parametres-album-min-titres", "57", "5"], ["parametres-album-min-titres", "a7b", "7"],
    ["parametres-dossier-musiques-min", "1", "2"], ["parametres-artiste-min-titres", "0", "1"],
  ]) assert.equal(saisir(id, texte), attendu, id + " " + texte);
  const sauvegardes = p.sauvegardes().length;
  saisir("parametres-dossier-videos-min", "");
  champ("parametres-dossier-videos-min").dispatchEvent(new p.window.Event("change"));
  await p.horloge.avancer(1000);
  assert.equal(champ("parametres-dossier-videos-min").value, "2");
  assert.ok(p.sauvegardes().length > sauvegardes);
});

test("les vignettes a suivre du second theme : la file d'abord, puis l'artiste, le dossier, la bibliotheque, sans doublon", async () => {
  const p = pageLecteur();
  await p.horloge.avancer(0);
  const f = (c, artiste) => fichier(c, "audio", { artiste });
  p.window.bib = [f("/m/x/a.mp3", "A"), f("/m/y/b.mp3", "A"), f("/m/x/c.mp3", "B"), f("/m/x/d.mp3", "B"),
    ...Array.from({ length: 50 }, (_, i) => f(`/m/z/${i}.mp3`, "C")), fichier("/m/x/v.mp4", "video")];
  p.page("bibliothequeReelle = window.bib");
  const apercu = () => Array.from(p.page("calculerApercuFileAttentePl2().map((f) => f.chemin)"));
  for (let essai = 0; essai < 10; essai++) {
    p.page("fileDattente = [{ fichier: bibliothequeReelle[0], manuel: false }]; indexLectureActuelle = 0");
    const seule = apercu();
    assert.equal(seule[0], "/m/y/b.mp3", "the artist's other track first");
    assert.ok(["/m/x/c.mp3", "/m/x/d.mp3"].includes(seule[1]), "then one of the folder's: " + seule);
    assert.equal(new Set(seule).size, 3);
    assert.ok(!seule.includes("/m/x/a.mp3") && !seule.includes("/m/x/v.mp4"));
    p.page("fileDattente = [2, 0, 5, 2, 6].map((i) => ({ fichier: bibliothequeReelle[i], manuel: true })); indexLectureActuelle = 1");
    assert.deepEqual(apercu(), ["/m/z/1.mp3", "/m/x/c.mp3", "/m/z/2.mp3"], "the next entries, each once");
  }
});
