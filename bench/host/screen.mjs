// The virtual desktop's screen as the host benchmarks use it: where the
// host's page lies, a real pointer press, and a watch for a picture, through
// the tests' X11 probe and veltanor-bench-screen (wall-clock times in ms).
import { execFile, spawn } from 'node:child_process';
import readline from 'node:readline';
import { promisify } from 'node:util';

const run = promisify(execFile);
const TITLE = "Vel Tanor's Zuzadad Zevaziv";
const MANY_COLOURS = 16; // a photograph's few pixels; a blank window has one or two

// The screen position of the host window's top left corner, where its page
// begins (the web view fills the window).
export async function hostContentOrigin(bin) {
  const { stdout: id } = await run(`${bin}/veltanor-x11-probe`, ['wait', TITLE]);
  const { stdout } = await run(`${bin}/veltanor-x11-probe`, ['geometry', id.trim()]);
  const [x, y] = stdout.trim().split(' ').map(Number);
  return { x, y };
}

// A press of the pointer at a page's point; resolves to the time of the press.
export async function press(bin, origin, point) {
  const { stdout } = await run(`${bin}/veltanor-bench-screen`, ['press',
    String(Math.round(origin.x + point.x)), String(Math.round(origin.y + point.y))]);
  return Number(stdout.trim());
}

// A small square inside an element's box (in page coordinates), a third of
// the way down its middle, on the screen.
export function regionInside(origin, box, size = 24) {
  return {
    x: Math.round(origin.x + box.left + box.width / 2 - size / 2),
    y: Math.round(origin.y + box.top + box.height / 3 - size / 2),
    width: size,
    height: size,
  };
}

const regionArguments = (region) => [region.x, region.y, region.width, region.height].map(String);

// Keeps what `region` shows now in `file`, as the picture to wait for later.
export async function grabPicture(bin, region, file) {
  const { stdout } = await run(`${bin}/veltanor-bench-screen`, ['grab', ...regionArguments(region), file]);
  const colours = Number(stdout.trim());
  if (colours < MANY_COLOURS) throw new Error(`the region ${JSON.stringify(region)} shows ${colours} colours, not a picture`);
}

// Starts watching `region` for the picture in `file`; resolves once the
// watch runs, to { seen }: a promise of when the picture appeared (NaN if
// it never did).
export async function watchPicture(bin, region, file) {
  const watcher = spawn(`${bin}/veltanor-bench-screen`, ['watch', ...regionArguments(region), file, '30'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: watcher.stdout })[Symbol.asyncIterator]();
  if ((await lines.next()).value !== 'watching') throw new Error('the screen watch did not start');
  return { seen: lines.next().then(({ value, done }) => (done ? NaN : Number(value))) };
}
