#!/usr/bin/env python3
"""Writes the application's sound effects (16-bit mono PCM, 22050 Hz) beside this script.

Every sound is a short synthesised tone or chirp, so the files are small and the output
is the same on every run. Run it again after changing a sound and commit the WAV files.
"""

import math
import pathlib
import struct
import wave

RATE = 22050
PEAK = 32767


def tone(freq_start, freq_end, seconds, level=0.5, attack=0.005, release=0.03, harmonics=()):
    """A sine sweep from freq_start to freq_end with a short fade in and out.

    harmonics: (multiple, relative level) pairs added on top of the fundamental.
    """
    count = int(RATE * seconds)
    samples = []
    phase = 0.0
    for i in range(count):
        t = i / RATE
        freq = freq_start + (freq_end - freq_start) * (i / max(count - 1, 1))
        phase += 2 * math.pi * freq / RATE
        value = math.sin(phase)
        for multiple, weight in harmonics:
            value += weight * math.sin(multiple * phase)
        value /= 1 + sum(weight for _, weight in harmonics)
        envelope = min(1.0, t / attack if attack else 1.0, (seconds - t) / release if release else 1.0)
        samples.append(level * max(envelope, 0.0) * value)
    return samples


def decaying(freq, seconds, level=0.5, decay=30.0):
    """A struck tone that dies away exponentially: clicks and key taps."""
    count = int(RATE * seconds)
    return [
        level * math.exp(-decay * i / RATE) * math.sin(2 * math.pi * freq * i / RATE)
        * min(1.0, i / (RATE * 0.001))
        for i in range(count)
    ]


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def write(path, samples):
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * PEAK)) for s in samples)
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


BELL = ((2, 0.3), (3, 0.1))

SOUNDS = {
    # Rising C major arpeggio.
    "startup.wav": tone(523.25, 523.25, 0.12, 0.45, harmonics=BELL)
    + tone(659.25, 659.25, 0.12, 0.45, harmonics=BELL)
    + tone(783.99, 783.99, 0.12, 0.45, harmonics=BELL)
    + tone(1046.5, 1046.5, 0.22, 0.5, release=0.15, harmonics=BELL),
    "click.wav": decaying(2200, 0.03, 0.5, decay=180.0),
    "tab.wav": tone(1200, 1400, 0.06, 0.35, release=0.04),
    # Upward radar sweep.
    "scan.wav": tone(600, 1800, 0.25, 0.35, release=0.08, harmonics=((2, 0.15),)),
    # Two rising notes, a fourth apart.
    "success.wav": tone(659.25, 659.25, 0.12, 0.45, harmonics=BELL)
    + tone(880.0, 880.0, 0.25, 0.5, release=0.18, harmonics=BELL),
    # Two falling beeps, repeated.
    "alert.wav": (tone(880, 880, 0.09, 0.45) + silence(0.02) + tone(660, 660, 0.09, 0.45)
                  + silence(0.02)) * 2,
    # A quick down-and-up warble.
    "repair.wav": tone(900, 500, 0.15, 0.4, release=0.02) + tone(500, 1100, 0.2, 0.4, release=0.08),
    # A very short, quiet key tap.
    "typing_soft.wav": decaying(1500, 0.025, 0.18, decay=220.0),
}


def main():
    folder = pathlib.Path(__file__).resolve().parent
    for name, samples in SOUNDS.items():
        write(folder / name, samples)
        print(f"{name}: {len(samples) / RATE:.3f} s")


if __name__ == "__main__":
    main()
