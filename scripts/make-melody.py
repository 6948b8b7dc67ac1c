#!/usr/bin/env python3
"""Writes the sample singer's song: the folk tune 茉莉花 (Jasmine Flower) as a 16 kHz mono 16-bit
WAV file, played on a plucked-string voice (a few harmonics, a quick attack and a decay). The output
depends on nothing but this script, so every build makes the same file.

    scripts/make-melody.py OUT.wav
"""
import math
import struct
import sys
import wave

RATE = 16000
EIGHTH = 0.25  # seconds
PEAK = 0.5  # -6 dBFS

# F major: the scale degrees of the numbered notation, "," an octave lower, "'" an octave higher.
TONIC_HZ = 349.23  # F4
DEGREE_SEMITONES = {"1": 0, "2": 2, "3": 4, "4": 5, "5": 7, "6": 9, "7": 11}

# (degree, eighths), one phrase a line.
TUNE = """
3 2  3 1  5 1  6 1  1' 1  1' 1  6 1  5 2  5 1  6 1  5 4
3 2  3 1  5 1  6 1  1' 1  1' 1  6 1  5 2  5 1  6 1  5 4
5 2  5 2  5 2  3 1  5 1  6 2  6 2  5 4
3 2  2 1  3 1  5 2  3 1  2 1  1 2  1 1  2 1  1 4
3 1  2 1  1 1  3 1  2 3  3 1  5 2  6 1  1' 1  5 4
2 2  3 1  5 1  2 1  3 1  1 1  6, 1  5, 4  6, 2  1 2
2 2  3 1  5 1  2 1  3 1  1 1  6, 1  5, 8
"""

# Relative strengths of the harmonics and how fast each dies away (per second): the upper ones
# fade first, as on a plucked string.
HARMONICS = [(1.0, 2.5), (0.45, 3.5), (0.25, 5.0), (0.12, 7.0), (0.06, 9.0)]
ATTACK = 0.012
RELEASE = 0.04


def frequency(note):
    octave = note.count("'") - note.count(",")
    semitones = DEGREE_SEMITONES[note.strip("',")] + 12 * octave
    return TONIC_HZ * 2 ** (semitones / 12)


def parse(tune):
    words = tune.split()
    return [(words[i], int(words[i + 1])) for i in range(0, len(words), 2)]


def render_note(hz, seconds):
    count = int(seconds * RATE)
    release_from = count - int(RELEASE * RATE)
    out = []
    for i in range(count):
        t = i / RATE
        value = sum(a * math.exp(-d * t) * math.sin(2 * math.pi * hz * (k + 1) * t) for k, (a, d) in enumerate(HARMONICS))
        if t < ATTACK:
            value *= t / ATTACK
        if i >= release_from:
            value *= (count - i) / (count - release_from)
        out.append(value)
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-melody.py OUT.wav")
    samples = []
    for note, eighths in parse(TUNE):
        samples += render_note(frequency(note), eighths * EIGHTH)
    samples += [0.0] * int(0.5 * RATE)  # a breath before the song starts over
    scale = PEAK * 32767 / max(abs(s) for s in samples)
    with wave.open(sys.argv[1], "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", round(s * scale)) for s in samples))


if __name__ == "__main__":
    main()
