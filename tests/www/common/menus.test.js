// Where every floating menu, list and submenu of the page goes, in a window of 1600 x 900.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const { JSDOM } = require("jsdom");

function positionMenu() {
  const dom = new JSDOM("<!DOCTYPE html><body></body>", { runScripts: "dangerously" });
  const script = dom.window.document.createElement("script");
  script.textContent = fs.readFileSync(path.resolve(__dirname, "../../../www/app/common/menus.js"), "utf8");
  dom.window.document.body.appendChild(script);
  return (...args) => JSON.parse(JSON.stringify(dom.window.positionMenu(...args)));
}

const FENETRE = { largeur: 1600, hauteur: 900 };
const point = (x, y) => ({ left: x, right: x, top: y, bottom: y });
const boite = (left, top, right, bottom) => ({ left, top, right, bottom });

test("placement d'un menu, d'une liste et d'un sous-menu: pres de chaque bord, de droite a gauche, plus grand que la place", () => {
  const placer = positionMenu();
  // [case, kind, anchor, width, height, right to left, expected left, top, max width, max height]
  const cas = [
    ["at the pointer, room everywhere: above and to the left", "pointeur", point(800, 450), 200, 300, false, 592, 146, 1584, 884],
    ["at the pointer near the left edge: to the right", "pointeur", point(50, 450), 200, 300, false, 58, 146, 1584, 884],
    ["at the pointer near the right edge", "pointeur", point(1590, 450), 200, 300, false, 1382, 146, 1584, 884],
    ["at the pointer near the top: below", "pointeur", point(800, 20), 200, 300, false, 592, 24, 1584, 884],
    ["at the pointer near the bottom", "pointeur", point(800, 880), 200, 300, false, 592, 576, 1584, 884],
    ["at the pointer, right to left: to the right", "pointeur", point(800, 450), 200, 300, true, 808, 146, 1584, 884],
    ["at the pointer, right to left, near the right edge: to the left", "pointeur", point(1590, 450), 200, 300, true, 1382, 146, 1584, 884],
    ["at the pointer, taller than the window: capped, at the top", "pointeur", point(800, 450), 200, 1000, false, 592, 8, 1584, 884],
    ["a list under its button, on its left edge", "liste", boite(300, 200, 480, 234), 250, 320, false, 300, 238, 1584, 654],
    ["a list, right to left: on its right edge", "liste", boite(300, 200, 480, 234), 250, 320, true, 230, 238, 1584, 654],
    ["a list near the bottom: above its button", "liste", boite(300, 820, 480, 854), 250, 320, false, 300, 496, 1584, 808],
    ["a list near the right edge: slid inside", "liste", boite(1500, 200, 1580, 234), 250, 320, false, 1342, 238, 1584, 654],
    ["a list, right to left, near the left edge: slid inside", "liste", boite(20, 200, 100, 234), 250, 320, true, 8, 238, 1584, 654],
    ["a list taller than the room: where there is more, capped", "liste", boite(300, 400, 480, 434), 250, 900, false, 300, 438, 1584, 454],
    ["a submenu beside its menu, level with its item", "sous-menu", boite(600, 300, 830, 334), 230, 200, false, 832, 293, 760, 884],
    ["a submenu, right to left: on the menu's left", "sous-menu", boite(600, 300, 830, 334), 230, 200, true, 368, 293, 590, 884],
    ["a submenu near the right edge: on the left", "sous-menu", boite(1300, 300, 1530, 334), 230, 200, false, 1068, 293, 1290, 884],
    ["a submenu, right to left, near the left edge: on the right", "sous-menu", boite(50, 300, 280, 334), 230, 200, true, 282, 293, 1310, 884],
    ["a submenu near the bottom: held up inside", "sous-menu", boite(600, 850, 830, 884), 230, 200, false, 832, 692, 760, 884],
    ["a submenu with no room either side: its floor, inside", "sous-menu", boite(5, 300, 1595, 334), 230, 200, false, 1502, 293, 90, 884],
    ["a submenu taller than the window: capped, at the top", "sous-menu", boite(600, 300, 830, 334), 230, 1000, false, 832, 8, 760, 884],
  ];
  for (const [nom, sorte, ancre, largeur, hauteur, rtl, left, top, largeurMax, hauteurMax] of cas) {
    const r = placer(sorte, ancre, largeur, hauteur, FENETRE, { rtl, decalage: 7 });
    assert.deepStrictEqual(r, { left, top, largeurMax, hauteurMax }, nom);
    const [l, h] = [Math.min(largeur, r.largeurMax), Math.min(hauteur, r.hauteurMax)];
    assert.ok(r.left >= 8 && r.left + l <= 1600 - 8 && r.top >= 8 && r.top + h <= 900 - 8, `${nom}: inside the window`);
  }
});

test("les menus fermes dehors: un clic hors du menu ferme, un clic dedans non, Echap ferme tout, une autre touche rien", () => {
  const dom = new JSDOM("<!DOCTYPE html><body><div id='a'><button id='dansA'></button></div><div id='b'></div><p id='ailleurs'></p></body>",
    { runScripts: "dangerously" });
  const { document } = dom.window;
  const script = document.createElement("script");
  script.textContent = fs.readFileSync(path.resolve(__dirname, "../../../www/app/common/menus.js"), "utf8") +
    "\nwindow.fermes = []; for (const id of ['a', 'b']) fermerMenuDehors(document.getElementById(id), function () { fermes.push(id); });";
  document.body.appendChild(script);
  const fermes = () => [...dom.window.fermes.splice(0)];
  document.getElementById("dansA").click();
  assert.deepStrictEqual(fermes(), ["b"]);
  document.getElementById("ailleurs").click();
  assert.deepStrictEqual(fermes(), ["a", "b"]);
  for (const [key, attendu] of [["Escape", ["a", "b"]], ["Enter", []]]) {
    document.dispatchEvent(new dom.window.KeyboardEvent("keydown", { key, bubbles: true }));
    assert.deepStrictEqual(fermes(), attendu, key);
  }
});
