#!/usr/bin/env python3
"""The game's sound effects and its theme, synthesised from sine and soft plucked tones.

Writes 16-bit mono WAV files at 44.1 kHz into the directory given as the only argument; the
make-sounds script low-passes, normalises and encodes them. Deterministic: the same script
always writes the same samples.
"""
import math
import random
import struct
import sys
import wave
from pathlib import Path

RATE = 44100


def silence(sec):
    return [0.0] * int(sec * RATE)


def envelope(n, attack, release):
    a = max(1, int(attack * RATE))
    r = max(1, int(release * RATE))
    out = []
    for i in range(n):
        g = 1.0
        if i < a:
            g = i / a
        if i > n - r:
            g = min(g, max(0.0, (n - i) / r))
        out.append(g)
    return out


def tone(freq, sec, attack=0.005, release=None, harmonics=(1.0, 0.25, 0.08), freq_end=None):
    """A soft tone: a few quiet harmonics (no square edges), optional glide, smooth envelope."""
    n = int(sec * RATE)
    release = sec * 0.7 if release is None else release
    env = envelope(n, attack, release)
    out = []
    phase = 0.0
    for i in range(n):
        f = freq if freq_end is None else freq + (freq_end - freq) * i / n
        phase += 2 * math.pi * f / RATE
        s = sum(a * math.sin(phase * (k + 1)) for k, a in enumerate(harmonics))
        out.append(s * env[i])
    return out


def pluck(freq, sec):
    """A plucked-string tone (Karplus-Strong), warm and short."""
    rnd = random.Random(int(freq * 100))
    period = max(2, int(RATE / freq))
    buf = [rnd.uniform(-1, 1) for _ in range(period)]
    out = []
    for i in range(int(sec * RATE)):
        v = buf[i % period]
        nxt = buf[(i + 1) % period]
        buf[i % period] = 0.996 * 0.5 * (v + nxt)
        out.append(v)
    env = envelope(len(out), 0.002, 0.05)
    return [s * e for s, e in zip(out, env)]


def noise(sec, seed, smooth=0.85):
    rnd = random.Random(seed)
    out, last = [], 0.0
    for _ in range(int(sec * RATE)):
        last = smooth * last + (1 - smooth) * rnd.uniform(-1, 1)
        out.append(last)
    return out


def mix(*parts):
    """Overlays (offset_sec, samples, gain) parts."""
    end = max(int(o * RATE) + len(s) for o, s, _ in parts)
    out = [0.0] * end
    for o, s, g in parts:
        start = int(o * RATE)
        for i, v in enumerate(s):
            out[start + i] += v * g
    return out


def seq(*notes):
    out = []
    for n in notes:
        out.extend(n)
    return out


def write(path, samples, peak=0.5):
    m = max(1e-9, max(abs(s) for s in samples))
    scale = peak / m
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s * scale)) * 32767)) for s in samples))


def note(name):
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    base = names[name[0]]
    octave = int(name[-1])
    return 440.0 * 2 ** ((base + 12 * (octave - 4)) / 12)


def effects():
    fx = {}
    fx["right"] = mix((0, tone(note("C5"), 0.14), 1), (0.1, tone(note("E5"), 0.14), 1),
                      (0.2, tone(note("G5"), 0.35), 1))
    fx["wrong"] = mix((0, tone(note("E4"), 0.2, harmonics=(1, 0.3)), 1),
                      (0.18, tone(note("C4"), 0.4, harmonics=(1, 0.3), freq_end=note("C4") * 0.94), 1))
    fx["tap"] = pluck(note("G5"), 0.12)
    whoosh = noise(0.45, 7, smooth=0.93)
    env = envelope(len(whoosh), 0.18, 0.25)
    fx["whoosh"] = [s * e for s, e in zip(whoosh, env)]
    fx["pop"] = tone(380, 0.09, attack=0.002, release=0.06, freq_end=900, harmonics=(1, 0.1))
    fx["jump"] = tone(300, 0.22, attack=0.004, release=0.12, freq_end=720, harmonics=(1, 0.2))
    sparkle = [(0.03 * i, pluck(note(n), 0.25), 0.7) for i, n in enumerate(["C6", "G5", "E6", "C6", "A5", "G6"])]
    crackle = noise(0.5, 11, smooth=0.6)
    cenv = envelope(len(crackle), 0.01, 0.35)
    fx["confetti"] = mix((0, [s * e for s, e in zip(crackle, cenv)], 0.5), *sparkle)
    fx["star"] = mix((0, tone(note("G5"), 0.6, release=0.5, harmonics=(1, 0.4, 0.15)), 1),
                     (0.05, tone(note("D6"), 0.55, release=0.5, harmonics=(1, 0.3)), 0.6))
    fx["levelup"] = seq(*[tone(note(n), 0.11, release=0.06) for n in ["C5", "E5", "G5"]],
                        tone(note("C6"), 0.45, release=0.35))
    return fx


def theme():
    """Sixteen bars of a calm tune at 100 beats a minute that loops without a seam."""
    beat = 60 / 100
    melody = ["E5", "G5", "A5", "G5", "E5", "D5", "C5", "D5",
              "E5", "E5", "D5", "C5", "D5", "E5", "G5", "-",
              "A5", "G5", "E5", "G5", "A5", "C6", "A5", "G5",
              "E5", "D5", "C5", "D5", "E5", "D5", "C5", "-"]
    bass = ["C3", "A2", "F2", "G2", "C3", "A2", "F2", "G2"]
    parts = []
    for i, n in enumerate(melody):
        if n != "-":
            parts.append((i * beat, pluck(note(n), beat * 1.6), 0.55))
    for bar in range(4):
        for j, n in enumerate(bass):
            t = (bar * 8 + j) * beat / 2 * 2
            if t < len(melody) * beat:
                parts.append((t, tone(note(n), beat * 1.9, attack=0.03, release=beat, harmonics=(1, 0.2)), 0.35))
    total = len(melody) * beat
    out = mix(*parts)
    n = int(total * RATE)
    # Fold the tail that rings past the loop point back onto the start.
    head = out[:n]
    for i, v in enumerate(out[n:]):
        head[i % n] += v
    return head


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for name, samples in effects().items():
        write(out / f"{name}.wav", samples)
    write(out / "theme.wav", theme(), peak=0.4)


if __name__ == "__main__":
    main()
