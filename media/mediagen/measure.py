"""Loudness of a finished clip as EBU R128 defines it, measured by ffmpeg's ebur128 filter."""
import re

SUMMARY_LOUDNESS = re.compile(r"^\s*I:\s*(-?[\d.]+|-inf) LUFS", re.M)
SUMMARY_PEAK = re.compile(r"^\s*Peak:\s*(-?[\d.]+|-inf) dBFS", re.M)

# One second of silence after the clip lets a clip shorter than 0.4 s fill a gating block (without it
# such a clip reads -70 LUFS). The silence keeps the peak and lowers the reading of a clip of about a
# second a little (a 1 s tone by 0.7 LU); the course's loudness figures are all taken this way.
LOUDNESS_FILTER = "apad=pad_dur=1,ebur128=peak=true"


def read_loudness(log):
    """(integrated loudness in LUFS, true peak in dBTP) from the summary that ffmpeg logs at the end
    of a run through LOUDNESS_FILTER."""
    if "Summary:" not in log:
        raise ValueError("ffmpeg logged no loudness summary")
    summary = log[log.rindex("Summary:"):]
    return (float(SUMMARY_LOUDNESS.search(summary).group(1)), float(SUMMARY_PEAK.search(summary).group(1)))
