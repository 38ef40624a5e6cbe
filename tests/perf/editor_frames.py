#!/usr/bin/env python3
"""Frame figures of the window editor_host shows, under Xvfb + llvmpipe, written as JSON.

Usage (under tests/e2e/with-xvfb.sh):
    editor_frames.py <qvn_editor_host> <output.json> [--subject editor|stand-in] [--frames 600]
                     [--idle-seconds 60] [--soak-seconds 600] [--floor <qvn_editor_open_floor>] [--check]

For each scale (100 %, 200 %): 600 frames with a -6 dBFS sine flowing (both scopes running), 600 frames
without audio while the host automates a parameter every tick, then the idle window (no audio, no
input) after its frames have settled: frames rendered, the process's CPU over --idle-seconds and each
thread's CPU and wake-ups (times scheduled) over the same window, with the load average at its start; with
--floor, the floor window (JUCE's window, OpenGL set-up and timer alone) idles beside it over the same window
and the ratio of the two process CPUs is reported, since the machine's load moves both alike. Per
run: our render-thread work per frame (see MEASURES), the time inside OpenGL calls, the whole render
callback (wall and thread CPU), frame intervals, message-thread ticks, operator new calls on the render
thread during the callback, open to first completed frame. Then resident
memory over a --soak-seconds run with audio at 100 % (0 leaves it out). --check exits 1 when a goal is
missed. Every process is ended by its PID.
"""

import argparse
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import xsession  # noqa: E402

GOALS = {
    # (scale, audio): p95 of our render-thread work in ms
    "work_p95_ms": {"100 audio": 1.0, "200 audio": 2.0, "100 automation": 0.2, "200 automation": 0.3},
    "tick_p95_ms": 1.0,
    "allocations_per_steady_frame": 0,
    "idle_cpu_percent_of_one_core": 2.0,
    "idle_cpu_ratio_to_floor": 1.3,
    "first_frame_ms": {"100": 500.0, "200": 800.0},
}


# What each per-frame figure includes, written into the JSON with them.
MEASURES = {
    "our_work_ms": "wall time of the editor's render callback (renderOpenGL) minus the wall time inside OpenGL "
                   "calls; the goal applies to it. Includes meter dispatch to the sketch, the sketch's state, "
                   "element updates and drawing into its canvases (Cairo), the component layers' sync, painting "
                   "and tree walks, the background layouts when repainted, and the scopes' own clock reads.",
    "driver_ms": "wall time inside the render code's OpenGL calls: texture uploads (glTexSubImage2D) and "
                 "texture/framebuffer creation, quad draws (program, uniforms, bind, glDrawElements), clears, "
                 "framebuffer binds and viewport, binding saves and restores, the background copy. With llvmpipe "
                 "this includes its rasterisation whenever a call has to wait for it. A few single state calls "
                 "(glEnable, glBlendFunc) are not wrapped and count as our work.",
    "callback_ms": "wall time of the whole render callback (our work + driver); JUCE's buffer swap after it is "
                   "in neither.",
    "callback_thread_cpu_ms": "render thread's CPU time over the whole callback (our work + the driver's work "
                              "on this thread).",
    "our_work_by_phase_ms": "our work split by phase (each without the OpenGL calls inside it); rest = our "
                            "work outside the phases (frame bookkeeping, render targets, state calls).",
}


def thread_times(pid):
    """Per thread of the process: (name, nanoseconds on a CPU, times scheduled onto one) from schedstat."""
    threads = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                on_cpu_ns, _, scheduled = (int(v) for v in f.read().split())
        except (FileNotFoundError, ProcessLookupError):
            continue  # the thread ended meanwhile
        threads[tid] = (name, on_cpu_ns, scheduled)
    return threads


def threads_over(before, after, seconds):
    """CPU (% of one core) and wake-ups (times scheduled per second) of each thread busy in between, busiest
    first; threads that share a name (llvmpipe's) are added up."""
    by_name = {}
    for tid, (name, on_cpu_ns, scheduled) in after.items():
        if tid not in before:
            continue
        cpu, wakeups = by_name.get(name, (0.0, 0.0))
        by_name[name] = (cpu + 100.0 * (on_cpu_ns - before[tid][1]) / 1e9 / seconds,
                         wakeups + (scheduled - before[tid][2]) / seconds)
    busy = sorted(((n, c, w) for n, (c, w) in by_name.items() if c > 0 or w > 0), key=lambda t: -t[1])
    return {n: {"cpu_percent_of_one_core": round(c, 3), "wakeups_per_second": round(w, 1)} for n, c, w in busy}


def settle(host, quiet_seconds, timeout):
    """Waits (bounded) for a window of quiet_seconds without frames; whether one came."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        host.send("perf reset")
        time.sleep(quiet_seconds)  # the observed window itself
        if host.perf()["frames"] == 0:
            return True
    return False


def measure_scale(binary, subject, scale, frames, idle_seconds, floor_binary):
    sandbox = xsession.Sandbox()
    host = None
    floor = None
    try:
        host = xsession.EditorHost(binary, sandbox, subject == "editor", scale)
        result = {"first_frame_ms": host.wait_first_frame()["first_frame_ms"]}

        # Both scopes running: a -6 dBFS sine; two seconds to settle, then the measured frames.
        host.send("signal sine")
        host.send("audio on")
        host.send("perf reset")
        host.wait_frames(120, 60)
        host.send("perf reset")
        result["audio"] = host.wait_frames(frames, 120)

        # No audio; the host automates a parameter every tick, so frames keep coming without the scopes.
        host.send("audio off")
        host.send("automate on")
        host.send("perf reset")
        host.wait_frames(120, 60)
        host.send("perf reset")
        result["automation"] = host.wait_frames(frames, 120)

        # Idle: nothing flows and nobody touches the window. Animations settle first: a 2-second window
        # without frames (the stand-in renders every tick and never settles).
        host.send("automate off")
        if floor_binary:
            # The pointer away from both windows (it starts in the middle of the screen, over the larger ones):
            # over one, JUCE's tooltip machinery would run in that process alone.
            subprocess.run(["xdotool", "mousemove", "1279", "1023"], check=True, timeout=xsession.PATIENCE)
            # Its idle window starts at its first frame, which comes while the editor settles, and lasts past the
            # editor's: its window lies over the editor's, and closing it would expose the editor to a frame.
            floor = subprocess.Popen([floor_binary, "--timer", "--scale", str(scale), "--idle-seconds", str(idle_seconds + 10)],
                                     stdout=subprocess.PIPE, env=sandbox.env())
        settled = settle(host, 2.0, 10.0)
        host.send("perf reset")
        load = os.getloadavg()
        threads_before = thread_times(host.process.pid)
        cpu_before, wall_before = host.process.cpu_seconds(), time.monotonic()
        time.sleep(idle_seconds)  # the measured window itself, not a wait for a condition
        cpu_after, wall_after = host.process.cpu_seconds(), time.monotonic()
        threads = threads_over(threads_before, thread_times(host.process.pid), wall_after - wall_before)
        idle = host.perf()
        result["idle"] = {
            "settled_before": settled,
            "seconds": round(wall_after - wall_before, 2),
            "load_average_at_start": load,
            "frames": idle["frames"],
            "ticks": idle["ticks"],
            "tick_ms": idle["tick_ms"],
            "process_cpu_percent_of_one_core": round(100.0 * (cpu_after - cpu_before) / (wall_after - wall_before), 3),
            "threads": threads,
            "wakeups_per_second": round(sum(t["wakeups_per_second"] for t in threads.values()), 1),
        }
        if floor is not None:
            out, _ = floor.communicate(timeout=idle_seconds + 120)
            floor_cpu = json.loads(out.decode().strip().splitlines()[-1])["idle_cpu_percent_of_one_core"]
            result["idle"]["floor_process_cpu_percent_of_one_core"] = floor_cpu
            result["idle"]["cpu_ratio_to_floor"] = round(result["idle"]["process_cpu_percent_of_one_core"] / max(floor_cpu, 1e-6), 3)
        return result
    finally:
        if floor is not None and floor.poll() is None:
            floor.kill()
            floor.wait()
        if host is not None:
            host.end()
        sandbox.remove()


def soak(binary, subject, seconds):
    sandbox = xsession.Sandbox()
    host = None
    try:
        host = xsession.EditorHost(binary, sandbox, subject == "editor", 1)
        host.send("signal sine")
        host.send("audio on")
        start = time.monotonic()
        samples = []
        while time.monotonic() - start < seconds:
            # editor_host's own records would grow the resident memory by 32 bytes a frame: emptied each sample.
            host.send("perf reset")
            samples.append((round(time.monotonic() - start, 1), host.process.rss_kib()))
            time.sleep(min(10.0, max(0.0, seconds - (time.monotonic() - start))))
        samples.append((round(time.monotonic() - start, 1), host.process.rss_kib()))
        after_first_minute = [kib for t, kib in samples if t >= 60] or [samples[-1][1]]
        return {
            "seconds": seconds,
            "rss_kib_at_start": samples[0][1],
            "rss_kib_after_first_minute": after_first_minute[0],
            "rss_kib_at_end": samples[-1][1],
            "growth_after_first_minute_kib": samples[-1][1] - after_first_minute[0],
            "samples": samples,
        }
    finally:
        if host is not None:
            host.end()
        sandbox.remove()


def verdicts(report):
    missed = []
    for scale in ("100", "200"):
        run = report["scales"][scale]
        for mode in ("audio", "automation"):
            goal = GOALS["work_p95_ms"][f"{scale} {mode}"]
            if run[mode]["our_work_ms"]["p95"] > goal:
                missed.append(f"{scale} % {mode}: our render-thread work p95 {run[mode]['our_work_ms']['p95']} ms > {goal}")
            if run[mode]["tick_ms"]["p95"] > GOALS["tick_p95_ms"]:
                missed.append(f"{scale} % {mode}: tick p95 {run[mode]['tick_ms']['p95']} ms > {GOALS['tick_p95_ms']}")
            if run[mode]["allocations"]["total"] > 0:
                missed.append(f"{scale} % {mode}: {run[mode]['allocations']['total']} render-thread allocations")
        if run["idle"]["process_cpu_percent_of_one_core"] > GOALS["idle_cpu_percent_of_one_core"]:
            missed.append(f"{scale} %: idle CPU {run['idle']['process_cpu_percent_of_one_core']} % of one core")
        if run["idle"].get("cpu_ratio_to_floor", 0) > GOALS["idle_cpu_ratio_to_floor"]:
            missed.append(f"{scale} %: idle CPU {run['idle']['cpu_ratio_to_floor']} times the floor window's")
        first = run["first_frame_ms"]
        if first is None or first > GOALS["first_frame_ms"][scale]:
            missed.append(f"{scale} %: open to first frame {first} ms > {GOALS['first_frame_ms'][scale]}")
    if "soak" in report and report["soak"]["growth_after_first_minute_kib"] > 2048:
        missed.append(f"resident memory grew {report['soak']['growth_after_first_minute_kib']} KiB after the first minute")
    return missed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("output")
    parser.add_argument("--subject", choices=("editor", "stand-in"), default="editor")
    parser.add_argument("--frames", type=int, default=600)
    # Idle CPU moves with the machine's load and the phase of the timers: a minute gives a steadier figure.
    parser.add_argument("--idle-seconds", type=float, default=60.0)
    parser.add_argument("--soak-seconds", type=float, default=600.0)
    parser.add_argument("--floor", help="qvn_editor_open_floor, run beside the idle window for the ratio")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    xsession.intern_window_manager_atoms()
    report = {
        "subject": args.subject,
        "renderer": subprocess.run(["glxinfo", "-B"], capture_output=True, text=True).stdout.split("OpenGL renderer string: ")[-1].split("\n")[0],
        "goals": GOALS,
        "measures": MEASURES,
        "load_average_at_start": os.getloadavg(),
        "scales": {},
    }
    for scale in (1, 2):
        report["scales"][str(scale * 100)] = measure_scale(args.binary, args.subject, scale, args.frames, args.idle_seconds,
                                                                  args.floor)
    if args.soak_seconds > 0:
        report["soak"] = soak(args.binary, args.subject, args.soak_seconds)
    report["missed_goals"] = verdicts(report)

    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    with open(args.output, "w") as f:
        json.dump(report, f, indent=2)
    print(json.dumps(report["scales"], indent=1))
    for line in report["missed_goals"]:
        print("missed: " + line)
    print("written: " + args.output)
    return 1 if args.check and report["missed_goals"] else 0


if __name__ == "__main__":
    sys.exit(main())
