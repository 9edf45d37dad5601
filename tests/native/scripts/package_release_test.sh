#!/usr/bin/env bash
# scripts/package-release refuses test builds by CMake's own truth rules, builds that trust no release
# key, and signing keys other than the trusted one; with the trusted key it signs the package so that
# the compiled-in public key verifies it. A stand-in cpack writes the package of a configured build.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
script="$top/scripts/package-release"
fixtures="$top/tests/fixtures/updater"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin" "$work/build"
cat > "$work/bin/cpack" <<'CPACK'
#!/usr/bin/env bash
mkdir -p package && echo "package bytes" > package/quillory-0.1.0-linux-x86_64.tar.gz
CPACK
chmod +x "$work/bin/cpack"
export PATH="$work/bin:$PATH"
trusted="$(cat "$fixtures/test-key.pub.base64")"
minisign -G -W -q -p "$work/other.pub" -s "$work/other.sec" </dev/null >/dev/null

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Writes the build's cache: tests and automation options, then the compiled-in key.
configure() {
  rm -rf "$work/build/package"
  printf 'CMAKE_PROJECT_VERSION:STATIC=0.1.0\nQUILLORY_TESTS:BOOL=%s\nQUILLORY_AUTOMATION:BOOL=%s\nQUILLORY_UPDATER_PUBKEY:STRING=%s\n' \
    "$1" "$2" "$3" > "$work/build/CMakeCache.txt"
}

# Runs the script; its status and its error output are left in $status and $errors.
package() {
  status=0
  QUILLORY_SIGNING_KEY="${1:-}" "$script" "$work/build" >"$work/out" 2>"$work/err" </dev/null || status=$?
  errors="$(cat "$work/err")"
}

for value in ON on On true y Yes 1 2 0.0 anything; do
  for option in tests automation; do
    if [ "$option" = tests ]; then configure "$value" OFF "$trusted"; else configure OFF "$value" "$trusted"; fi
    package
    [ "$status" -ne 0 ] && grep -q "is a test build" <<<"$errors" ||
      fail "$option=$value was not refused as a test build: $errors"
    [ ! -e "$work/build/package" ] || fail "$option=$value: a package was written"
  done
done
for value in OFF off 0 no N false FALSE ignore NOTFOUND GTest-NOTFOUND ""; do
  configure "$value" "$value" "$trusted"
  package
  [ "$status" -eq 0 ] || fail "QUILLORY_TESTS=$value was refused: $errors"
done

configure OFF OFF ""
package
[ "$status" -ne 0 ] && grep -q "configured without QUILLORY_UPDATER_PUBKEY" <<<"$errors" ||
  fail "a build without a release key was not refused: $errors"

configure OFF OFF "$trusted"
package "$work/other.sec"
[ "$status" -ne 0 ] && grep -q "is not the key the program trusts" <<<"$errors" ||
  fail "a signing key other than the trusted one was not refused: $errors"
[ ! -e "$work/build/package" ] || fail "a package was written for a refused signing key"

package "$fixtures/test-key.sec"
signed="$work/build/package/quillory-0.1.0-linux-x86_64.tar.gz"
[ "$status" -eq 0 ] || fail "signing with the trusted key failed: $errors"
minisign -V -q -p "$fixtures/test-key.pub" -m "$signed" -x "$signed.minisig" ||
  fail "the trusted public key does not verify the signed package"
base64 -d "$signed.sig" | cmp -s - "$signed.minisig" || fail "<package>.sig is not the Base64 of the signature"

[ "$failures" -eq 0 ] || exit 1
echo "package-release: all cases passed"
