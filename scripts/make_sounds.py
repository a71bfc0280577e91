#!/usr/bin/env python3
"""Synthesises the game's sounds into data/audio/ as mono Ogg Vorbis files: the effects (a slide,
a stop against a wall, a tile's hop, a win, a loss, a button press) and a quiet music loop.

Everything is made here from sine waves, noise and envelopes, so the sounds are the project's own;
the same script always makes the same samples (the noise has a fixed seed). oggenc (vorbis-tools)
encodes them. Run again after a change: scripts/make_sounds.py [OUT_DIR]
"""
import array
import math
import random
import shutil
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

RATE = 22050
# Vorbis quality: the lowest settings still sound clean for these simple tones and keep the
# browser's download small.
EFFECT_QUALITY = "1"
MUSIC_QUALITY = "0"
# Each file's loudest sample, as a share of full scale: effects stay low enough that a slide, its
# stop and a win sounding together, over the music, do not clip in the mixer.
EFFECT_PEAK = 0.55
MUSIC_PEAK = 0.9


def seconds(n):
    return int(round(n * RATE))


def silence(duration):
    return [0.0] * seconds(duration)


def mix_into(out, samples, start):
    """Adds `samples` into `out` from sample `start`, growing it as needed."""
    end = start + len(samples)
    if end > len(out):
        out.extend([0.0] * (end - len(out)))
    for i, s in enumerate(samples):
        out[start + i] += s


def envelope(n, attack, release):
    """A linear rise over `attack` seconds, then an exponential fall reaching -60 dB at the end."""
    a = max(1, seconds(attack))
    out = []
    for i in range(n):
        rise = min(1.0, i / a)
        fall = math.exp(-6.9 * max(0, i - a) / max(1, n - a)) if release else 1.0
        out.append(rise * fall)
    return out


def tone(freq, duration, amp=0.5, attack=0.005, harmonics=(1.0,), glide=None):
    """A note of a few harmonics; `glide` is the end frequency of a sweep from `freq`."""
    n = seconds(duration)
    env = envelope(n, attack, True)
    out = []
    phase = 0.0
    for i in range(n):
        f = freq if glide is None else freq + (glide - freq) * i / n
        phase += 2 * math.pi * f / RATE
        s = sum(h * math.sin((k + 1) * phase) for k, h in enumerate(harmonics))
        out.append(amp * env[i] * s)
    return out


def noise(duration, amp, rng, smooth):
    """Noise through a one-pole low-pass (`smooth` near 1 is darker), shaped by a swell."""
    n = seconds(duration)
    out = []
    y = 0.0
    for i in range(n):
        y = smooth * y + (1 - smooth) * rng.uniform(-1, 1)
        swell = math.sin(math.pi * i / n) ** 2
        out.append(amp * swell * y)
    return out


def slide(rng):
    # A soft whoosh with a falling tone under it.
    out = noise(0.22, 1.6, rng, 0.9)
    mix_into(out, tone(520, 0.2, 0.12, 0.02, (1.0, 0.3), glide=300), 0)
    return out


def stop(rng):
    # A thud: a low falling tone and a short burst of dark noise.
    out = tone(150, 0.16, 0.7, 0.002, (1.0, 0.4, 0.15), glide=70)
    mix_into(out, [s * e for s, e in zip(noise(0.04, 1.2, rng, 0.8), envelope(seconds(0.04), 0.001, True))], 0)
    return out


def hop(_rng):
    # A short upward pip.
    return tone(880, 0.08, 0.35, 0.002, (1.0, 0.25), glide=1320)


def win(_rng):
    # A rising major arpeggio.
    out = []
    for i, f in enumerate((523.25, 659.25, 783.99, 1046.5)):
        mix_into(out, tone(f, 0.45 if i == 3 else 0.25, 0.3, 0.004, (1.0, 0.35, 0.1)), seconds(0.09 * i))
    return out


def lose(_rng):
    # Two falling notes with a slow wobble.
    out = tone(392.0, 0.3, 0.3, 0.01, (1.0, 0.5, 0.2), glide=370)
    mix_into(out, tone(311.1, 0.45, 0.3, 0.01, (1.0, 0.5, 0.2), glide=285), seconds(0.22))
    return out


def button(_rng):
    return tone(1600, 0.035, 0.3, 0.001, (1.0,), glide=1200)


def music(_rng):
    """Eight bars at 96 beats a minute over four chords, arpeggiated softly; every note has died
    away before the end, so the file loops without a seam."""
    beat = 60.0 / 96.0
    bars = 8
    chords = [  # A minor, F major, C major, G major, in the pentatonic-friendly middle register
        (220.0, 261.63, 329.63, 440.0),
        (174.61, 220.0, 261.63, 349.23),
        (261.63, 329.63, 392.0, 523.25),
        (196.0, 246.94, 293.66, 392.0),
    ]
    length = seconds(bars * 4 * beat)
    out = [0.0] * length
    pattern = (0, 1, 2, 3, 2, 1, 2, 3)  # eighth notes over the chord's tones
    for bar in range(bars):
        chord = chords[bar % len(chords)]
        start = bar * 4 * beat
        # A low root under the bar, then the arpeggio.
        mix_into(out, tone(chord[0] / 2, 4 * beat * 0.95, 0.18, 0.05, (1.0, 0.2)), seconds(start))
        for step, idx in enumerate(pattern):
            mix_into(out, tone(chord[idx], beat * 0.9, 0.09, 0.01, (1.0, 0.3, 0.08)),
                     seconds(start + step * beat / 2))
    return out[:length]


SOUNDS = {
    "slide": (slide, EFFECT_QUALITY, EFFECT_PEAK),
    "stop": (stop, EFFECT_QUALITY, EFFECT_PEAK),
    "hop": (hop, EFFECT_QUALITY, EFFECT_PEAK),
    "win": (win, EFFECT_QUALITY, EFFECT_PEAK),
    "lose": (lose, EFFECT_QUALITY, EFFECT_PEAK),
    "button": (button, EFFECT_QUALITY, EFFECT_PEAK),
    "music": (music, MUSIC_QUALITY, MUSIC_PEAK),
}


def write_wav(path, samples, target_peak):
    peak = max(1e-9, max(abs(s) for s in samples))
    gain = target_peak / peak
    pcm = array.array("h", (int(round(s * gain * 32767)) for s in samples))
    with wave.open(str(path), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def main():
    out_dir = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data" / "audio"
    if not shutil.which("oggenc"):
        sys.exit("make_sounds: oggenc is missing (scripts/install-deps.sh installs vorbis-tools)")
    out_dir.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, (make, quality, peak) in SOUNDS.items():
            rng = random.Random(name)  # the same noise on every run
            wav = Path(tmp) / f"{name}.wav"
            write_wav(wav, make(rng) + silence(0.01), peak)
            ogg = out_dir / f"{name}.ogg"
            # A fixed stream serial number, so the same samples make the same file.
            subprocess.run(["oggenc", "-Q", "-q", quality, "--serial", "1", "-o", str(ogg), str(wav)], check=True)
            print(f"make_sounds: {ogg} ({ogg.stat().st_size} bytes)")


if __name__ == "__main__":
    main()
