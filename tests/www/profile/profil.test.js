// The profile on the real page: the side menu's card and the Profile page follow the stored
// identity, and every edit is saved at once.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { chargerPage } = require("../page");

function page({ stocke = {}, dialogue = () => null } = {}) {
  const sauvegardes = [];
  const p = chargerPage({
    avant: "window.__CADRE__.dialog = { open: function (o) { window.__dialogues.push(o); return window.__dialogue(); } }; window.__dialogues = [];",
    reponses: {
      charger_preferences: { assistantPremierLancementVu: true, ...stocke },
      sauvegarder_preferences: (a) => { sauvegardes.push(JSON.parse(JSON.stringify(a.preferences))); return null; },
    },
  });
  p.window.__dialogue = dialogue;
  p.sauvegardes = sauvegardes;
  p.derniere = () => sauvegardes.at(-1);
  p.el = (id) => p.document.getElementById(id);
  p.nom = () => p.el("profil-card-nom").textContent;
  p.journal = () => p.el("journal").textContent.split("\n").filter(Boolean);
  p.saisir = (id, texte) => {
    p.el(id).value = texte;
    p.el(id).dispatchEvent(new p.window.Event("change"));
  };
  return p;
}

test("l'identite stockee remplit la carte et la page; une photo a apostrophe reste affichable", async () => {
  const p = page({ stocke: { profilPseudo: "Ada", profilProfession: "Ingenieure", profilPhoto: "/images/l'ete.png" } });
  await p.horloge.avancer(0);
  assert.strictEqual(p.nom(), "Ada");
  assert.strictEqual(p.el("profil-pseudo").value, "Ada");
  assert.strictEqual(p.el("profil-profession").value, "Ingenieure");
  for (const id of ["profil-card-avatar", "profil-grande-photo"]) {
    const img = p.el(id).querySelector("img");
    assert.ok(img, id);
    assert.strictEqual(img.getAttribute("src"), "asset://asset.localhost/%2Fimages%2Fl%27ete.png");
    assert.strictEqual(img.getAttribute("alt"), "");
  }
});

test("sans identite : le nom de repli et l'avatar par defaut", async () => {
  const p = page();
  await p.horloge.avancer(0);
  assert.strictEqual(p.nom(), "Profil");
  assert.strictEqual(p.el("profil-card-avatar").querySelector("svg").getAttribute("width"), "18");
  assert.strictEqual(p.el("profil-grande-photo").querySelector("svg").getAttribute("width"), "36");
  assert.strictEqual(p.el("profil-pseudo").value, "");
});

test("le pseudo et la profession sont enregistres sans leurs espaces; un pseudo vide rend le nom de repli", async () => {
  const p = page({ stocke: { profilPseudo: "Ada" } });
  await p.horloge.avancer(0);
  p.saisir("profil-pseudo", "  Grace  ");
  await p.horloge.avancer(0);
  assert.strictEqual(p.nom(), "Grace");
  assert.strictEqual(p.derniere().profilPseudo, "Grace");
  p.saisir("profil-profession", "  Amirale ");
  await p.horloge.avancer(0);
  assert.strictEqual(p.derniere().profilProfession, "Amirale");
  p.saisir("profil-pseudo", "   ");
  await p.horloge.avancer(0);
  assert.strictEqual(p.nom(), "Profil");
  assert.strictEqual(p.el("profil-pseudo").value, "");
  assert.strictEqual(p.derniere().profilPseudo, null);
  // With no nickname the name line is the translated fallback again, for a language switch.
  assert.strictEqual(p.el("profil-card-nom").getAttribute("data-i18n"), "profil.nom_fallback");
});

test("la photo : choisie, elle est affichee et enregistree; annulee, rien; un echec va au journal", async () => {
  let reponse = () => "/photos/moi.webp";
  const p = page({ dialogue: () => reponse() });
  await p.horloge.avancer(0);
  p.el("btn-profil-changer-photo").click();
  await p.horloge.avancer(0);
  assert.strictEqual(JSON.stringify(p.window.__dialogues[0].filters[0].extensions), JSON.stringify(["png", "jpg", "jpeg", "webp", "bmp"]));
  assert.strictEqual(p.window.__dialogues[0].multiple, false);
  assert.strictEqual(p.derniere().profilPhoto, "/photos/moi.webp");
  assert.match(p.el("profil-card-avatar").querySelector("img").src, /moi\.webp$/);
  const n = p.sauvegardes.length;
  reponse = () => null;
  p.el("btn-profil-changer-photo").click();
  await p.horloge.avancer(0);
  assert.strictEqual(p.sauvegardes.length, n);
  reponse = () => Promise.reject("portail absent");
  p.el("btn-profil-changer-photo").click();
  await p.horloge.avancer(0);
  assert.strictEqual(p.sauvegardes.length, n);
  assert.ok(p.journal().includes("Impossible d'ouvrir le selecteur de fichier : portail absent"), p.journal().join("\n"));
  assert.match(p.el("profil-grande-photo").querySelector("img").src, /moi\.webp$/);
});

test("la carte ouvre la page Profil sans element de menu en surbrillance", async () => {
  const p = page();
  await p.horloge.avancer(0);
  p.el("profil-card").click();
  assert.ok(p.document.querySelector('.view-pane[data-vue="profil"]').classList.contains("active"));
  assert.strictEqual(p.document.querySelectorAll(".nav-item.active").length, 0);
});
