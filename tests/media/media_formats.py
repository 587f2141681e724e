"""Readers for the signatures and sizes of the site's media files (standard library only)."""
import struct


class FormatError(ValueError):
    pass


def mp3_first_frame(data):
    """Returns (sample rate, channel mode) of the first MPEG-1 Layer III frame; skips an ID3v2 tag."""
    offset = 0
    if data[:3] == b"ID3":
        size = 0
        for byte in data[6:10]:
            size = (size << 7) | (byte & 0x7F)
        offset = 10 + size
    elif data[:2] != b"\xff\xfb":
        raise FormatError(f"begins with {data[:4].hex()}, neither ID3 nor FF FB")
    header = data[offset:offset + 4]
    if len(header) < 4 or header[0] != 0xFF or header[1] & 0xE0 != 0xE0:
        raise FormatError("no frame header after the tag")
    if (header[1] >> 3) & 3 != 3 or (header[1] >> 1) & 3 != 1:
        raise FormatError("not MPEG-1 Layer III")
    rates = {0: 44100, 1: 48000, 2: 32000}
    rate = rates.get((header[2] >> 2) & 3)
    if rate is None:
        raise FormatError("reserved sample rate")
    return rate, "mono" if header[3] >> 6 == 3 else "stereo"


BITRATES = [None, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, None]


def mp3_frame_count(data):
    """Walks the MPEG-1 Layer III frame chain to the end of the file; returns the number of frames.

    Every frame must follow the previous one exactly, so a truncated or damaged file fails here.
    """
    offset = 0
    if data[:3] == b"ID3":
        offset = 10 + sum((byte & 0x7F) << (7 * (3 - i)) for i, byte in enumerate(data[6:10]))
    end = len(data) - (128 if data[-128:-125] == b"TAG" else 0)
    frames = 0
    while offset < end:
        header = data[offset:offset + 4]
        if len(header) < 4 or header[0] != 0xFF or header[1] & 0xFE != 0xFA:
            raise FormatError(f"no MPEG-1 Layer III frame at byte {offset}")
        bitrate = BITRATES[header[2] >> 4]
        rate = {0: 44100, 1: 48000, 2: 32000}.get((header[2] >> 2) & 3)
        if bitrate is None or rate is None:
            raise FormatError(f"bad frame header at byte {offset}")
        length = 144000 * bitrate // rate + ((header[2] >> 1) & 1)
        if offset + length > end:
            raise FormatError(f"frame at byte {offset} runs past the end")
        offset += length
        frames += 1
    return frames


def webp_size(data):
    if data[:4] != b"RIFF" or data[8:12] != b"WEBP":
        raise FormatError("not RIFF/WEBP")
    if int.from_bytes(data[4:8], "little") != len(data) - 8:
        raise FormatError("RIFF size does not match the file: truncated or padded")
    chunk = data[12:16]
    if chunk == b"VP8X":
        width = 1 + int.from_bytes(data[24:27], "little")
        height = 1 + int.from_bytes(data[27:30], "little")
    elif chunk == b"VP8 ":
        if data[23:26] != b"\x9d\x01\x2a":
            raise FormatError("bad VP8 key frame")
        width, height = (v & 0x3FFF for v in struct.unpack("<HH", data[26:30]))
    elif chunk == b"VP8L":
        bits = int.from_bytes(data[21:25], "little")
        width, height = 1 + (bits & 0x3FFF), 1 + ((bits >> 14) & 0x3FFF)
    else:
        raise FormatError(f"unknown WebP chunk {chunk!r}")
    return width, height


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise FormatError("not PNG")
    if data[-8:-4] != b"IEND":
        raise FormatError("no IEND chunk at the end: truncated")
    return struct.unpack(">II", data[16:24])


def truetype_weight(data):
    """usWeightClass of a TrueType font (00 01 00 00 signature)."""
    if data[:4] != b"\x00\x01\x00\x00":
        raise FormatError(f"begins with {data[:4].hex()}, not 00 01 00 00")
    tables = struct.unpack(">H", data[4:6])[0]
    for i in range(tables):
        tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        if tag == b"OS/2":
            return struct.unpack(">H", data[offset + 4:offset + 6])[0]
    raise FormatError("no OS/2 table")
