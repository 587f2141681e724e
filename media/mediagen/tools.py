"""Running the external tools: every failure stops the generation with the tool's own message."""
import subprocess


class ToolError(RuntimeError):
    pass


def run(args, **kwargs):
    result = subprocess.run(args, capture_output=True, check=False, **kwargs)
    if result.returncode != 0:
        err = result.stderr.decode("utf-8", "replace") if isinstance(result.stderr, bytes) else result.stderr
        raise ToolError(f"{args[0]} failed ({result.returncode}): {' '.join(map(str, args))}\n{err}")
    return result
