#!/usr/bin/env python3
"""CMakePresets.json's presets come in sets: every configure preset a user
can take has a build preset, a test preset and a workflow of its name,
each on that configure preset, the workflow configuring, building and
testing with them; every other build, test, package or workflow preset is
on a configure preset there is; tests/install-needs knows every preset.

    preset_twins.py --source TOP
"""

import argparse
import json
import os
import subprocess
import sys

import harness


def faults_of(presets, install_needs):
    faults = []
    configures = {p["name"] for p in presets.get("configurePresets", []) if not p.get("hidden")}
    by_kind = {kind: {p["name"]: p for p in presets.get(f"{kind}Presets", [])}
               for kind in ("build", "test", "package", "workflow")}
    for name in sorted(configures):
        for kind in ("build", "test"):
            twin = by_kind[kind].get(name)
            if twin is None:
                faults.append(f"the configure preset {name} has no {kind} preset of its name")
            elif twin.get("configurePreset") != name:
                faults.append(f"the {kind} preset {name} is on {twin.get('configurePreset')}, not {name}")
        workflow = by_kind["workflow"].get(name)
        steps = [(s["type"], s["name"]) for s in workflow["steps"]] if workflow else None
        wanted = [("configure", name), ("build", name), ("test", name)]
        if steps is None:
            faults.append(f"the configure preset {name} has no workflow of its name")
        elif steps[:3] != wanted or any(t != "package" for t, _ in steps[3:]):
            faults.append(f"the workflow {name} runs {steps}, not {wanted} (and a package after)")
    for kind in ("build", "test", "package"):
        for name, preset in sorted(by_kind[kind].items()):
            if not preset.get("hidden") and preset.get("configurePreset") not in configures:
                faults.append(f"the {kind} preset {name} is on {preset.get('configurePreset')}, "
                              "which is no configure preset")
    for name in sorted(set(by_kind["workflow"]) - configures):
        faults.append(f"the workflow {name} has no configure preset of its name")
    for name in sorted(by_kind["workflow"]):
        done = subprocess.run([install_needs, "--knows", name], capture_output=True, text=True)
        if done.returncode != 0:
            faults.append(f"tests/install-needs does not know the preset {name}: {done.stderr.strip()}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", required=True)
    harness.Platform.add_options(parser)  # taken, and of no matter here
    options = parser.parse_args()
    with open(os.path.join(options.source, "CMakePresets.json"), encoding="utf-8") as f:
        presets = json.load(f)
    faults = faults_of(presets, os.path.join(options.source, "tests", "install-needs"))
    print("\n".join(faults))
    print(f"{len(presets.get('configurePresets', []))} configure presets read, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
