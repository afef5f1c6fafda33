// The interface's media extensions: the same rule as the host's (lower-cased extension).
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");

const source = fs.readFileSync(path.join(__dirname, "../../../www/app/common/extensions-media.js"), "utf8");
const contexte = vm.createContext({});
vm.runInContext(source + "\nthis.typeMediaParExtension = typeMediaParExtension; this.EXTENSIONS_MEDIA = EXTENSIONS_MEDIA;", contexte);

test("type de media par l'extension apres passage en minuscules", () => {
  const cas = [
    ["/m/piste.mp3", "audio"], ["C:\\Musique\\PISTE.FLAC", "audio"], ["a.Opus", "audio"],
    ["/v/film.MkV", "video"], ["/v/a.b.mov", "video"],
    ["/m/mp3", null], ["/m/.mp3", null], ["/m/piste.", null], ["/m/piste.mp3.txt", null], ["/m.mp3/piste", null], ["", null],
  ];
  for (const [chemin, type] of cas) assert.strictEqual(contexte.typeMediaParExtension(chemin), type, chemin);
  assert.strictEqual(contexte.EXTENSIONS_MEDIA.length, 13);
});
