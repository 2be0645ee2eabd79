// Writes the country list that tools/atlas_data reads beside the town list: every country of the
// countries-list package with its continent and its English name (the ISO 3166 name in the form
// people write it: "United Kingdom", "Bosnia and Herzegovina"), transliterated to ASCII. Output
// (stdout), one country a line, tab-separated, sorted by code:
//   code  continent  name
// The continent is a two-letter code: AF Africa, AN Antarctica, AS Asia, EU Europe, NA North
// America, OC Oceania, SA South America.
'use strict';

const { countries } = require('countries-list');
const { versionOf, Ascii } = require('./list_text.js');

const out = [
  `# Countries through countries-list ${versionOf('countries-list')}, names through any-ascii ${versionOf('any-ascii')}`,
  '# code\tcontinent\tname',
];
for (const code of Object.keys(countries).sort()) {
  const c = countries[code];
  out.push([code, c.continent, Ascii(c.name)].join('\t'));
}
process.stdout.write(out.join('\n') + '\n');
