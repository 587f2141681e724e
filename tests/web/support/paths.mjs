// Where the repository, the site and the development server are.
import { fileURLToPath } from 'node:url';
import path from 'node:path';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const siteRoot = path.join(repoRoot, 'www');

export function serverProgram() {
  return process.env.VELTANOR_SERVE || path.join(repoRoot, 'build/bin/veltanor-serve');
}
