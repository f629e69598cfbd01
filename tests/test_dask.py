"""Checking on a Dask cluster: the same report as one process, worker deaths, validate_bag, fsspec inputs."""

import gzip
import json
import os
import signal
import subprocess
import sys
import time

import pytest

distributed = pytest.importorskip("distributed")
dask_bag = pytest.importorskip("dask.bag")

import tarnwick.dask as tarnwick_dask  # noqa: E402
from tarnwick import cli  # noqa: E402

SCHEMAS = '''
import multiprocessing
import time
from typing import Annotated
import tarnwick

User = {"name": str, "age": int}


def slowly(value):
    time.sleep(0.001)
    return True


SlowUser = tarnwick.intersection(User, Annotated[dict, slowly])  # typing 3.11 annotates classes only
'''

PARENT_ONLY = '''
import multiprocessing
if multiprocessing.parent_process() is not None:
    raise RuntimeError("not on a worker")
User = {"name": str}
'''


def user_lines(count: int) -> bytes:
    lines = []
    for number in range(1, count + 1):
        if number % 97 == 0:
            lines.append(b'{"name": %d, "age": 1}' % number)
        elif number % 250 == 0:
            lines.append(b'{"name": "x", ')  # malformed
        else:
            lines.append(b'{"name": "n", "age": %d}' % number)
    return b"\n".join(lines) + b"\n"


@pytest.fixture(scope="module")
def dataset(tmp_path_factory):
    """A directory with a schema module and files of every kind, the working directory of the cluster's workers."""
    directory = tmp_path_factory.mktemp("dask")
    (directory / "schemas_for_dask.py").write_text(SCHEMAS)
    (directory / "parent_only_for_dask.py").write_text(PARENT_ONLY)
    (directory / "users.jsonl").write_bytes(user_lines(3000))
    (directory / "more.jsonl.gz").write_bytes(gzip.compress(user_lines(800)))
    (directory / "broken.jsonl.gz").write_bytes(gzip.compress(user_lines(800))[:-200])
    (directory / "one.json").write_bytes(b'{"name": "a", "age": "1"}')
    return directory


FILES = ["users.jsonl", "more.jsonl.gz", "broken.jsonl.gz", "one.json"]


@pytest.fixture(scope="module")
def cluster(dataset):
    previous = os.getcwd()
    os.chdir(dataset)  # the workers start here, so the schema module imports there
    sys.path.insert(0, str(dataset))
    try:
        with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                      dashboard_address=":0") as local_cluster:
            with distributed.Client(local_cluster) as client:
                yield client
    finally:
        sys.path.remove(str(dataset))
        os.chdir(previous)


def run(capsys, *argv):
    status = cli.main(["check", "--no-progress", *argv])
    captured = capsys.readouterr()
    return status, captured.out.splitlines(), captured.err.splitlines()


@pytest.mark.parametrize("output_format", ["text", "json"])
def test_the_report_on_a_cluster_is_the_report_of_one_process(cluster, capsys, output_format):
    address = cluster.scheduler.address
    here = run(capsys, "--format", output_format, "schemas_for_dask:User", *FILES)
    there = run(capsys, "--format", output_format, "--dask", address, "--chunk-size", "4K",
                "schemas_for_dask:User", *FILES)
    assert there == here
    status, lines, err = here
    assert status == 2 and len(err) == 1 and "cannot read broken.jsonl.gz" in err[0]
    assert len(lines) > 60 and any("json_invalid" in line for line in lines)


def test_check_files_gives_the_json_records(cluster, dataset, capsys):
    _, lines, _ = run(capsys, "--format", "json", "schemas_for_dask:User", "users.jsonl", "more.jsonl.gz", "one.json")
    paths = [str(dataset / name) for name in ("users.jsonl", "more.jsonl.gz", "one.json")]
    records = list(tarnwick_dask.check_files("schemas_for_dask:User", paths, client=cluster, chunk_size=1000))
    expected = [json.loads(line) for line in lines]
    for record in expected:
        record["file"] = str(dataset / record["file"])
    assert json.loads(json.dumps(records)) == expected


def test_check_files_reports_unreadable_files_after_the_others(cluster, dataset):
    paths = [str(dataset / name) for name in ("broken.jsonl.gz", "one.json")]
    records = []
    with pytest.raises(tarnwick_dask.UnreadableFiles) as raised:
        for record in tarnwick_dask.check_files("schemas_for_dask:User", paths, client=cluster):
            records.append(record)
    assert list(raised.value.files) == [paths[0]]
    assert records[-1]["file"] == paths[1] and records[-1]["code"] == "int_type"


def test_a_schema_that_cannot_be_imported_on_a_worker_names_the_worker_and_the_module(cluster, capsys):
    status, lines, err = run(capsys, "--dask", cluster.scheduler.address, "parent_only_for_dask:User", "users.jsonl")
    assert (status, lines) == (2, [])
    assert len(err) == 1
    assert "on worker tcp://" in err[0] and "cannot import module 'parent_only_for_dask'" in err[0]
    assert "not on a worker" in err[0]


def test_validate_bag_numbers_the_invalid_items_across_partitions(cluster):
    values = [{"name": "n", "age": number} for number in range(40)]
    values[3]["age"] = "3"
    values[17] = {"name": 17}
    values[39] = None
    bag = dask_bag.from_sequence(values, npartitions=5)
    found = tarnwick_dask.validate_bag(bag, "schemas_for_dask:User").compute()
    assert [(index, [error["code"] for error in errors]) for index, errors in found] == [
        (3, ["int_type"]),
        (17, ["missing_key", "string_type"]),
        (39, ["dict_type"]),
    ]
    with pytest.raises(TypeError, match="module:attribute"):
        tarnwick_dask.validate_bag(bag, {"name": str})


def test_fsspec_memory_urls_on_a_cluster_of_threads(dataset):
    fsspec = pytest.importorskip("fsspec")
    memory = fsspec.filesystem("memory")
    memory.pipe("/tarnwick-dask/users.jsonl", (dataset / "users.jsonl").read_bytes())
    memory.pipe("/tarnwick-dask/more.jsonl.gz", (dataset / "more.jsonl.gz").read_bytes())
    urls = ["memory://tarnwick-dask/users.jsonl", "memory://tarnwick-dask/more.jsonl.gz"]
    sys.path.insert(0, str(dataset))
    try:
        with distributed.Client(processes=False, n_workers=1, threads_per_worker=2, dashboard_address=":0") as client:
            on_memory = list(tarnwick_dask.check_files("schemas_for_dask:User", urls, client=client, chunk_size=5000))
            paths = [str(dataset / "users.jsonl"), str(dataset / "more.jsonl.gz")]
            on_disk = list(tarnwick_dask.check_files("schemas_for_dask:User", paths, client=client))
    finally:
        sys.path.remove(str(dataset))
        memory.rm("/tarnwick-dask", recursive=True)
    assert len(on_memory) > 30
    assert [{**record, "file": None} for record in on_memory] == [{**record, "file": None} for record in on_disk]


def child_processes() -> set[int]:
    psutil = pytest.importorskip("psutil")
    return {child.pid for child in psutil.Process().children(recursive=True)}


def test_a_worker_killed_mid_run_loses_and_repeats_no_error(dataset, monkeypatch, capsys):
    before = child_processes()
    monkeypatch.chdir(dataset)
    paths = [str(dataset / "users.jsonl")]
    _, lines, _ = run(capsys, "--format", "json", "schemas_for_dask:User", "users.jsonl")
    expected = [{**json.loads(line), "file": paths[0]} for line in lines]
    sys.path.insert(0, str(dataset))
    try:
        with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                      dashboard_address=":0") as local_cluster:
            with distributed.Client(local_cluster) as client:
                records = tarnwick_dask.check_files("schemas_for_dask:SlowUser", paths, client=client, chunk_size=2000)
                got = [next(records)]  # the run is under way: tasks are running on both workers
                victim_address, victim = sorted(client.run(os.getpid).items())[0]
                os.kill(victim, signal.SIGKILL)
                got.extend(records)
                deadline = time.monotonic() + 30
                while victim in client.run(os.getpid).values() and time.monotonic() < deadline:
                    time.sleep(0.1)
                assert victim not in client.run(os.getpid).values()
    finally:
        sys.path.remove(str(dataset))
    assert json.loads(json.dumps(got)) == expected
    deadline = time.monotonic() + 10
    while child_processes() - before and time.monotonic() < deadline:
        time.sleep(0.1)
    assert child_processes() - before == set()  # no worker or nanny left behind


def test_dask_local_on_the_command_line(dataset):
    command = [sys.executable, "-m", "tarnwick", "check", "schemas_for_dask:User", *FILES]
    here = subprocess.run(command, capture_output=True, cwd=dataset)
    there = subprocess.run(command[:4] + ["--dask", "local:2"] + command[4:], capture_output=True, cwd=dataset)
    assert (there.returncode, there.stdout, there.stderr) == (here.returncode, here.stdout, here.stderr)
    assert here.returncode == 2 and here.stdout.count(b"\n") > 60
