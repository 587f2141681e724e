// Where the repository, the site, the generated media and the development server are.
import { fileURLToPath } from 'node:url';
import path from 'node:path';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const siteRoot = path.join(repoRoot, 'www');
// The recordings, pictures and fonts the build generated, laid out as www/ is
// (development/audio/..., fonts/...): ctest passes its build folder's as
// VELTANOR_MEDIA; by hand the default build folder's is used.
export const mediaRoot = process.env.VELTANOR_MEDIA || path.join(repoRoot, 'build/generated/media');

export function serverProgram() {
  return process.env.VELTANOR_SERVE || path.join(repoRoot, 'build/bin/veltanor-serve');
}
