"""Draws the documentation's performance page from the figures of one
benchmark run: `bench/run --json FILE`, then `python bench/plot.py FILE`.

For each workload family (one file of bench/workloads/) it writes a table of
tarnwick's time and each peer's with the ratio, and, where the family has
peers, a chart of the ratios (peer time / tarnwick time: above 1 tarnwick is
faster) to docs/images/. The generated part of docs/performance.md is the text
between its two markers; the rest of the page is written by hand."""

import json
import pathlib
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402 - the backend is chosen first

ROOT = pathlib.Path(__file__).resolve().parent.parent
PAGE = ROOT / "docs" / "performance.md"
IMAGES = ROOT / "docs" / "images"
BEGIN, END = "<!-- figures: begin -->", "<!-- figures: end -->"


def shown(seconds):
    for unit, scale in (("s", 1), ("ms", 1e-3), ("µs", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.2f} {unit}"
    return f"{seconds / 1e-9:.0f} ns"


def families(workloads):
    grouped = {}
    for workload in workloads:
        grouped.setdefault(workload["family"], []).append(workload)
    return grouped


def table(workloads):
    lines = ["| workload | tarnwick | peers (time, peer ÷ tarnwick) |", "|---|---|---|"]
    for workload in workloads:
        ours = workload["seconds"]["tarnwick"]
        peers = ", ".join(f"{name} {shown(seconds)} ({seconds / ours:.2f}x)"
                          for name, seconds in workload["seconds"].items() if name != "tarnwick")
        lines.append(f"| {workload['title']} | {shown(ours)} | {peers or '—'} |")
    return "\n".join(lines)


def chart(family, workloads):
    """A horizontal bar per (workload, peer): the peer's time over tarnwick's."""
    rows = [(workload["title"], name, seconds / workload["seconds"]["tarnwick"])
            for workload in workloads for name, seconds in workload["seconds"].items() if name != "tarnwick"]
    if not rows:
        return None
    peers = sorted({name for _, name, _ in rows})
    palette = plt.get_cmap("tab10").colors  # ten colours, repeated for a family with more peers
    colours = {name: palette[i % len(palette)] for i, name in enumerate(peers)}
    figure, axes = plt.subplots(figsize=(9, 0.42 * len(rows) + 1.2))
    labels = [f"{title} — {name}" for title, name, _ in rows]
    axes.barh(range(len(rows)), [ratio for _, _, ratio in rows], color=[colours[name] for _, name, _ in rows])
    axes.set_yticks(range(len(rows)), labels, fontsize=8)
    axes.invert_yaxis()
    axes.axvline(1, color="black", linewidth=0.8)
    axes.set_xlabel("peer time ÷ tarnwick time (above 1: tarnwick is faster)")
    axes.set_title(family)
    figure.tight_layout()
    IMAGES.mkdir(parents=True, exist_ok=True)
    path = IMAGES / f"bench-{family}.png"
    figure.savefig(path, dpi=110)
    plt.close(figure)
    return path


def generated_section(run):
    machine = run["machine"]
    parts = [f"Measured {machine['when']} on {machine['cores']} cores ({machine['processor']}), "
             f"CPython {machine['python']}, load average {machine['load average']}, "
             "all figures from this one run."]
    for family, workloads in families(run["workloads"]).items():
        parts.append(f"### {family}")
        image = chart(family, workloads)
        if image:
            parts.append(f"![{family}: peer time over tarnwick time](images/{image.name})")
        parts.append(table(workloads))
    return "\n\n".join(parts)


def main():
    run = json.loads(pathlib.Path(sys.argv[1]).read_text())
    page = PAGE.read_text(encoding="utf-8")
    head, rest = page.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    PAGE.write_text(f"{head}{BEGIN}\n{generated_section(run)}\n{END}{tail}", encoding="utf-8")


if __name__ == "__main__":
    main()
