// Which fonts Chromium really drew an element's text with, as its developer
// tools report them: a family only declared or only loaded proves nothing.
import assert from 'node:assert/strict';

export const THAI_FACE = 'Noto Sans Thai Looped';
const THAI_LETTER = /[\u0e00-\u0e7f]/u;

/** The fonts that drew the text nodes of the first element matching selector: [{ family, custom, glyphs }]. */
export async function fontsDrawing(page, selector) {
  const client = await page.context().newCDPSession(page);
  try {
    await client.send('DOM.enable');
    await client.send('CSS.enable');
    const { root } = await client.send('DOM.getDocument', { depth: 0 });
    const { nodeId } = await client.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    assert.ok(nodeId, `no element matches ${selector}`);
    const { fonts } = await client.send('CSS.getPlatformFontsForNode', { nodeId });
    return fonts.map((font) => ({ family: font.familyName, custom: font.isCustomFont, glyphs: font.glyphCount }));
  } finally {
    await client.detach();
  }
}

/**
 * Asserts that the Thai letters of the element's text come from the site's
 * own Thai face: it drew glyphs, and every other font drew no more glyphs
 * than the text has characters outside the Thai script.
 */
export async function assertThaiFromOwnFace(page, selector) {
  const text = await page.$eval(selector, (element) => element.textContent);
  assert.match(text, THAI_LETTER, `${selector} shows Thai text`);
  const fonts = await fontsDrawing(page, selector);
  const thai = fonts.find((font) => font.family === THAI_FACE && font.custom);
  assert.ok(thai && thai.glyphs > 0, `${selector}: no glyph from ${THAI_FACE} (${JSON.stringify(fonts)})`);
  const others = fonts.filter((font) => font !== thai).reduce((sum, font) => sum + font.glyphs, 0);
  const notThai = [...text].filter((character) => !THAI_LETTER.test(character)).length;
  assert.ok(others <= notThai, `${selector}: other fonts drew ${others} glyphs for ${notThai} non-Thai characters `
    + `(${JSON.stringify(fonts)})`);
}
