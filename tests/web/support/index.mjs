// The browser-test harness: import everything from here.
export { repoRoot, siteRoot, mediaRoot, serverProgram } from './paths.mjs';
export { startSite } from './site-server.mjs';
export { startStaticServer } from './static-server.mjs';
export { launchBrowser, openPage } from './browser.mjs';
export { ConsoleLog } from './console-log.mjs';
export { makeTempDir, makeToneWav, makeToneMp3 } from './media-fixtures.mjs';
export { routePage, routeFile, recordRequests, holdRequests } from './routes.mjs';
export { playbackProbe, promiseProbe, pageEventRecorder } from './page-probes.mjs';
export { THAI_FACE, fontsDrawing, assertThaiFromOwnFace } from './fonts.mjs';
export {
  LONG_MS, PLAY, openModulePage, courseStub, pause, played, waitForPlay, repeatUntilTaken, rewardsShown,
} from './module-pages.mjs';
export { useSiteAndBrowser } from './session.mjs';
export { assertStartWaitsForItsScript } from './start-button.mjs';
