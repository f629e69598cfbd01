"""Peak memory of checking a large JSON document: validate_json and
is_valid_json against orjson.loads and msgspec.json.decode, on about 100 MB
of random records (a fixed seed). Each measurement runs in a process of its
own, which reads the document, notes its peak resident size (ru_maxrss),
makes the one call and notes the peak again; the difference is what the call
needed beyond the document it was given, printed as a multiple of the
document's size. `python bench/memory.py [megabytes]`."""

import json
import pathlib
import resource
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE / "workloads"))

CALLS = ["tarnwick validate_json", "tarnwick is_valid_json", "orjson.loads", "msgspec.json.decode"]


def peak_bytes():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024


def the_call(name):
    if name.startswith("tarnwick"):
        import tarnwick as t
        from _shapes import PERSON_SPEC

        validator = t.Validator(list[PERSON_SPEC])
        return getattr(validator, name.split()[1])
    if name == "orjson.loads":
        import orjson

        return orjson.loads
    import msgspec

    return msgspec.json.decode


def measure_one(name, path):
    call = the_call(name)
    data = pathlib.Path(path).read_bytes()
    before = peak_bytes()
    result = call(data)
    after = peak_bytes()
    assert result is not False, f"{name} refused the document"
    print(after - before)


def write_document(path, megabytes):
    from _shapes import random_records

    size = 0
    with open(path, "w") as out:
        out.write("[")
        batch = 0
        while size < megabytes * 1e6:
            text = json.dumps(random_records(10_000, seed=batch))[1:-1]
            out.write(("," if batch else "") + text)
            size += len(text) + 1
            batch += 1
        out.write("]")


def main():
    megabytes = float(sys.argv[1]) if len(sys.argv) > 1 else 100
    with tempfile.TemporaryDirectory() as folder:
        path = pathlib.Path(folder) / "records.json"
        write_document(path, megabytes)
        size = path.stat().st_size
        print(f"peak memory beyond the document, {size / 1e6:.1f} MB of records:")
        for name in CALLS:
            run = subprocess.run([sys.executable, __file__, "--one", name, str(path)], capture_output=True, text=True)
            if run.returncode:
                print(f"  {name:<26} failed: {run.stderr.strip().splitlines()[-1]}")
                continue
            grown = int(run.stdout)
            print(f"  {name:<26}{grown / 1e6:9.1f} MB   {grown / size:5.2f}x the document")


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "--one":
        measure_one(sys.argv[2], sys.argv[3])
    else:
        main()
