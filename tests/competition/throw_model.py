#!/usr/bin/env python3
"""A small model of one throw, written from the game's rules, used to work out the figures that
throw_test.cpp and computer_test.cpp expect. Every field is rounded to single precision when stored; expressions are
evaluated in double. Run it to print the figures of each scripted throw of the tests."""
import math
import struct


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def throw(keys=None, hand=1, computer=None, step_flags=(0, 0), difficulty=0):
    """keys: one key string per run-up frame (human), or computer: a cycle of random values."""
    x, y, tilt, speed, angle, rising = 5.0, 285.0, 0.0, 0.0, 0.0, 0
    swing, up = 0.0, 0
    a_flag, b_flag = step_flags
    step_a = {1: ('a', 'A'), 2: ('k', 'K')}[hand]
    step_b = {1: ('s', 'S'), 2: ('j', 'J')}[hand]
    angle_key = {1: ('LEFT',), 2: ('a', 'A')}[hand]
    throw_key = {1: ('RIGHT',), 2: ('s', 'S')}[hand]
    values = iter([])
    if computer is not None:
        def cycle():
            while True:
                yield from computer
        values = cycle()
    frames = 0
    released = False
    while True:
        frames += 1
        if computer is not None:
            d = float(difficulty)
            pace = f32(math.floor((d * next(values)) * 1.7))
            bias = f32(math.floor((d * next(values)) * 2))
            if x > 10 * bias + 40:
                rising = 1
            if 30 * angle > 60 or x > 147 - 3 * bias:
                released = True
                break
            if pace == d and speed < 2.7:
                speed = f32(speed + 0.06)
        else:
            k = keys[frames - 1] if frames <= len(keys) else ''
            if k in step_a and a_flag == 0:
                speed, a_flag, b_flag = f32(speed + 0.06), 1, 0
            elif k in step_b and b_flag == 0:
                speed, a_flag, b_flag = f32(speed + 0.06), 0, 1
            elif k in angle_key:
                rising = 1
            elif k in throw_key:
                released = True
                break
        if rising:
            angle = f32(angle + 0.03)
            if angle > 4.5:
                released = True
                break
        x = f32(x + speed)
        tilt = f32(max(-20.0, min(20.0, 10 * angle - 20 * angle)))
        swing = f32(swing + speed) if up == 1 else f32(swing - speed)
        if swing < -2:
            up = 1
        if swing > 2:
            up = 0
        if x - swing > 150:
            break
    result = dict(runFrames=frames, runSpeed=speed, releaseAngle=angle if released else 0.0,
                  overrun=not released, distance=0.0, flightFrames=0, flags=(a_flag, b_flag))
    if not released:
        return result
    release = angle
    dist = 0.0
    n = 0
    while True:
        n += 1
        x = f32(x + speed - release / 1.25)
        y = f32(y - angle)
        angle = f32(angle - 0.01)
        tilt = f32(max(-20.0, min(20.0, 10 * angle - 20 * angle)))
        if y + tilt > 300 or x < 0:
            break
        dist = f32((x - 150) / 4)
        dist = f32(dist * 100)
        dist = f32(math.trunc(dist))
        dist = f32(dist / 100)
        if dist < 0:
            dist = 0.0
    result.update(distance=dist, flightFrames=n, landedAt=x)
    return result


def alternate(first, second, steps):
    return [first if i % 2 == 0 else second for i in range(steps)]


if __name__ == '__main__':
    cases = {
        'V: 40 steps, angle, 30 frames, throw':
            dict(keys=alternate('a', 'S', 40) + ['LEFT'] + [''] * 30 + ['RIGHT'], hand=1),
        'V: 30 steps with repeats, angle, 20 frames, throw':
            dict(keys=['a', 'a', 'A'] + alternate('s', 'a', 29) + ['LEFT'] + [''] * 20 + ['RIGHT'], hand=1),
        'O: 44 steps, angle, 25 frames, throw':
            dict(keys=alternate('K', 'j', 44) + ['a'] + [''] * 25 + ['s'], hand=2),
        'O: one key per frame, repeats of the same key count once':
            dict(keys=['k', 'k', 'k', 'j', 'j', 'K', 'LEFT', 'RIGHT', ''] + ['A'] + [''] * 10 + ['S'], hand=2),
        'V: steps only, never throws (overrun)': dict(keys=alternate('a', 's', 200), hand=1),
        'O: steps only, never throws (overrun)': dict(keys=alternate('j', 'k', 200), hand=2),
        'V: 10 steps, angle, 40 frames, throw (backward)':
            dict(keys=alternate('a', 's', 10) + ['LEFT'] + [''] * 40 + ['RIGHT'], hand=1),
        'V: angle only (auto release)': dict(keys=['LEFT'], hand=1),
        'V: throw at once': dict(keys=['RIGHT'], hand=1),
        'computer d=1 steps every frame': dict(computer=[0.7, 0.99], difficulty=1),
        'computer d=3 slow steps, release by angle': dict(computer=[0.6, 0.0] + [0.0, 0.0] * 5, difficulty=3),
    }
    for name, args in cases.items():
        print(name, throw(**args))
