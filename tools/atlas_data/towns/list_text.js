// What the list scripts share: the installed version of a package, and names in printable ASCII.
'use strict';

const fs = require('fs');
const path = require('path');

const anyAscii = require('any-ascii').default || require('any-ascii');

// The installed version of a package (its package.json is not among its exports).
function versionOf(name) {
  let dir = path.dirname(require.resolve(name));
  while (!fs.existsSync(path.join(dir, 'package.json')) || require(path.join(dir, 'package.json')).name !== name) {
    const up = path.dirname(dir);
    if (up === dir) throw new Error(`no package.json for ${name}`);
    dir = up;
  }
  return require(path.join(dir, 'package.json')).version;
}

// One line of printable ASCII: no tab, no '@' (the atlas's field separator), single blanks.
function Ascii(text) {
  return anyAscii(text)
    .replace(/[^\x20-\x7e]/g, '')
    .replace(/[@\t]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim();
}

module.exports = { versionOf, Ascii };
