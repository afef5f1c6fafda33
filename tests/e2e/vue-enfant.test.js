// The framework's child view over a real main window, under this suite's X server: the
// host test that drives it skips itself where there is no display.
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const path = require("node:path");
const { spawnSync } = require("node:child_process");
const { dossiersFrais, RACINE } = require("./aide");

test("une vue enfant sur la fenetre principale", () => {
  const d = dossiersFrais();
  const r = spawnSync(path.join(RACINE, "build/tests/tests_hote"), ["--gtest_filter=VueEnfant.*"], {
    env: { ...process.env, XDG_DATA_HOME: d.donnees, HOME: d.home, TMPDIR: d.tmp, WEBKIT_DISABLE_DMABUF_RENDERER: "1" },
    encoding: "utf8", timeout: 120000,
  });
  require("node:fs").rmSync(d.base, { recursive: true, force: true });
  const sortie = `${r.stdout}\n${r.stderr}`;
  assert.strictEqual(r.status, 0, sortie);
  assert.match(r.stdout, /\[  PASSED  \] 2 tests\./, sortie);
  assert.doesNotMatch(r.stdout, /SKIPPED/, sortie);
});
