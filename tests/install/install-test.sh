#!/bin/sh
# install-test.sh BUILD_DIR VERSION
# Installs the build into a scratch DESTDIR and checks the installed tree as
# a new user meets it: files where a desktop expects them, valid menu entries
# and metainfo, the first start making a personal workspace from the
# installed template (and only once), a home where it cannot be made, the
# demo, and the installed checker accepting what the installed client declared.
set -eu
build=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$scratch/root/usr"

for f in bin/corvane bin/vettra bin/corvane-cli \
         share/applications/org.corvane.Corvane.desktop share/applications/org.corvane.Vettra.desktop \
         share/metainfo/org.corvane.Corvane.metainfo.xml \
         share/man/man1/corvane.1.gz share/man/man1/vettra.1.gz share/man/man1/corvane-cli.1.gz \
         share/corvane/manual/index.html share/corvane/screenshots/main-window.png \
         share/corvane/template/SchemaManager.xml share/corvane/template/Config.xml \
         share/corvane/template/Script.js share/corvane/template/Check.js \
         share/corvane/template/TaxPayers.xml share/corvane/template/DS/YSFPCGL.xml \
         share/corvane/demo/TaxPayers.xml share/doc/corvane/copyright share/doc/corvane/changelog.gz; do
  [ -e "$usr/$f" ] || fail "missing /usr/$f"
done
# The template is an installation without taxpayers or reports.
! grep -q "<TAXPAYER>" "$usr/share/corvane/template/TaxPayers.xml" || fail "the template holds taxpayers"
[ ! -e "$usr/share/corvane/template/Data" ] || fail "the template holds report data"
# Nothing of the build or the tests is installed.
extra=$(find "$usr" -type f | grep -v -e '^'"$usr"'/bin/\(corvane\|vettra\|corvane-cli\)$' -e '/share/' || true)
[ -z "$extra" ] || fail "unexpected files: $extra"

# Icons of the hicolor theme, each as large as its folder says.
for size in 48 64 96 128 256; do
  png="$usr/share/icons/hicolor/${size}x${size}/apps/org.corvane.Corvane.png"
  [ -f "$png" ] || fail "missing icon $png"
  width=$(od -An -tu1 -j18 -N2 "$png" | awk '{ print $1 * 256 + $2 }')
  [ "$width" = "$size" ] || fail "icon $size is $width pixels wide"
done

desktop-file-validate "$usr"/share/applications/*.desktop || fail "desktop entries"
appstreamcli validate --no-net "$usr/share/metainfo/org.corvane.Corvane.metainfo.xml" >/dev/null \
  || fail "metainfo: $(appstreamcli validate --no-net "$usr/share/metainfo/org.corvane.Corvane.metainfo.xml")"
for program in corvane vettra corvane-cli; do
  zcat "$usr/share/man/man1/$program.1.gz" | grep -q -- '--workspace' || fail "man page of $program lacks --workspace"
  "$usr/bin/$program" --version | head -1 | grep -qx "$program $version" || fail "$program --version"
done
zcat "$usr/share/man/man1/corvane-cli.1.gz" | grep -q 'CORVANE_HOME' || fail "man page lacks the environment"

# The first start makes the personal workspace and says so once.
home="$scratch/home"
mkdir -p "$home"
run() { env -u CORVANE_HOME -u XDG_DATA_HOME HOME="$home" TMPDIR="$scratch" "$@"; }
run "$usr/bin/corvane-cli" tree >"$scratch/out" 2>"$scratch/err" || fail "first start: $(cat "$scratch/err")"
personal="$home/.local/share/corvane"
grep -q "$personal" "$scratch/err" || fail "first start does not say where: $(cat "$scratch/err")"
grep -q "570319" "$scratch/err" || fail "first start does not give the password"
[ -f "$personal/SchemaManager.xml" ] && [ -f "$personal/DS/YSFPCGL.xml" ] || fail "personal workspace incomplete"
echo "first start, tree of the new workspace:"
(cd "$personal" && find . | sort)
run "$usr/bin/corvane-cli" tree >/dev/null 2>"$scratch/err" || fail "second start"
[ ! -s "$scratch/err" ] || fail "second start speaks: $(cat "$scratch/err")"
ls -a "$home/.local/share" | grep -q '^\.corvane-new' && fail "a scratch folder was left"

# A home where nothing can be made: the message, exit status 1, nothing half-made.
locked="$scratch/locked"
mkdir -p "$locked"
if [ "$(id -u)" -eq 0 ]; then
  as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
else
  chmod 555 "$locked"
  as_user=""
fi
status=0
env -u CORVANE_HOME -u XDG_DATA_HOME HOME="$locked" $as_user "$usr/bin/corvane-cli" tree >/dev/null 2>"$scratch/err" || status=$?
[ "$status" -eq 1 ] || fail "read-only home: exit status $status"
grep -q "无法建立工作区" "$scratch/err" || fail "read-only home: $(cat "$scratch/err")"
[ -z "$(ls -A "$locked")" ] || fail "read-only home: something was left"

# --demo: a scratch copy of the demo workspace, with its taxpayers.
run "$usr/bin/corvane-cli" --demo tree >"$scratch/out" 2>&1 || fail "--demo: $(cat "$scratch/out")"
grep -q 370211600123456 "$scratch/out" || fail "--demo shows no demo taxpayer"

# The installed checker accepts what the installed client declared, in the
# personal workspace both find by themselves.
demo="$scratch/ws"
cp -R "$usr/share/corvane/demo" "$demo"
"$usr/bin/corvane-cli" --workspace "$demo" declare 370211600123456 YSFPCGL 200602 --to "$scratch/out-dir" >/dev/null \
  || fail "declare"
run "$usr/bin/vettra" --batch "$scratch/out-dir" >"$scratch/out" 2>"$scratch/err" || fail "batch: $(cat "$scratch/out" "$scratch/err")"
grep -q "YSFPCGL" "$scratch/out" || fail "batch output: $(cat "$scratch/out")"
echo "installed tree checked"
