#!/usr/bin/env python3
"""The Windows packages' sums and manifests against the files they name: SHA256SUMS holds the zip's and
the installer's SHA-256; winget's manifest set (version, installer, a default locale and one more) is one
package at one version, a per-user NSIS installer with silent switches whose SHA-256 is the installer's;
scoop's manifest names the zip by its SHA-256 and keeps the portable data folder. The fields each tool
requires are checked by hand, since neither tool's schema can be had from Debian or npm.

Usage: packages_test.py PACKAGE_DIR VERSION"""
import hashlib
import json
import pathlib
import sys

import yaml

FAILURES = []


def check(condition, what):
    if not condition:
        FAILURES.append(what)


def sha256(path):
    return hashlib.sha256(path.read_bytes()).hexdigest()


def main():
    out, version = pathlib.Path(sys.argv[1]), sys.argv[2]
    name = f"vartemaani-{version}-windows-x64"
    zip_file, setup = out / f"{name}.zip", out / f"{name}-setup.exe"
    for f in (zip_file, setup):
        if not f.is_file():
            sys.exit(f"packages test: no {f} (scripts/windows --package makes it)")

    # SHA256SUMS, as sha256sum --check reads it.
    sums = {}
    for line in (out / "SHA256SUMS").read_text().splitlines():
        digest, _, file = line.partition("  ")
        sums[file] = digest
    check(sums == {zip_file.name: sha256(zip_file), setup.name: sha256(setup)},
          f"SHA256SUMS does not hold the files' sums: {sums}")

    # winget: the four manifests of one package version.
    package_id = "VartemaaniDevelopers.Vartemaani99"
    folder = out / "winget" / "manifests" / "v" / "VartemaaniDevelopers" / "Vartemaani99" / version
    manifests = {p.name: yaml.safe_load(p.read_text(encoding="utf-8")) for p in sorted(folder.glob("*.yaml"))}
    check(set(manifests) == {f"{package_id}.yaml", f"{package_id}.installer.yaml",
                             f"{package_id}.locale.fi-FI.yaml", f"{package_id}.locale.en-US.yaml"},
          f"winget's manifests are {sorted(manifests)}")
    types = {}
    for file, m in manifests.items():
        check(m.get("PackageIdentifier") == package_id, f"{file}: PackageIdentifier {m.get('PackageIdentifier')}")
        check(m.get("PackageVersion") == version, f"{file}: PackageVersion {m.get('PackageVersion')!r}")
        check(m.get("ManifestVersion") == "1.6.0", f"{file}: ManifestVersion {m.get('ManifestVersion')}")
        types[m.get("ManifestType")] = m
    check(sorted(types) == ["defaultLocale", "installer", "locale", "version"], f"winget's types: {sorted(types)}")
    check(types.get("version", {}).get("DefaultLocale") == types.get("defaultLocale", {}).get("PackageLocale"),
          "the version manifest's DefaultLocale is not the default locale's")
    for kind in ("defaultLocale", "locale"):
        m = types.get(kind, {})
        for field in ("PackageLocale", "Publisher", "PackageName", "License", "ShortDescription"):
            check(m.get(field), f"the {kind} manifest has no {field}")
    installer = types.get("installer", {})
    check(installer.get("InstallerType") == "nullsoft", f"InstallerType {installer.get('InstallerType')}")
    check(installer.get("Scope") == "user", f"Scope {installer.get('Scope')}")
    switches = installer.get("InstallerSwitches", {})
    check(switches.get("Silent") == "/S" and switches.get("SilentWithProgress") == "/S",
          f"the silent switches are {switches}")
    check(switches.get("InstallLocation") == "/D=<INSTALLPATH>", f"InstallLocation {switches.get('InstallLocation')}")
    entries = installer.get("Installers") or [{}]
    check(len(entries) == 1 and entries[0].get("Architecture") == "x64", f"the installers are {entries}")
    check(entries[0].get("InstallerSha256", "").lower() == sha256(setup),
          "winget's InstallerSha256 is not the installer's SHA-256")
    check(str(entries[0].get("InstallerUrl", "")).startswith("https://") and
          str(entries[0].get("InstallerUrl", "")).endswith("/" + setup.name), f"InstallerUrl {entries[0].get('InstallerUrl')}")
    product = (installer.get("AppsAndFeaturesEntries") or [{}])[0]
    check(product.get("ProductCode") == "Vartemaani99" and product.get("DisplayVersion") == version,
          f"AppsAndFeaturesEntries {product}")

    # scoop: the zip by its SHA-256, the portable data folder kept across updates.
    scoop = json.loads((out / "scoop" / "vartemaani.json").read_text(encoding="utf-8"))
    arch = scoop.get("architecture", {}).get("64bit", {})
    check(scoop.get("version") == version, f"scoop's version {scoop.get('version')}")
    check(arch.get("hash") == sha256(zip_file), "scoop's hash is not the zip's SHA-256")
    check(str(arch.get("url", "")).endswith("/" + zip_file.name), f"scoop's url {arch.get('url')}")
    check(arch.get("extract_dir") == name, f"scoop's extract_dir {arch.get('extract_dir')}")
    check(scoop.get("persist") == "data", f"scoop persists {scoop.get('persist')}")
    check(scoop.get("bin") == "vartemaani.com", f"scoop's bin {scoop.get('bin')}")
    for field in ("description", "homepage", "license", "shortcuts"):
        check(scoop.get(field), f"scoop's manifest has no {field}")

    if FAILURES:
        print("packages test:\n  " + "\n  ".join(FAILURES))
        sys.exit(1)
    print(f"packages test: SHA256SUMS, the {len(manifests)} winget manifests and the scoop manifest fit "
          f"{zip_file.name} and {setup.name}")


if __name__ == "__main__":
    main()
