#!/usr/bin/env python3
"""The tests that start servers pass with their standard input a finished pipe, as a CI runner
or a script hands one: their peers (smbd in the foreground stops at end of file on its standard
input) must run with /dev/null instead.

    test_finished_stdin.py BUILD_DIR

Runs a few cases of each such test program as ctest would (its command and environment from
`ctest --show-only=json-v1`), with temp and runtime folders of its own.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

# The test programs and the cases of them that start each kind of peer.
CASES = {
    "netclient_samba_upload": "SambaUpload.WithoutAUserItSignsInAsGuest",
    "netclient_file_transfers": "FtpTransfer.UploadCreatesTheFoldersAndTheFileArrivesByteIdentical",
    "pages_upload_dialogs": "SambaUploadDialog.*:FtpUploadDialog.ARun*:HttpUploadDialog.*",
    "pages_upload_transfers": "SambaUpload.*:HttpUpload.EachFile*",
    "shell_mqtt_report": "MqttReport.ReportsCarryTheTopicsAndMembersInOrder",
}


def ctest_tests(build):
    listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    return {t["name"]: t for t in json.loads(listing)["tests"]}


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def run(test, gtest_filter, folder):
    props = properties(test)
    env = dict(os.environ)
    for item in props.get("ENVIRONMENT", []):
        name, _, value = item.partition("=")
        env[name] = value
    env["TMPDIR"] = folder
    env["XDG_RUNTIME_DIR"] = os.path.join(folder, "run")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    # The program itself, not the session wrapper: the folders are this script's.
    command = [c for c in test["command"] if not c.endswith("test-session.sh")]
    # An empty input: the pipe's writer has gone before the program reads it.
    child = subprocess.run(command + ["--gtest_filter=" + gtest_filter], env=env,
                           cwd=props.get("WORKING_DIRECTORY"), input=b"",
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=props.get("TIMEOUT", 600), check=False)
    output = child.stdout
    return child.returncode, output.decode(errors="replace")


def main():
    build = sys.argv[1]
    tests = ctest_tests(build)
    failed = passed = 0
    for name, gtest_filter in CASES.items():
        if name not in tests:
            print(f"{name}: not in this build, not run")
            continue
        program = [c for c in tests[name]["command"] if not c.endswith("test-session.sh")][0]
        if not os.access(program, os.X_OK):
            failed += 1
            print(f"FAIL: {name}: {program} is not built")
            continue
        folder = tempfile.mkdtemp(prefix="finished-stdin.")
        try:
            status, output = run(tests[name], gtest_filter, folder)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        if status == 0 and "[  PASSED  ]" in output:
            passed += 1
        else:
            failed += 1
            print(f"FAIL: {name} ({gtest_filter}) with a finished standard input: exit {status}")
            print(output[-4000:])
    print(f"finished stdin: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
