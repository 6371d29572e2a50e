"""Instructions per item of each URL workload, ours and ada's, counted by callgrind: a measure that a busy
machine does not move. Each side runs alone in a process of its own (url_bench --calls), and only the
calls inside url_bench::measured are counted, so loading the data is left out. Valgrind 3.19 cannot read
the DWARF 5 debug information clang writes, so it runs a copy without it (the symbols stay).

    url_instructions.py <url_bench> [<urltestdata.json>]
"""
import os
import re
import subprocess
import sys
import tempfile

# Workload and how many times it runs; enough for the warm-up to vanish in the count.
WORKLOADS = [("typical", 2000), ("conformance", 20), ("origin", 50)]


def instructions(bench, data, workload, side, times):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "callgrind.out")
        bare = os.path.join(tmp, "url_bench")
        subprocess.run(["objcopy", "--strip-debug", bench, bare], check=True)
        run = subprocess.run(
            ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
             "--toggle-collect=url_bench::measured*", bare, "--calls", workload, side, str(times)]
            + data, capture_output=True, text=True, check=True)
        items = int(re.search(r"(\d+) items", run.stdout).group(1))
        with open(out) as f:
            total = int(re.search(r"^(?:summary|totals): (\d+)", f.read(), re.M).group(1))
    return total / items


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    bench, data = sys.argv[1], sys.argv[2:]
    print(f"{'instructions per item':<22} {'ours':>8} {'ada':>8}  ratio")
    for workload, times in WORKLOADS:
        ours = instructions(bench, data, workload, "ours", times)
        ada = instructions(bench, data, workload, "ada", times)
        print(f"{workload:<22} {ours:8.0f} {ada:8.0f}  {ours / ada:.2f}", flush=True)


if __name__ == "__main__":
    main()
