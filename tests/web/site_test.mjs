// The page's default site (QIWEN_DEFAULT_SITE) is checked when the page is
// configured: what new URL() in web/pre.js would refuse, or what would end
// the page's <meta> attribute, stops the configure step with a message.
// Run: node --test tests/web/site_test.mjs (needs cmake).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { test } from 'node:test';

const script = new URL('../../cmake/web-site.cmake', import.meta.url).pathname;
const check = (site) => spawnSync('cmake', [`-DSITE=${site}`, '-P', script], { encoding: 'utf8' });

test('the default site: an address the page can use, or the configure step stops', () => {
  const cases = [
    ['', true], ['.', true], ['./game/', true], ['nvx', true],
    ['https://example.com', true], ['http://127.0.0.1:8000/qiwen/', true], ['https://[::1]:8443/', true],
    ['http://', false], ['https://exa mple.com', false], ['http://host:99999', false], ['http://[::1', false],
    ['ftp://example.com', false], ['javascript:alert(1)', false], ['//example.com', false], ['x" onload="y', false],
  ];
  for (const [site, ok] of cases) {
    const r = check(site);
    assert.equal(r.status === 0, ok, `"${site}": ${r.stderr}`);
    if (!ok) assert.match(r.stderr, /QIWEN_DEFAULT_SITE/, site);
    // What passes, the page's own parser takes too.
    if (ok) assert.doesNotThrow(() => new URL(site, 'http://127.0.0.1/qiwen.html'), site);
  }
});
