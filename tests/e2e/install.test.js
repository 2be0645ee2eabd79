// The installed service: `cmake --install` into a scratch prefix, then the installed host serves the
// installed extension on the installed data, start page and "Calculate!" alike.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { required, startHost } = require('./host.js');

const CMAKE = required('NATALFIT_CMAKE');
const BUILD_DIR = required('NATALFIT_BUILD_DIR');

// The first file named `name` under dir (the library folder's name depends on the platform).
function findFile(dir, name) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) {
      const found = findFile(full, name);
      if (found) return found;
    } else if (entry.name === name) {
      return full;
    }
  }
  return undefined;
}

test('the installed host serves the installed extension and data', async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'natalfit-install-'));
  try {
    const prefix = path.join(work, 'prefix');
    const install = spawnSync(CMAKE, ['--install', BUILD_DIR, '--prefix', prefix], { encoding: 'utf8' });
    assert.equal(install.status, 0, `cmake --install failed:\n${install.stdout}${install.stderr}`);

    const hostProgram = path.join(prefix, 'bin', 'natalfit_host');
    const extension = findFile(prefix, 'natalfit.so');
    const data = path.join(prefix, 'share', 'natalfit');
    assert.ok(fs.existsSync(hostProgram), 'bin/natalfit_host is installed');
    assert.ok(extension, 'natalfit.so is installed');
    for (const file of ['towns.nd', 'towns.ndx', 'Vodex7-krt352m.NN1', 'Vodex7-krt352m.NN2']) {
      assert.ok(fs.existsSync(path.join(data, file)), `share/natalfit/${file} is installed`);
    }

    const programDir = path.join(work, 'program');
    fs.mkdirSync(programDir);
    const { host, url } = await startHost(hostProgram, ['--bind', '127.0.0.1', '--port', '0', '--threads', '2',
      '--extension', extension], { NATALFIT_DATA_DIR: data, NATALFIT_PROGRAM_DIR: programDir });
    const exited = new Promise((resolve) => host.once('exit', resolve));
    try {
      const start = await fetch(url);
      assert.equal(start.status, 200);
      const page = await start.text();
      assert.match(page, /<option value="\d+">Europe<\/option>/);
      assert.match(page, /Demonstration model: its scores mean nothing/);

      const action = page.match(/action="([^"]*)"/)[1].replace(/&amp;/g, '&');
      const fields = new URLSearchParams({
        _event: 'IWButton1', IWEdit4: '1991', IWComboBox1: '6', IWEdit2: '15', IWEdit3: '9:30', IWComboBox8: '1',
        IWEdit1: '40.43', IWComboBox12: '0', IWEdit6: '74.00', IWComboBox13: '1', IWEdit7: '4', IWComboBox14: '1',
      });
      const scored = await fetch(new URL(action, url), {
        method: 'POST', headers: { 'content-type': 'application/x-www-form-urlencoded' }, body: fields.toString(),
      });
      assert.equal(scored.status, 200);
      const result = await scored.text();
      assert.doesNotMatch(result, /alert\(/);
      assert.match(result, /Fitness \(0-100 scale\)= ?\d{1,3}\.\d\d%/);
    } finally {
      host.kill('SIGINT');
      assert.equal(await exited, 0);
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
});
