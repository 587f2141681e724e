"""Content-addressed cache: every generated file is stored under the hash of its inputs."""
import hashlib
import json
import os
import subprocess
import tempfile

# Debian packages whose versions change what the generator produces.
TOOL_PACKAGES = [
    "festival", "festvox-us-slt-hts", "htsengine", "flite", "espeak-ng", "sox", "lame", "ffmpeg",
    "librsvg2-bin", "webp", "qrencode", "optipng", "woff2", "fonts-sil-andika",
]


def tool_versions():
    """Package versions of the tools, so that an upgraded tool invalidates its outputs."""
    result = subprocess.run(
        ["dpkg-query", "-W", "-f", "${Package}=${Version}\n", *TOOL_PACKAGES],
        capture_output=True, text=True, check=False)
    return sorted(line for line in result.stdout.splitlines() if line)


def content_key(*parts):
    """Stable hash of JSON-serialisable inputs (file contents are passed as their digests)."""
    blob = json.dumps(parts, sort_keys=True, ensure_ascii=False).encode("utf-8")
    return hashlib.sha256(blob).hexdigest()


def file_digest(path):
    with open(path, "rb") as handle:
        return hashlib.sha256(handle.read()).hexdigest()


def write_atomically(path, data):
    """Readers (a parallel build, the store) never see a half-written file."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".tmp-")
    try:
        with os.fdopen(fd, "wb") as handle:
            handle.write(data)
        os.chmod(tmp, 0o644)
        os.replace(tmp, path)
    except BaseException:
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise


def move_into_cache(produced, path):
    """Moves a finished temporary file into its cache slot atomically."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    os.chmod(produced, 0o644)
    os.replace(produced, path)


class Cache:
    def __init__(self, root):
        self.root = root
        os.makedirs(root, exist_ok=True)

    def path(self, key, ext):
        return os.path.join(self.root, key[:2], key + ext)

    def has(self, key, ext):
        return os.path.exists(self.path(key, ext))

    def scratch(self):
        """A private temporary folder inside the cache (same file system: renames are atomic)."""
        base = os.path.join(self.root, "tmp")
        os.makedirs(base, exist_ok=True)
        return tempfile.mkdtemp(dir=base)
