// The last line of app-suite.js.
"use strict";

suiteArrivee();
