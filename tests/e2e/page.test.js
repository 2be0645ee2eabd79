// The page in a real browser: Debian's chromium, driven through playwright-core, against the host
// serving the extension on the bundled demo data.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const required = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
};

const HOST = required('NATALFIT_HOST_PROGRAM');
const EXTENSION = required('NATALFIT_EXTENSION');
const DATA_DIR = required('NATALFIT_DATA');
const ARTIFACTS = process.env.NATALFIT_ARTIFACTS || os.tmpdir();
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'June', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

function onPath(program) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, program);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      return candidate;
    } catch {
      // not in this directory
    }
  }
  throw new Error(`${program} is not on PATH`);
}

let host;
let hostLog = '';
let baseUrl;
let context;
let workDir;

// Starts the host on a free port and resolves with the address it prints.
function startHost(programDir) {
  return new Promise((resolve, reject) => {
    host = spawn(HOST, ['--bind', '127.0.0.1', '--port', '0', '--threads', '4', '--extension', EXTENSION], {
      env: { ...process.env, NATALFIT_DATA_DIR: DATA_DIR, NATALFIT_PROGRAM_DIR: programDir },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    const timer = setTimeout(() => reject(new Error(`the host did not start:\n${out}${hostLog}`)), 30000);
    host.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/at (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    host.stderr.on('data', (chunk) => { hostLog += chunk; });
    host.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the host exited with ${code}:\n${out}${hostLog}`));
    });
  });
}

before(async () => {
  workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'natalfit-e2e-'));
  const programDir = path.join(workDir, 'program');
  fs.mkdirSync(programDir);
  baseUrl = await startHost(programDir);

  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (asRoot) args.push('--no-sandbox');
  context = await chromium.launchPersistentContext(path.join(workDir, 'profile'), {
    executablePath: onPath('chromium'),
    headless: true,
    chromiumSandbox: !asRoot,
    args,
  });
});

after(async () => {
  if (context) await context.close();
  if (host && host.exitCode === null) {
    const exited = new Promise((resolve) => host.once('exit', resolve));
    host.kill('SIGINT');
    await exited;
  }
  if (workDir) fs.rmSync(workDir, { recursive: true, force: true });
});

// Chooses an option of a list that submits the page, and waits for the page that comes back.
async function choose(page, name, matcher) {
  const select = page.locator(`select[name="${name}"]`);
  const labels = await select.locator('option').allTextContents();
  const label = labels.find(matcher);
  assert.ok(label !== undefined, `no option of ${name} matches; options: ${labels.join(' | ')}`);
  await Promise.all([page.waitForNavigation(), select.selectOption({ label })]);
}

const selectedLabel = (page, name) =>
  page.locator(`select[name="${name}"]`).evaluate((s) => s.options[s.selectedIndex].text);
const editValue = (page, name) => page.locator(`input[name="${name}"]`).inputValue();

test('a visitor picks a town, presses "Calculate!" and reads the fitness line', async () => {
  const page = context.pages()[0] || (await context.newPage());
  const alerts = [];
  page.on('dialog', async (dialog) => {
    alerts.push(dialog.message());
    await dialog.dismiss();
  });

  const openedFrom = new Date();
  await page.goto(baseUrl);
  const openedTo = new Date();
  for (const heading of ['To calculate how your natal charts fits the', 'the natal charts of 330 full time astrologers',
    'fill out this form and click "Calculate"']) {
    assert.ok(await page.getByText(heading).isVisible(), heading);
  }

  // Today's date (of the server, which runs in this machine's zone).
  const today = [openedFrom, openedTo].map((d) => `${d.getFullYear()}-${MONTHS[d.getMonth()]}-${d.getDate()}`);
  const shown = `${await editValue(page, 'IWEdit4')}-${await selectedLabel(page, 'IWComboBox1')}-${await editValue(page, 'IWEdit2')}`;
  assert.ok(today.includes(shown), `the date shown is ${shown}, expected ${today[0]}`);
  assert.deepEqual(
    [await editValue(page, 'IWEdit1'), await selectedLabel(page, 'IWComboBox12'), await editValue(page, 'IWEdit6'),
      await selectedLabel(page, 'IWComboBox13'), await editValue(page, 'IWEdit7'), await selectedLabel(page, 'IWComboBox14')],
    ['40.43', 'N', '74.00', 'W', '5', 'W']);

  // A summer date first: the town then takes the zone in force at noon of that day.
  await page.locator('input[name="IWEdit4"]').fill('1991');
  await page.locator('select[name="IWComboBox1"]').selectOption({ label: 'Jul' });
  await page.locator('input[name="IWEdit2"]').fill('15');
  await page.locator('input[name="IWEdit3"]').fill('9:30');
  await page.locator('select[name="IWComboBox8"]').selectOption({ label: 'PM' });

  await choose(page, 'IWComboBox2', (l) => l === 'America');
  await choose(page, 'IWComboBox3', (l) => l.startsWith('United States'));
  await choose(page, 'IWComboBox4', (l) => l.startsWith('New York'));

  // The atlas gives New York as 40N4251 74W0023, on eastern daylight time in July 1991.
  assert.deepEqual(
    [await editValue(page, 'IWEdit1'), await selectedLabel(page, 'IWComboBox12'), await editValue(page, 'IWEdit6'),
      await selectedLabel(page, 'IWComboBox13'), await editValue(page, 'IWEdit7'), await selectedLabel(page, 'IWComboBox14')],
    ['40.4251', 'N', '74.0023', 'W', '4.0000', 'W']);
  assert.equal(await editValue(page, 'IWEdit4'), '1991');
  assert.equal(await selectedLabel(page, 'IWComboBox8'), 'PM');

  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Calculate!' }).click()]);
  await page.screenshot({ path: path.join(ARTIFACTS, 'natalfit-page.png'), fullPage: true });
  assert.deepEqual(alerts, []);
  const line = await page.getByText('Fitness (0-100 scale)=').textContent();
  assert.match(line, /^Fitness \(0-100 scale\)= ?\d{1,3}\.\d\d%$/);
  const fitness = Number(line.replace(/^.*=\s*/, '').replace('%', ''));
  assert.ok(fitness >= 0 && fitness <= 100, line);
});

test('a town that only the world atlas holds fills in its own coordinates and zone', async () => {
  const page = await context.newPage();
  try {
    await page.goto(baseUrl);
    await page.locator('input[name="IWEdit4"]').fill('1991');
    await page.locator('select[name="IWComboBox1"]').selectOption({ label: 'Jul' });
    await page.locator('input[name="IWEdit2"]').fill('15');
    await choose(page, 'IWComboBox2', (l) => l === 'America');
    await choose(page, 'IWComboBox3', (l) => l === 'Canada');
    await choose(page, 'IWComboBox4', (l) => l.startsWith('Montreal '));
    // GeoNames places Montreal at 45N3032 73W3516; eastern daylight time in July 1991.
    assert.deepEqual(
      [await editValue(page, 'IWEdit1'), await selectedLabel(page, 'IWComboBox12'), await editValue(page, 'IWEdit6'),
        await selectedLabel(page, 'IWComboBox13'), await editValue(page, 'IWEdit7'),
        await selectedLabel(page, 'IWComboBox14')],
      ['45.3032', 'N', '73.3516', 'W', '4.0000', 'W']);
  } finally {
    await page.close();
  }
});
