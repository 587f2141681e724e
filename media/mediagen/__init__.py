"""Generator of the course's recordings, pictures and fonts (see ../generate.py)."""
