#!/usr/bin/env python3
"""Writes the Search button's click sound, button.wav, into the folder given
(default: the resources folder above this script). Development time only."""
import math
import os
import struct
import sys
import wave

RATE = 22050
LENGTH = 0.045  # seconds: a short, soft tick


def samples():
    count = int(RATE * LENGTH)
    for i in range(count):
        t = i / RATE
        # Two damped partials make a wooden click rather than a beep.
        envelope = math.exp(-t * 140)
        value = 0.55 * math.sin(2 * math.pi * 1850 * t) + 0.25 * math.sin(2 * math.pi * 3100 * t)
        attack = min(1.0, i / 40)
        yield int(max(-1.0, min(1.0, value * envelope * attack)) * 0.6 * 32767)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    with wave.open(os.path.join(folder, "button.wav"), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", s) for s in samples()))


if __name__ == "__main__":
    main()
