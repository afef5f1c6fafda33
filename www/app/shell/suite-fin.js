// The last line of the suite (the last of the scripts app-suite.js names).
"use strict";

suiteArrivee();
